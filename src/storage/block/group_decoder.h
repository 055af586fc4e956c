#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "storage/codec/dispatcher.h"
#include "storage/shape/plain_block.h"
#include "storage/shape/shape_block.h"
#include "storage/table/table_data.h"

namespace jvx {

class CCfHeaderI;

// A group's records as far as they are decoded: those from `first` up to `ready`, where the ones
// before `first` were passed over. Their bytes stay where they are while more are decoded.
struct PartialGroup {
  bool Holds(uint32_t position) const { return position >= first && position < ready; }

  DecodedGroup values;
  uint32_t first = 0;
  uint32_t ready = 0;
  // Where the decoding stopped, while the group's dispatcher has decoded nothing else since.
  uint64_t ticket = 0;
  uint64_t bit_address = 0;
  // The bytes of a variable group before its records passed over were decoded too, which put
  // them elsewhere; what was handed out of them stays valid.
  std::vector<uint8_t> earlier_bytes;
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

  // For a group without a shape field: decodes its records from `position`, which `part` does not
  // hold, up to `end`. A group that holds nothing yet passes over the records before `position`.
  // It goes on where the last call for `part` stopped when it can, and otherwise starts again at
  // the group. Throws what the decoding throws, and `part` then holds what it held before.
  void DecodeValues(uint32_t block, uint32_t group, uint32_t record_count, uint32_t position,
                    uint32_t end, PartialGroup& part);
  // For a group with one. The shapes keep `owner` alive. Only those from `first` up to `end` need
  // be decoded at once; the block decodes the others when they are asked for. `reused`, where it
  // is given, holds the same group's shapes of another block of the same `owner`, which nothing
  // reads from any more: it loads these instead of a new one.
  std::unique_ptr<CBlockShape32I> LoadShapes(uint32_t block, uint32_t group, uint32_t record_count,
                                             uint32_t first, uint32_t end, CUnkParentI* owner,
                                             std::unique_ptr<CBlockShape32I> reused = nullptr);
  // The room that a record of a group takes at its longest, for the group's record length in the
  // header. A block keeps no more than twice that for each of its records while it is cached.
  static uint32_t LongestRecord(uint32_t record_length, bool variable) {
    return variable ? std::max(record_length, 1U) : record_length;
  }
  // Keeps the buffers of a group of a block that is let go of, for the next block that decodes the
  // same group.
  void GiveBack(uint32_t group, DecodedGroup&& values);

 private:
  void SeekGroup(uint32_t block, uint32_t group);
  // Lets the stream's buffer start at the block's first group, which `address` may be.
  void BufferBlock(uint32_t block, uint32_t address);
  // Throws unless a decoding that reached the group's end ends cleanly.
  static void Finish(CDecompDispatcher& dispatcher, uint32_t record_count, uint32_t end);
  // Notes that `part` is read up to `end`, and where its decoding can go on.
  void Stop(uint32_t group, uint32_t record_count, uint32_t end, PartialGroup& part);
  std::unique_ptr<CDecompDispatcher> MakeDispatcher(uint32_t group) const;
  std::unique_ptr<CBlockShape32I> MakeShapeBlock(uint32_t group, CUnkParentI* owner) const;

  const CCfHeaderI& header_;
  TableDataI& table_;
  CCompStream& stream_;
  std::vector<std::unique_ptr<CDecompDispatcher>> dispatchers_;
  ShapeDecoderSpares shape_decoders_;
  std::vector<DecodedGroup> spare_groups_;  // one for each group, which may have no buffers
  std::vector<uint64_t> tickets_;           // of each dispatcher's stopped decoding, 0 for none
  uint64_t next_ticket_ = 1;
  // The block whose first group the buffer was last filled from.
  uint32_t buffered_block_ = 0xFFFFFFFF;
  bool can_decode_blocks_;
};

}  // namespace jvx
