#pragma once

#include <cstdint>

#include "network/elements.h"

namespace jvx {

// One junction across the levels. It exists from level 0 up to its top level, under another id on
// each. Whatever takes a record by reference writes into it what it learns, so keep the record
// between calls.
struct MacroJunction {
  static constexpr uint32_t kUnknown = 0xFFFFFFFF;

  JunctionId junction = kUnknown;  // its id on `level`
  uint32_t level = kUnknown;
  JunctionId bottom_junction = kUnknown;
  JunctionId top_junction = kUnknown;
  uint32_t top_level = kUnknown;

  bool IsBottomKnown() const { return bottom_junction != kUnknown; }
  bool IsTopKnown() const { return top_junction != kUnknown; }
  bool IsKnownAtLevel(uint32_t wanted) const {
    return wanted == level || wanted == top_level || (wanted == 0 && IsBottomKnown());
  }

  bool operator==(const MacroJunction&) const = default;
};

// In the direction of travel.
struct MacroEdgeEnds {
  MacroJunction from;
  MacroJunction to;
};

// By the number of street ends at a junction.
enum class JunctionConnectivity : uint32_t {
  kIsolated = 0,
  kDeadEnd = 1,
  kIntersection = 2,  // three or more
  kTwoEdges = 3,
};

}  // namespace jvx
