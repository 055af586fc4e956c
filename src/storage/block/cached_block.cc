#include "storage/block/cached_block.h"

#include "storage/block/block_set.h"
#include "storage/header_info.h"

namespace jvx {

Counted<CSMRecSetI> CSMBlockImpl::OpenRecordSet(std::span<const uint32_t> fields) {
  // Only one set is kept: a caller who holds several at once gets the others of its own.
  if (spare_records_ && spare_records_->GetRefCount() > 0) {
    return MakeCounted<CSMRecSetImpl>(&user_link_, data_, fields);
  }
  if (!spare_records_ || !spare_records_->HasFields(fields)) {
    spare_records_.reset();
    spare_records_.emplace(&spare_link_, data_, fields, Residence::kEmbedded);
  }
  return spare_records_->Share<CSMRecSetI>(&*spare_records_);
}

void CSMBlockImpl::Rebind(uint32_t block, uint32_t record_count) {
  if (spare_records_) spare_records_->ForgetShapes();
  data_.Rebind(block, record_count);
}

void CSMBlockImpl::SpareLink::ParentRelease() {
  block_.spare_records_->DropShapeValues();
  block_.user_link_.ParentRelease();  // last, for it may end the block
}

std::optional<FieldBytes> CSMBlockImpl::GetFieldData(uint32_t position, uint32_t field) {
  const CCfHeaderI& header = data_.header();
  if (position >= GetRecordCount() || field >= header.GetFieldCount()) return std::nullopt;
  const GroupRecords* group = data_.PrepareGroup(header.GetFieldGroup(field));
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
