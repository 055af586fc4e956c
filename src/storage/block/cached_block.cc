#include "storage/block/cached_block.h"

#include "storage/block/block_set.h"
#include "storage/block/record_set.h"
#include "storage/header_info.h"

namespace jvx {

Counted<CSMRecSetI> CSMBlockImpl::OpenRecordSet(std::span<const uint32_t> fields) {
  return MakeCounted<CSMRecSetImpl>(&user_link_, data_, fields);
}

std::optional<FieldBytes> CSMBlockImpl::GetFieldData(uint32_t position, uint32_t field) {
  const CCfHeaderI& header = data_.header();
  if (position >= GetRecordCount() || field >= header.GetFieldCount()) return std::nullopt;
  const PartialGroup* group = data_.PrepareGroup(header.GetFieldGroup(field), position);
  if (!group) return std::nullopt;
  return CutField(group->values.Record(position), header.GetFieldOffset(field),
                  header.GetFieldLength(field));
}

void CSMBlockImpl::Pin::ParentAddRef() {
  block_.ParentAddRef();
  block_set_.ParentAddRef();
}

void CSMBlockImpl::Pin::ParentRelease() {
  block_set_.BlockIsIdle(block_);
  block_set_.ParentRelease();
  block_.ParentRelease();  // last, for it may destroy this object
}

}  // namespace jvx
