// Pieces of directed edges, as turns, stars and the host's elements pass them to each other.

#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "network/elements.h"
#include "network/turn/participation.h"

namespace jvx {

inline constexpr DirectedEdge kNoEdge = 0xFFFFFFFF;

// A directed edge, and the level that numbers it.
struct LevelEdge {
  uint32_t level = 0;
  DirectedEdge edge = 0;

  bool operator==(const LevelEdge&) const = default;
};

struct EdgePartRecord {
  DirectedEdge edge = kNoEdge;
  bool against = false;  // the edge runs against its stored shape
  Stretch positions = {};
  std::optional<TurnParticipation> participation = {};  // empty until it has been worked out

  bool operator==(const EdgePartRecord&) const = default;
};

// The edges of a level form a source of elements, whose id is the low byte of the level number.
inline constexpr uint32_t EdgeSourceIdOf(uint32_t level) {
  constexpr uint32_t kLevelSourceMask = 0xFF;
  return level & kLevelSourceMask;
}

struct LevelEdgePart {
  uint32_t level = 0;  // also the source id of that level's edges
  EdgePartRecord part = {};

  bool operator==(const LevelEdgePart&) const = default;
};

using CEdgeCursor = std::vector<LevelEdgePart>;

// A piece of a directed edge in fractions of it, from 0 to 1.
struct FractionRange {
  double from = 0;
  double to = 1;

  double length() const { return to - from; }
};

inline double PercentToFraction(double percent) { return std::clamp(percent / kEdgeEnd, 0.0, 1.0); }

}  // namespace jvx
