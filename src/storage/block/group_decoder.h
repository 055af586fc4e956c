#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "storage/codec/dispatcher.h"
#include "storage/shape/plain_block.h"
#include "storage/shape/shape_block.h"
#include "storage/table/table_data.h"

namespace jvx {

class CCfHeaderI;

// A group's records, each as the decoding of the whole group gives it, once it is `ready`.
struct GroupRecords {
  DecodedGroup values;
  bool ready = false;
};

// Decodes groups for all blocks of one table, with one dispatcher for each group. It borrows the
// table's parts, and moves its stream. An unknown coding, and a group whose address the directory
// does not give, throw CNotSupportedException.
class GroupDecoder {
 public:
  GroupDecoder(const CCfHeaderI& header, TableDataI& table, CCompStream& stream);

  const CCfHeaderI& header() const { return header_; }
  TableDataI& table() const { return table_; }
  // False for a table without groups, and for a format-1 table with an untyped shape field.
  bool CanDecodeBlocks() const { return can_decode_blocks_; }

  // For a group without a shape field: decodes all its records into `values`, whose room serves
  // again where it is no more than the group needs. Throws what the decoding throws.
  void DecodeValues(uint32_t block, uint32_t group, uint32_t record_count, DecodedGroup& values);
  // For a group with one, first read at `position`. The shapes keep `owner` alive. `reused`,
  // where it is given, holds the same group's shapes of another block of the same `owner`, which
  // nothing reads from any more: it loads these instead of a new one.
  std::unique_ptr<CBlockShape32I> LoadShapes(uint32_t block, uint32_t group, uint32_t record_count,
                                             uint32_t position, CUnkParentI* owner,
                                             std::unique_ptr<CBlockShape32I> reused = nullptr);
  // Keeps the buffers of a group of a block that is let go of, for the next block that decodes the
  // same group.
  void GiveBack(uint32_t group, DecodedGroup&& values);

 private:
  void SeekGroup(uint32_t block, uint32_t group);
  // Lets the stream's buffer start at the block's first group, which `address` may be.
  void BufferBlock(uint32_t block, uint32_t address);
  std::unique_ptr<CDecompDispatcher> MakeDispatcher(uint32_t group) const;
  std::unique_ptr<CBlockShape32I> MakeShapeBlock(uint32_t group, CUnkParentI* owner) const;

  const CCfHeaderI& header_;
  TableDataI& table_;
  CCompStream& stream_;
  std::vector<std::unique_ptr<CDecompDispatcher>> dispatchers_;
  ShapeDecoderSpares shape_decoders_;
  std::vector<DecodedGroup> spare_groups_;  // one for each group, which may have no buffers
  // The block whose first group the buffer was last filled from.
  uint32_t buffered_block_ = 0xFFFFFFFF;
  bool can_decode_blocks_;
};

}  // namespace jvx
