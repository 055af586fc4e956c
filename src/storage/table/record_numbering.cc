#include "storage/table/record_numbering.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "base/exception.h"

namespace jvx {

CLLDirectAccess::CLLDirectAccess(std::span<const uint32_t> records_per_block) {
  first_record_.resize(records_per_block.size() + 1);
  // The sum cannot overflow 64 bits, so it is checked once, at the end.
  uint64_t total = 0;
  for (size_t block = 0; block < records_per_block.size(); ++block) {
    total += records_per_block[block];
    first_record_[block + 1] = static_cast<uint32_t>(total);
  }
  ThrowArchiveBadIndexIfFalse(total <= UINT32_MAX);
}

std::optional<RecordPosition> CLLDirectAccess::LocateRecord(uint32_t& hint, uint32_t number) const {
  if (number >= record_count()) return std::nullopt;
  if (number < first_record_[hint] || number >= first_record_[hint + 1]) {
    const auto next = std::upper_bound(first_record_.begin(), first_record_.end(), number);
    hint = static_cast<uint32_t>(next - first_record_.begin() - 1);
  }
  return RecordPosition{hint, number - first_record_[hint]};
}

}  // namespace jvx
