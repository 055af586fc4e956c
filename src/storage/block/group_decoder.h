#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "storage/codec/dispatcher.h"
#include "storage/shape/shape_block.h"
#include "storage/table/table_data.h"

namespace jvx {

class CCfHeaderI;

// A group's records as far as they are decoded. Their bytes stay where they are while more are
// decoded after them.
struct PartialGroup {
  DecodedGroup values;
  uint32_t ready = 0;  // the records decoded, from the first
  // Where the decoding stopped, while the group's dispatcher has decoded nothing else since.
  uint64_t ticket = 0;
  uint64_t bit_address = 0;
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

  // For a group without a shape field: decodes its records up to `end`, after those that `part`
  // holds. It goes on where the last call for `part` stopped, unless the group's dispatcher has
  // decoded another block since; then it starts again from the first record. Throws what the
  // decoding throws, and `part` then holds what it held before.
  void DecodeValues(uint32_t block, uint32_t group, uint32_t record_count, uint32_t end,
                    PartialGroup& part);
  // For a group with one. The shapes keep `owner` alive. Only those up to `end` need be decoded at
  // once; the block decodes the rest when they are asked for.
  std::unique_ptr<CBlockShape32I> LoadShapes(uint32_t block, uint32_t group, uint32_t record_count,
                                             uint32_t end, CUnkParentI* owner);

 private:
  void SeekGroup(uint32_t block, uint32_t group);
  std::unique_ptr<CDecompDispatcher> MakeDispatcher(uint32_t group) const;
  std::unique_ptr<CBlockShape32I> MakeShapeBlock(uint32_t group, CUnkParentI* owner) const;

  const CCfHeaderI& header_;
  TableDataI& table_;
  CCompStream& stream_;
  std::vector<std::unique_ptr<CDecompDispatcher>> dispatchers_;
  std::vector<uint64_t> tickets_;  // of each dispatcher's stopped decoding, 0 for none
  uint64_t next_ticket_ = 1;
  bool can_decode_blocks_;
};

}  // namespace jvx
