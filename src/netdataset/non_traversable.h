// What a forward star's host has closed for its searches: whole edges and stretches of them,
// junctions and turns.
//
// Failures throw ComError: kErrorBadSourceId for a level that the set does not know,
// kErrorBadElementId for an EID beyond the junctions or turns, E_INVALIDARG for a directed edge
// beyond its level. Nothing is stored for what stays open.

#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/bit_array.h"
#include "base/counted.h"
#include "netdataset/barrier_ranges.h"
#include "network/edge_cursor.h"
#include "network/services/edge_source.h"

namespace jvx {

struct IJVXNetworkHelper;

struct NonTraversableLevel {
  uint32_t source_id = 0;
  Counted<CEdgeSourceI> edges = {};  // asked only for the direction of the edges it lists
  uint32_t directed_edge_count = 0;
};

class CJVXNonTravEdgeColl {
 public:
  explicit CJVXNonTravEdgeColl(std::vector<NonTraversableLevel> levels);

  bool all_traversable() const { return all_traversable_; }

  // Drops every stretch, and opens or closes every edge of every level.
  void SetAll(bool traversable);
  // Opening an edge drops its stretches too.
  void SetTraversable(uint32_t source_id, DirectedEdge edge, bool traversable);
  // Stretches do not count.
  bool IsTraversable(uint32_t source_id, DirectedEdge edge) const;

  // A range that covers the whole edge closes it.
  void AddRange(uint32_t source_id, DirectedEdge edge, FractionRange range);
  void RemoveRange(uint32_t source_id, DirectedEdge edge, FractionRange range);
  TraversableGap QueryWindow(uint32_t source_id, DirectedEdge edge, double position) const;

  // Null when the edge is closed as a whole or has no stretches. Valid until the next change.
  // Asked for every edge that a star offers, so inline.
  const BarrierRanges* FindRanges(uint32_t source_id, DirectedEdge edge) const {
    const Level& level = FindLevel(source_id);
    if (level.ranges.empty()) return nullptr;  // as on every edge while no barrier lies part-way
    const auto found = level.ranges.find(edge);
    return found == level.ranges.end() ? nullptr : &found->second;
  }
  bool IsClosed(uint32_t source_id, DirectedEdge edge) const {
    return !IsTraversable(source_id, edge);
  }

  // The closed edges, level by level in ascending order; none while all are open. GetAt reads in
  // order in constant time.
  uint32_t GetCount() const;
  LevelEdgePart GetAt(uint32_t index) const;

 private:
  struct Level {
    NonTraversableLevel source;
    BitArray closed;  // empty until an edge of the level is closed
    std::unordered_map<DirectedEdge, BarrierRanges> ranges;
  };

  Level& FindLevel(uint32_t source_id) {
    return const_cast<Level&>(std::as_const(*this).FindLevel(source_id));
  }
  const Level& FindLevel(uint32_t source_id) const {
    for (const Level& level : levels_) {
      if (level.source.source_id == source_id) return level;
    }
    ThrowUnknownLevel();
  }
  [[noreturn]] static void ThrowUnknownLevel();
  static void CheckEdge(const Level& level, DirectedEdge edge);
  static void Close(Level& level, DirectedEdge edge);

  std::vector<Level> levels_;
  bool all_traversable_ = true;
};

// Junctions or turns, by EID.
class CJVXNonTravElementColl {
 public:
  // Every EID is below `eid_limit`.
  explicit CJVXNonTravElementColl(uint32_t eid_limit) : eid_limit_(eid_limit) {}

  bool all_traversable() const { return all_traversable_; }
  uint32_t eid_limit() const { return eid_limit_; }

  void SetAll(bool traversable);
  // Opening one while all are open changes nothing.
  void SetTraversable(uint32_t eid, bool traversable);
  bool IsClosed(uint32_t eid) const;

 private:
  void CheckEID(uint32_t eid) const;

  uint32_t eid_limit_;
  bool all_traversable_ = true;
  bool all_closed_ = false;
  std::unordered_set<uint32_t> exceptions_;  // those that differ from `all_closed_`
};

// The levels of a network for CJVXNonTravEdgeColl.
std::vector<NonTraversableLevel> ListNonTraversableLevels(IJVXNetworkHelper& helper);

}  // namespace jvx
