#include "network/files/star_table.h"

#include <algorithm>

#include "storage/codec/room.h"

namespace jvx {

JunctionId StarTable::JunctionOfEntry(uint32_t entry) const {
  // The last junction whose star starts at or before the entry: stars without entries start where
  // the next one does.
  const std::span<const uint32_t> junction_starts = starts.items().first(junction_count);
  const auto after = std::upper_bound(junction_starts.begin(), junction_starts.end(), entry);
  return first_junction + static_cast<uint32_t>(after - junction_starts.begin()) - 1;
}

void StarTable::FitRoom() {
  FitTo(starts, starts.size());
  FitTo(entries, entries.size());
  FitTo(record_entries, record_entries.size());
}

}  // namespace jvx
