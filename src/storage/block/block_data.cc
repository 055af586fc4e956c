#include "storage/block/block_data.h"

#include <utility>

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
  for (uint32_t group = 0; group < groups_.size(); ++group) {
    groups_[group].longest_record = GroupDecoder::LongestRecord(
        header().GetGroupRecordLength(group), header().IsGroupVariable(group));
  }
}

uint32_t CBlockDecomp::RecordsIn(GroupDecoder& decoder, uint32_t block) {
  return decoder.table().OpenDirectAccess().RecordsIn(block);
}

const PartialGroup* CBlockDecomp::PrepareGroup(uint32_t group, uint32_t position) {
  if (group >= groups_.size() || header().GetGroupShapeField(group)) return nullptr;
  PartialGroup& values = groups_[group].values;
  if (values.Holds(position) || record_count_ == 0) return &values;
  uint32_t from = position;
  uint32_t end = DecodingEnd(position, values.ready, record_count_);
  if (values.ready == 0 && position > 0) {
    // The first decoding takes in the records on either side as well. Neighbours are often asked
    // for together, such as the pieces of a street on both sides of a junction, and a later
    // request that finds its record undecoded must start again at the group's start whenever
    // another block has used the group's decoder in between.
    from = position - 1;
    end = std::max(end, std::min(position + 2, record_count_));
  }
  decoder_.DecodeValues(block_, group, record_count_, from, end, values);
  return &values;
}

CBlockShape32I* CBlockDecomp::PrepareShapes(uint32_t group, uint32_t position) {
  if (!header().GetGroupShapeField(group)) return nullptr;
  std::unique_ptr<CBlockShape32I>& shapes = groups_[group].shapes;
  if (!shapes) {
    shapes = decoder_.LoadShapes(block_, group, record_count_, position,
                                 DecodingEnd(position, 0, record_count_), owner_,
                                 std::move(groups_[group].spare_shapes));
  }
  return shapes.get();
}

void CBlockDecomp::GiveBackBuffers() {
  for (uint32_t group = 0; group < groups_.size(); ++group) {
    PartialGroup& values = groups_[group].values;
    if (values.values.data.capacity() > 0) decoder_.GiveBack(group, std::move(values.values));
    values = {};
  }
}

void CBlockDecomp::Rebind(uint32_t block, uint32_t record_count) {
  // Not room so much more than the next block needs that it would keep it idle while it is cached,
  // whether it reads the group or not. A group never holds more than twice the room of its block's
  // records at their longest, so only a block of fewer records can find too much.
  if (record_count < record_count_) {
    for (Group& group : groups_) {
      DecodedGroup& room = group.values.values;
      if (room.data.capacity() > 2 * uint64_t{record_count} * group.longest_record) room = {};
    }
  }
  // The next block decodes the same groups, so their room stays here, emptied as the decoder
  // empties what it is given back, rather than going there and back.
  for (Group& group : groups_) {
    DecodedGroup room = std::move(group.values.values);
    room.data.clear();
    room.offsets.clear();
    group.values = {};
    group.values.values = std::move(room);
    if (group.shapes) {
      group.shapes->ClearKeepingRoom();
      group.spare_shapes = std::move(group.shapes);
    }
  }
  block_ = block;
  record_count_ = record_count;
}

}  // namespace jvx
