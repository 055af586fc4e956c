/*
 * Turns record counts per block into running sums, then finds a record's block by searching them.
 * Both ways of building end in SumCounts, which needs a 0 in front of the counts.
 */
#include "storage/table/record_numbering.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "base/exception.h"

namespace jvx {

CLLDirectAccess::CLLDirectAccess(std::span<const uint32_t> records_per_block) {
  first_record_.resize(records_per_block.size() + 1);
  first_record_[0] = 0;
  std::copy(records_per_block.begin(), records_per_block.end(), first_record_.begin() + 1);
  SumCounts();
}

CLLDirectAccess CLLDirectAccess::FromZeroAndCounts(Counts zero_and_counts) {
  assert(!zero_and_counts.empty() && zero_and_counts.front() == 0);
  CLLDirectAccess numbering;
  numbering.first_record_ = std::move(zero_and_counts);
  numbering.SumCounts();
  return numbering;
}

void CLLDirectAccess::SumCounts() {
  // The sum cannot overflow 64 bits, so it is checked once, at the end.
  uint64_t total = 0;
  // Counts 3, 0, 5 behind the 0 become 0, 3, 3, 8. A sum cut to 32 bits is never kept, as the
  // total cannot shrink again before the check.
  for (uint32_t& first_record : std::span(first_record_).subspan(1)) {
    total += first_record;
    first_record = static_cast<uint32_t>(total);
  }
  ThrowArchiveBadIndexIfFalse(total <= UINT32_MAX);
}

std::optional<RecordPosition> CLLDirectAccess::LocateRecord(uint32_t& hint, uint32_t number) const {
  if (number >= record_count()) return std::nullopt;
  // The hint must be a block of the table; 0 will do, since a record exists here.
  if (number < first_record_[hint] || number >= first_record_[hint + 1]) {
    // Taking the last block that starts at or before the number skips empty ones: in 0, 3, 3, 8,
    // record 3 is in block 2, position 0.
    const auto next = std::upper_bound(first_record_.begin(), first_record_.end(), number);
    hint = static_cast<uint32_t>(next - first_record_.begin() - 1);
  }
  return RecordPosition{hint, number - first_record_[hint]};
}

}  // namespace jvx
