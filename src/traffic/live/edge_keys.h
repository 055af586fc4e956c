// How the live traffic feed and its cache name a directed edge of any level: an edge key for the
// edge, and a direction beside it.
//
// Level 0 gives key 2i for edge i; level L >= 1 gives i * 2^(L+3) + 2^(L+1) - 1, whose bits 0 to L
// are set and bits L+1 and L+2 clear. An odd key is therefore an edge above level 0: a hyperedge.

#pragma once

#include <bit>
#include <cstdint>

#include "network/elements.h"

namespace jvx {

// 1 along the edge's even directed edge, 2 along the odd one.
using TrafficDirection = uint32_t;

struct DecodedEdgeKey {
  uint32_t level = 0;
  EdgeId edge = 0;

  bool operator==(const DecodedEdgeKey&) const = default;
};

constexpr uint32_t EdgeKeyOf(DirectedEdge edge, uint32_t level) {
  const EdgeId index = EdgeOf(edge);
  if (level == 0) return 2 * index;
  return (index << (level + 3)) + (1u << (level + 1)) - 1;
}

constexpr TrafficDirection DirectionOf(DirectedEdge edge) { return (edge & 1) + 1; }

constexpr bool IsHyperEdgeKey(uint32_t key) { return (key & 1) != 0; }

constexpr DecodedEdgeKey DecodeEdgeKey(uint32_t key) {
  if (!IsHyperEdgeKey(key)) return {0, key >> 1};
  const uint32_t level = 1 + static_cast<uint32_t>(std::countr_one(key >> 2));
  return {level, level + 3 < 32 ? key >> (level + 3) : 0};
}

constexpr DirectedEdge DirectedEdgeOf(DecodedEdgeKey key, TrafficDirection direction) {
  return MakeDirectedEdge(key.edge, direction == 2);
}

}  // namespace jvx
