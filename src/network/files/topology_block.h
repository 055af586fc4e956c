#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "network/elements.h"
#include "network/files/binary_search.h"
#include "network/files/block_file.h"
#include "storage/cache/slot_cache.h"

namespace jvx {

// One edge of a star.
struct StarRecord {
  JunctionId adjacent = 0;
  DirectedEdge edge = 0;
  DirectionFlags flags;

  bool operator==(const StarRecord&) const = default;
};

// What is left of a star, for as long as its block lives. A loop edge e comes twice: forward, as 2e
// and then as 2e + 1.
class StarState {
 public:
  StarState() = default;
  StarState(const StarRecord* begin, const StarRecord* end, StarDirection direction)
      : next_(begin), end_(end), turned_(direction == StarDirection::kBackward) {}

  // Empty at the end of the star.
  std::optional<StarRecord> Next(bool drivable_only = false) {
    while (next_ != end_) {
      StarRecord record = *next_++;
      record.edge ^= turned_;
      if (!drivable_only || record.flags.IsDrivable(record.edge)) return record;
    }
    return std::nullopt;
  }

 private:
  const StarRecord* next_ = nullptr;
  const StarRecord* end_ = nullptr;
  uint32_t turned_ = 0;  // the stored records lead away from the junction
};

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
class CBlockReader final : public CCacheableObject {
 public:
  static constexpr float kForbiddenTurn = -1;

  // Decodes the block at which `stream` stands. The counts are those of the level.
  CBlockReader(CStreamHolder stream, uint32_t junction_count, uint32_t edge_count);

  // Empty for a junction of another block.
  std::optional<StarState> Reset(JunctionId junction, StarDirection direction) const {
    const uint32_t index = junction - first_junction_;
    if (index >= junction_count_) return std::nullopt;
    return StarState(entries_.data() + star_starts_[index],
                     entries_.data() + star_starts_[index + 1], direction);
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
  struct Edge {
    EdgeId id;
    JunctionId lower;
    JunctionId higher;
    DirectionFlags flags;
  };

  void DecodeEdges(uint32_t count, uint32_t level_junctions, uint32_t level_edges);
  void BuildStars(const std::vector<uint32_t>& first_entries, uint32_t entry_count);
  void IndexEdges();
  void LoadTurns();

  JunctionId first_junction_ = 0;
  uint32_t junction_count_ = 0;
  std::vector<uint32_t> star_starts_;  // one for each junction, then the end
  std::vector<StarRecord> entries_;

  bool turns_loaded_ = false;
  CBSearch turn_sources_;
  std::vector<EdgeId> turn_targets_;

  std::vector<Edge> edges_;  // in file order, until `edge_ids_` is made
  std::optional<CBSearch> edge_ids_;

  CStreamHolder stream_;
  uint32_t level_edges_ = 0;
  uint32_t turns_address_ = 0;
  uint32_t turn_count_ = 0;
};

}  // namespace jvx
