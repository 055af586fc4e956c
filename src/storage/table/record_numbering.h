#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/uncleared_allocator.h"
#include "storage/id_cracker.h"

namespace jvx {

// Maps record numbers to the blocks that hold them, for both formats. Immutable once built.
class CLLDirectAccess {
 public:
  // Filled in whole by whoever sizes it.
  using Counts = std::vector<uint32_t, UnclearedAllocator<uint32_t>>;

  // Throws CArchiveException when the counts add up to more than 32 bits.
  explicit CLLDirectAccess(std::span<const uint32_t> records_per_block);
  // The same from a 0 followed by the counts, whose room it takes over.
  static CLLDirectAccess FromZeroAndCounts(Counts zero_and_counts);

  uint32_t block_count() const { return static_cast<uint32_t>(first_record_.size() - 1); }
  uint32_t record_count() const { return first_record_.back(); }
  uint32_t RecordsIn(uint32_t block) const {
    return first_record_[block + 1] - first_record_[block];
  }

  // Empty when the table has no such record. `hint` is the block to try first, and is left at the
  // block found.
  std::optional<RecordPosition> LocateRecord(uint32_t& hint, uint32_t number) const;
  // Empty when the table has no such block. The position is not checked.
  std::optional<uint32_t> NumberOf(RecordPosition record) const {
    if (record.block >= block_count()) return std::nullopt;
    return first_record_[record.block] + record.position;
  }

 private:
  CLLDirectAccess() = default;
  // Turns the counts after the first entry into the first records of the blocks after theirs.
  void SumCounts();

  Counts first_record_;  // one entry for each block, then the total
};

}  // namespace jvx
