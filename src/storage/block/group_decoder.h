#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "storage/codec/dispatcher.h"
#include "storage/shape/shape_block.h"
#include "storage/table/table_data.h"

namespace jvx {

class CCfHeaderI;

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

  // For a group without a shape field.
  DecodedGroup DecodeValues(uint32_t block, uint32_t group, uint32_t record_count);
  // For a group with one. The shapes keep `owner` alive.
  std::unique_ptr<CBlockShape32I> LoadShapes(uint32_t block, uint32_t group, uint32_t record_count,
                                             CUnkParentI* owner);

 private:
  void SeekGroup(uint32_t block, uint32_t group);
  std::unique_ptr<CDecompDispatcher> MakeDispatcher(uint32_t group) const;
  std::unique_ptr<CBlockShape32I> MakeShapeBlock(uint32_t group, CUnkParentI* owner) const;

  const CCfHeaderI& header_;
  TableDataI& table_;
  CCompStream& stream_;
  std::vector<std::unique_ptr<CDecompDispatcher>> dispatchers_;
  bool can_decode_blocks_;
};

}  // namespace jvx
