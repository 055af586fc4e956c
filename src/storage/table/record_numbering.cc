#include "storage/table/record_numbering.h"

#include <algorithm>

#include "base/checked.h"

namespace jvx {

CLLDirectAccess::CLLDirectAccess(std::span<const uint32_t> records_per_block) {
  first_record_.reserve(records_per_block.size() + 1);
  first_record_.push_back(0);
  for (const uint32_t records : records_per_block) {
    first_record_.push_back(CheckedAdd<uint32_t>(first_record_.back(), records));
  }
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
