#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "storage/block/group_decoder.h"
#include "storage/field/field_format.h"
#include "storage/id_cracker.h"

namespace jvx {

// A field's bytes within a record of its group, which may end before they do.
inline FieldBytes CutField(FieldBytes record, size_t offset, size_t max_size) {
  offset = std::min(offset, record.size());
  return record.subspan(offset, std::min(max_size, record.size() - offset));
}

// The contents of one block. A group is decoded whole when any of its records is first asked for,
// and then stays where it is; a record is never read from a group whose decoding fails, whichever
// record was asked for first. When that fails the cause is thrown, and the next request tries
// again.
class CBlockDecomp {
 public:
  // Shapes keep `owner` alive. Throws CNotSupportedException unless the table's blocks can be
  // decoded.
  CBlockDecomp(GroupDecoder& decoder, CSMIDCrackerI& cracker, uint32_t block, CUnkParentI* owner);

  // The record count of a block of the table, which the block lies in. Throws what the table's
  // numbering throws.
  static uint32_t RecordsIn(GroupDecoder& decoder, uint32_t block);

  const CCfHeaderI& header() const { return decoder_.header(); }
  uint32_t block_id() const { return block_; }
  uint32_t record_count() const { return record_count_; }
  uint32_t RecordId(uint32_t position) const { return *cracker_.Join({block_, position}); }

  // Each is null for a group of the other sort, and for one that the table does not have. The
  // group stays at the same address, and is ready once PrepareGroup returns. PrepareShapes loads
  // the shapes for a first read of the record at `position` (CBlockShape32I::LoadFor).
  const GroupRecords* PrepareGroup(uint32_t group);
  CBlockShape32I* PrepareShapes(uint32_t group, uint32_t position);
  // Hands the buffers of its groups to the decoder, for the blocks decoded after it, and holds no
  // records then. Only for a block that nothing reads from, while the decoder is still there.
  void GiveBackBuffers();
  // Holds `block` then, which has `record_count` records, with nothing of it decoded: the room of
  // its groups goes to the decoder, and its shapes stay for the next block's. Only for a block that
  // nothing reads from.
  void Rebind(uint32_t block, uint32_t record_count);

 private:
  struct Group {
    GroupRecords values;
    std::unique_ptr<CBlockShape32I> shapes;
    // Those of the block held before a Rebind, which load the next block's shapes in their room.
    std::unique_ptr<CBlockShape32I> spare_shapes;
  };

  GroupDecoder& decoder_;
  CSMIDCrackerI& cracker_;
  CUnkParentI* owner_;
  uint32_t block_;
  uint32_t record_count_;
  std::vector<Group> groups_;
};

}  // namespace jvx
