#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "kit/network/files/turns.h"
#include "kit/network/network.h"

namespace kit {

// Where the turns of a model lie in its turns file. A turn has two rows, one with each flag, on
// every level that has any of its streets.
class TurnRows {
 public:
  // The plain file knows no allowed turns; leaving them out changes the row numbers.
  explicit TurnRows(const Network& network, bool with_allowed = true);

  const std::vector<TurnsLevel>& levels() const { return levels_; }

  // The row with the flag set lists the exit edge first, and is the one that has an element id.
  std::optional<uint32_t> Row(uint32_t turn, uint32_t level = 0, bool flag = true) const;
  uint32_t TurnOf(uint32_t row, uint32_t level = 0) const { return turns_.at(level).at(row); }

 private:
  void AddLevel(const Network& network, bool with_allowed);

  std::vector<TurnsLevel> levels_;
  std::vector<std::vector<uint32_t>> turns_;                // by level and row
  std::vector<std::vector<std::optional<uint32_t>>> rows_;  // by level and 2 * turn + flag
};

}  // namespace kit
