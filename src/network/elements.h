// The words in which the routing engine talks about one level of a network.

#pragma once

#include <cstdint>

namespace jvx {

enum class ElementKind : uint32_t { kJunction = 0, kEdge = 1, kTurn = 2 };

// Each level numbers its own junctions and edges, from 0.
using JunctionId = uint32_t;
using EdgeId = uint32_t;

// Edge e is travelled as 2e from its lower-numbered junction to the higher one, and as 2e + 1 the
// other way.
using DirectedEdge = uint32_t;

// So many edges have directed edges that fit 32 bits.
inline constexpr uint32_t kMaxEdgeCount = 0x80000000;

constexpr EdgeId EdgeOf(DirectedEdge edge) { return edge >> 1; }
constexpr bool IsOdd(DirectedEdge edge) { return (edge & 1) != 0; }
constexpr DirectedEdge Opposite(DirectedEdge edge) { return edge ^ 1; }
constexpr DirectedEdge MakeDirectedEdge(EdgeId edge, bool odd) { return 2 * edge + odd; }

// The "Direction" value of an edge. The stored order is that of its shape and of the attributes
// that name its two ends.
struct DirectionFlags {
  static constexpr uint32_t kEvenDrivable = 1;
  static constexpr uint32_t kOddDrivable = 2;
  static constexpr uint32_t kEvenInStoredOrder = 4;

  uint32_t bits = 0;

  constexpr bool IsDrivable(DirectedEdge edge) const {
    return (bits & kEvenDrivable << (edge & 1)) != 0;
  }
  // Whether `edge` runs against the stored order.
  constexpr bool IsReversed(DirectedEdge edge) const {
    return IsOdd(edge) == ((bits & kEvenInStoredOrder) != 0);
  }
  // The directed edge that runs in the stored order, or else the one that runs against it.
  constexpr DirectedEdge Directed(EdgeId edge, bool stored_order) const {
    return MakeDirectedEdge(edge, IsReversed(0) == stored_order);
  }

  bool operator==(const DirectionFlags&) const = default;
};

// Forward, a star has the directed edges that leave its junction; backward, those that arrive.
enum class StarDirection : uint32_t { kBackward = 0, kForward = 1 };

// A position is the percentage of a directed edge that has been travelled.
inline constexpr double kEdgeStart = 0;
inline constexpr double kEdgeEnd = 100;
// Positions that are no further apart count as equal.
inline constexpr double kPositionTolerance = 0.0001;

template <typename Position>
struct BasicStretch {
  Position from = kEdgeStart;
  Position to = kEdgeEnd;

  // The same piece of street, measured along the opposite directed edge.
  constexpr BasicStretch Mirrored() const {
    return {Position{kEdgeEnd} - to, Position{kEdgeEnd} - from};
  }

  bool operator==(const BasicStretch&) const = default;
};

using Stretch = BasicStretch<double>;
using StretchF = BasicStretch<float>;

// The upper directed edge that runs the same way as a lower one, and how much of it that spans.
template <typename Position>
struct BasicMappedEdge {
  DirectedEdge edge = 0;
  BasicStretch<Position> stretch;

  bool operator==(const BasicMappedEdge&) const = default;
};

using MappedEdge = BasicMappedEdge<double>;
using MappedEdgeF = BasicMappedEdge<float>;

// Which turns file a network has. It decides the name of each level's turn weights file.
enum class TurnsFileKind : uint32_t {
  kNone = 0,
  kLegacy = 1,   // <base>.tur
  kCurrent = 2,  // <base>2.tur
};

}  // namespace jvx
