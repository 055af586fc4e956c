// The ends of the edges that a level's stars passed over lately. A search asks for the ends of
// each edge that it settles, and it took that edge from a star a little earlier: the star's
// topology block said then which junctions the edge joins. The ends are those of the block that
// the edge's BlockID names, so a slot answers only for the block whose star it came from; the
// block itself need not be found and searched again.
//
// Direct-mapped by edge: an edge takes the slot of the one before it. The slots are made at the
// first edge learnt and dropped by Clear; a level with few edges gets no more slots than edges.
// It belongs to its level's thread.

#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "network/elements.h"
#include "network/files/topology_block.h"

namespace jvx {

class EdgeEndsMemo {
 public:
  // `edge_count` is the level's count of edges.
  explicit EdgeEndsMemo(uint32_t edge_count) {
    while (slot_count_ < kMostSlots && slot_count_ < edge_count) slot_count_ *= 2;
  }

  // `record` is a step of the star of `junction` in `direction`, stored in topology block `block`
  // of the level.
  void Learn(uint32_t block, JunctionId junction, StarDirection direction,
             const StarRecord& record) {
    if (slots_.empty()) slots_.resize(slot_count_);
    const bool forward = direction == StarDirection::kForward;
    const JunctionId from = forward ? junction : record.adjacent;
    const JunctionId to = forward ? record.adjacent : junction;
    Slot& slot = slots_[EdgeOf(record.edge) & (slot_count_ - 1)];
    slot.edge = EdgeOf(record.edge);
    slot.block = block;
    slot.even_from = IsOdd(record.edge) ? to : from;
    slot.even_to = IsOdd(record.edge) ? from : to;
    slot.flags = record.flags;
  }

  // What topology block `block` says of `edge`, when a star of that block told it lately.
  std::optional<EdgeEnds> Find(DirectedEdge edge, uint32_t block) const {
    if (slots_.empty()) return std::nullopt;
    const Slot& slot = slots_[EdgeOf(edge) & (slot_count_ - 1)];
    if (slot.edge != EdgeOf(edge) || slot.block != block) return std::nullopt;
    const bool odd = IsOdd(edge);
    return EdgeEnds{.from = odd ? slot.even_to : slot.even_from,
                    .to = odd ? slot.even_from : slot.even_to,
                    .drivable = slot.flags.IsDrivable(edge)};
  }

  void Clear() { slots_ = {}; }

 private:
  // A search's frontier on a large network passes over some thousands of edges between offering
  // an edge and settling it.
  static constexpr uint32_t kMostSlots = 1u << 15;
  static constexpr EdgeId kNoEdgeId = std::numeric_limits<EdgeId>::max();

  struct Slot {
    EdgeId edge = kNoEdgeId;
    uint32_t block = 0;        // the number of the topology block within the level
    JunctionId even_from = 0;  // the ends of the even directed edge, in its order of travel
    JunctionId even_to = 0;
    DirectionFlags flags;
  };

  uint32_t slot_count_ = 1;  // a power of two
  std::vector<Slot> slots_;
};

}  // namespace jvx
