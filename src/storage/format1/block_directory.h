#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "storage/table/table_data.h"

namespace jvx {

class CCompStream;

// The block entries at the start of a format-1 file: each a record count, then the address of every
// group. An entry is read when its block is first decoded.
class CSmBlockInfoIm final : public CSmBlockInfoI {
 public:
  // Borrows the stream. Throws CArchiveException when the file is too short for the entries.
  CSmBlockInfoIm(CCompStream& stream, uint32_t block_count, uint32_t group_count);

  uint32_t GetBlockCount() const override { return static_cast<uint32_t>(positions_.size()); }
  std::optional<uint32_t> GetGroupPosition(uint32_t block, uint32_t group) override;
  std::optional<uint32_t> GetKnownGroupPosition(uint32_t block, uint32_t group) const override;

  std::vector<uint32_t> ReadRecordCounts();

 private:
  // Moves to an entry, and reads its record count.
  uint32_t EnterEntry(uint32_t block);

  CCompStream& stream_;
  uint32_t group_count_;
  uint64_t entry_bytes_;
  std::vector<std::vector<uint32_t>> positions_;  // for each block; empty until read
};

}  // namespace jvx
