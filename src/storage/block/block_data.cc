#include "storage/block/block_data.h"

#include <algorithm>
#include <utility>

#include "storage/codec/room.h"
#include "storage/header_info.h"

namespace jvx {

CBlockDecomp::CBlockDecomp(GroupDecoder& decoder, CSMIDCrackerI& cracker, uint32_t block,
                           CUnkParentI* owner)
    : decoder_(decoder),
      cracker_(cracker),
      owner_(owner),
      block_(block),
      record_count_(RecordsIn(decoder, block)),
      groups_(header().GetGroupCount()) {
  ThrowNotSupportedIfFalse(decoder.CanDecodeBlocks());
}

uint32_t CBlockDecomp::RecordsIn(GroupDecoder& decoder, uint32_t block) {
  return decoder.table().OpenDirectAccess().RecordsIn(block);
}

const GroupRecords* CBlockDecomp::PrepareGroup(uint32_t group) {
  if (group >= groups_.size() || header().GetGroupShapeField(group)) return nullptr;
  GroupRecords& values = groups_[group].values;
  if (values.ready || record_count_ == 0) return &values;
  decoder_.DecodeValues(block_, group, record_count_, values.values);
  values.ready = true;
  return &values;
}

CBlockShape32I* CBlockDecomp::PrepareShapes(uint32_t group, uint32_t position) {
  if (!header().GetGroupShapeField(group)) return nullptr;
  std::unique_ptr<CBlockShape32I>& shapes = groups_[group].shapes;
  if (!shapes) {
    shapes = decoder_.LoadShapes(block_, group, record_count_, position, owner_,
                                 std::move(groups_[group].spare_shapes));
  }
  return shapes.get();
}

void CBlockDecomp::GiveBackBuffers() {
  for (uint32_t group = 0; group < groups_.size(); ++group) {
    DecodedGroup& values = groups_[group].values.values;
    if (values.data.capacity() > 0 || values.offsets.capacity() > 0) {
      decoder_.GiveBack(group, std::move(values));
    }
    groups_[group].values = {};
  }
}

void CBlockDecomp::Rebind(uint32_t block, uint32_t record_count) {
  // The room of a group goes where the next block that decodes it takes it from, rather than stay
  // here for a group that this block may never read; but not room beyond what a group of
  // `record_count` records can take, which would be kept for nothing.
  for (uint32_t group = 0; group < groups_.size(); ++group) {
    DecodedGroup& room = groups_[group].values.values;
    const uint64_t most =
        uint64_t{record_count} * std::max(header().GetGroupRecordLength(group), 1U);
    if (ExceedsNeed(room.data.capacity(), most) ||
        ExceedsNeed(room.offsets.capacity(), uint64_t{record_count} + 1)) {
      room = {};
    }
  }
  GiveBackBuffers();
  // A shape block stays for the next to load into, but without its room: a block that never reads
  // its shapes holds none, and one that does takes room of its own size.
  for (Group& group : groups_) {
    if (group.shapes) {
      group.shapes->Clear();
      group.spare_shapes = std::move(group.shapes);
    }
  }
  block_ = block;
  record_count_ = record_count;
}

}  // namespace jvx
