#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "network/elements.h"
#include "network/files/binary_search.h"
#include "network/files/block_file.h"
#include "network/files/star_table.h"
#include "network/files/topology_decoder.h"
#include "storage/cache/slot_cache.h"

namespace jvx {

// In the order of travel.
struct EdgeEnds {
  JunctionId from = 0;
  JunctionId to = 0;
  bool drivable = false;

  bool operator==(const EdgeEnds&) const = default;
};

// The edge on which a search reached a junction, prepared for checking the turns there.
struct TurnState {
  EdgeId arrival = 0;
  StarDirection direction = StarDirection::kForward;
  CBSearch::Range forbidden;  // forward only: the pairs that start with `arrival`
};

// A decoded block of the topology file: the stars of a run of junctions. Every junction and edge
// that it names is one of the level. For one thread at a time; hold it with block.Share(&block).
//
// It owns its stars and, once they are asked for, the forbidden turns. When it leaves its cache the
// next block decoded may become it, and the room of each array serves again.
class CBlockReader final : public CCacheableObject {
 public:
  static constexpr float kForbiddenTurn = -1;

  // Takes the stars that `decoder` has just decoded from `stream`, whose turns are at `turns`, and
  // gives the decoder its own room for the next block. `edge_count` is the level's. The decoder
  // decodes the turns too, when they are first asked for.
  CBlockReader(CStreamHolder stream, uint32_t edge_count, TurnSection turns,
               Counted<TopologyDecoder> decoder);
  // Becomes that block in the same way; nothing of the block before stays.
  void Rebind(CStreamHolder stream, uint32_t edge_count, TurnSection turns,
              Counted<TopologyDecoder> decoder);

  // Empty for a junction of another block.
  std::optional<StarState> Reset(JunctionId junction, StarDirection direction) const {
    return stars_.Reset(junction, direction);
  }

  // Empty when neither end lies in this block.
  std::optional<EdgeEnds> GetEdgeEnds(DirectedEdge edge);

  // The first call decodes the forbidden turns, and throws when they are damaged.
  TurnState BeginTurnCheck(EdgeId arrival, StarDirection direction) {
    if (!turns_loaded_) [[unlikely]]
      LoadTurns();
    if (direction == StarDirection::kBackward) return {arrival, direction, {}};
    return {arrival, direction, turn_sources_.Find(arrival)};
  }
  // kForbiddenTurn or 0, for the turn from the arrival into `edge`; backward, for the turn from
  // `edge` into the arrival. `state` comes from this block.
  float GetTurnWeight(EdgeId edge, const TurnState& state) const {
    const bool forward = state.direction == StarDirection::kForward;
    const CBSearch::Range pairs = forward ? state.forbidden : turn_sources_.Find(edge);
    const EdgeId target = forward ? edge : state.arrival;
    for (uint32_t i = pairs.begin; i < pairs.end; ++i) {
      if (turn_targets_[i] == target) return kForbiddenTurn;
    }
    return 0;
  }

 private:
  void SortEdges();
  void LoadTurns();

  StarTable stars_;

  bool turns_loaded_ = false;
  CBSearch turn_sources_;
  std::vector<EdgeId> turn_targets_;

  // Whether stars_.record_entries are in the order of their edges' ids, which they are put in when
  // an edge's ends are first asked for.
  bool edges_sorted_ = false;

  Counted<TopologyDecoder> decoder_;
  CStreamHolder stream_;
  uint32_t level_edges_ = 0;
  TurnSection turns_;
};

}  // namespace jvx
