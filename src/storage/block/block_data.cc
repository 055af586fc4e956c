#include "storage/block/block_data.h"

#include "storage/header_info.h"

namespace jvx {

CBlockDecomp::CBlockDecomp(GroupDecoder& decoder, CSMIDCrackerI& cracker, uint32_t block,
                           CUnkParentI* owner)
    : decoder_(decoder),
      cracker_(cracker),
      owner_(owner),
      block_(block),
      record_count_(decoder.table().OpenDirectAccess().RecordsIn(block)),
      groups_(header().GetGroupCount()) {
  ThrowNotSupportedIfFalse(decoder.CanDecodeBlocks());
}

const PartialGroup* CBlockDecomp::PrepareGroup(uint32_t group, uint32_t position) {
  if (group >= groups_.size() || header().GetGroupShapeField(group)) return nullptr;
  PartialGroup& values = groups_[group].values;
  if (values.Holds(position) || record_count_ == 0) return &values;
  decoder_.DecodeValues(block_, group, record_count_, position,
                        DecodingEnd(position, values.ready, record_count_), values);
  return &values;
}

CBlockShape32I* CBlockDecomp::PrepareShapes(uint32_t group, uint32_t position) {
  if (!header().GetGroupShapeField(group)) return nullptr;
  std::unique_ptr<CBlockShape32I>& shapes = groups_[group].shapes;
  if (!shapes) {
    shapes = decoder_.LoadShapes(block_, group, record_count_, position,
                                 DecodingEnd(position, 0, record_count_), owner_);
  }
  return shapes.get();
}

}  // namespace jvx
