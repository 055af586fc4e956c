// How the elements of one level are numbered. Edge e has the directed edges 2e, which runs from its
// lower to its higher junction number, and 2e + 1. Positions along a directed edge are percentages
// in the direction of travel.

#pragma once

#include <cstdint>

namespace jvx {

enum class ElementKind : uint32_t { kJunction = 0, kEdge = 1, kTurn = 2 };

constexpr uint32_t EdgeOf(uint32_t directed_edge) { return directed_edge >> 1; }
constexpr uint32_t OppositeOf(uint32_t directed_edge) { return directed_edge ^ 1; }

// The "Direction" value of an edge: which ways it may be travelled, and which of its directed edges
// runs in the stored order of its attributes and shape, from the From end to the To end.
struct EdgeDirection {
  static constexpr uint32_t kEvenDrivable = 1;
  static constexpr uint32_t kOddDrivable = 2;
  static constexpr uint32_t kEvenInStoredOrder = 4;

  uint32_t flags = 0;

  constexpr bool IsDrivable(uint32_t directed_edge) const {
    return (flags & ((directed_edge & 1) ? kOddDrivable : kEvenDrivable)) != 0;
  }
  constexpr bool IsReversed(uint32_t directed_edge) const {
    return ((directed_edge & 1) != 0) == ((flags & kEvenInStoredOrder) != 0);
  }
  constexpr uint32_t DirectedEdge(uint32_t edge, bool reversed) const {
    return 2 * edge + (IsReversed(0) == reversed ? 0 : 1);
  }
};

}  // namespace jvx
