/*
 * Tracks closures in two ways: for edges, a bit for a wholly closed edge or a list of stretches
 * for a partly closed one; for junctions and turns, a default state with exceptions. An edge is
 * held in one form at a time, so closing it drops its stretches, and cutting into a closed edge
 * turns its bit into a stretch. ListNonTraversableLevels supplies the levels that the edge
 * collection is built from.
 */
#include "netdataset/non_traversable.h"

#include "host/api/errors.h"
#include "netdataset/network_helper.h"
#include "platform/com/com_error.h"

namespace jvx {

CJVXNonTravEdgeColl::CJVXNonTravEdgeColl(std::vector<NonTraversableLevel> levels) {
  levels_.reserve(levels.size());
  for (NonTraversableLevel& level : levels)
    levels_.push_back({.source = std::move(level), .closed = {}, .ranges = {}});
}

void CJVXNonTravEdgeColl::ThrowUnknownLevel() { ThrowComError(kErrorBadSourceId); }

void CJVXNonTravEdgeColl::CheckEdge(const Level& level, DirectedEdge edge) {
  if (edge >= level.source.directed_edge_count) ThrowComError(E_INVALIDARG);
}

// Sets only the bit, and allocates bits for the whole level at its first closing. The caller must
// drop the edge's stretches and lower all_traversable_.
void CJVXNonTravEdgeColl::Close(Level& level, DirectedEdge edge) {
  if (level.closed.size() == 0) level.closed.Allocate(level.source.directed_edge_count);
  level.closed.SetBit(edge);
}

void CJVXNonTravEdgeColl::SetAll(bool traversable) {
  for (Level& level : levels_) {
    level.ranges.clear();
    if (traversable) {
      level.closed = {};
    } else {
      level.closed.Allocate(level.source.directed_edge_count);
      level.closed.SetAll();
    }
  }
  all_traversable_ = traversable;
}

void CJVXNonTravEdgeColl::SetTraversable(uint32_t source_id, DirectedEdge edge, bool traversable) {
  Level& level = FindLevel(source_id);
  CheckEdge(level, edge);
  if (traversable) {
    // While all are open, a stretch added meanwhile stays.
    if (!all_traversable_) {
      if (level.closed.GetBit(edge)) level.closed.ClearBit(edge);
      level.ranges.erase(edge);
    }
  } else {
    level.ranges.erase(edge);
    Close(level, edge);
  }
  // Lowered even when the call opened an edge, so a false flag does not prove that something is
  // closed: GetCount may still give 0.
  all_traversable_ = false;
}

bool CJVXNonTravEdgeColl::IsTraversable(uint32_t source_id, DirectedEdge edge) const {
  const Level& level = FindLevel(source_id);
  if (level.closed.size() == 0) return true;
  CheckEdge(level, edge);
  return !level.closed.GetBit(edge);
}

void CJVXNonTravEdgeColl::AddRange(uint32_t source_id, DirectedEdge edge, FractionRange range) {
  Level& level = FindLevel(source_id);
  CheckEdge(level, edge);
  if (level.closed.GetBit(edge)) return;
  // Both ends need only lie within the tolerance of 0 and 1, so the edge is closed without
  // building a list first.
  if (range.from < kFractionTolerance && range.to > 1 - kFractionTolerance) {
    level.ranges.erase(edge);
    Close(level, edge);
    all_traversable_ = false;
    return;
  }
  BarrierRanges& ranges = level.ranges[edge];
  ranges.Add(range);
  // Stretches can cover the edge together, such as 0 to 0.6 and then 0.4 to 1. The bit then
  // replaces them, and GetCount includes the edge.
  if (ranges.CoversWholeEdge()) {
    level.ranges.erase(edge);
    Close(level, edge);
    all_traversable_ = false;
  }
}

void CJVXNonTravEdgeColl::RemoveRange(uint32_t source_id, DirectedEdge edge, FractionRange range) {
  if (all_traversable_) return;
  Level& level = FindLevel(source_id);
  CheckEdge(level, edge);
  if (level.closed.GetBit(edge)) {
    // Hold the whole edge as a stretch, so that what is left of it stays closed.
    level.closed.ClearBit(edge);
    // Taking 0.2 to 0.5 out of a closed edge leaves 0 to 0.2 and 0.5 to 1. IsTraversable then
    // gives true for it, as its bit is gone.
    level.ranges[edge].Add({0, 1});
  }
  const auto found = level.ranges.find(edge);
  if (found == level.ranges.end()) return;
  found->second.Remove(range);
  // FindRanges returns null for an edge without stretches, which holds only if emptied lists leave
  // the map.
  if (found->second.empty()) level.ranges.erase(found);
}

TraversableGap CJVXNonTravEdgeColl::QueryWindow(uint32_t source_id, DirectedEdge edge,
                                                double position) const {
  const Level& level = FindLevel(source_id);
  CheckEdge(level, edge);
  // A closed edge offers a gap of no length at the position asked for.
  if (level.closed.GetBit(edge)) return {position, position, false, false};
  const BarrierRanges* ranges = FindRanges(source_id, edge);
  return ranges ? ranges->QueryGap(position) : TraversableGap{};
}

uint32_t CJVXNonTravEdgeColl::GetCount() const {
  if (all_traversable_) return 0;
  uint32_t count = 0;
  for (const Level& level : levels_) count += level.closed.set_count();
  return count;
}

LevelEdgePart CJVXNonTravEdgeColl::GetAt(uint32_t index) const {
  if (all_traversable_) ThrowComError(E_UNEXPECTED);
  for (const Level& level : levels_) {
    const uint32_t here = level.closed.set_count();
    // With three closed edges in the first level and two in the second, index 4 passes the first,
    // becomes 1 and finds the second closed edge of the second level.
    if (index < here) {
      const DirectedEdge edge = level.closed.FindNthSet(index);
      const bool against = level.source.edges && level.source.edges->IsReversed(edge);
      return {level.source.source_id, {.edge = edge, .against = against}};
    }
    index -= here;
  }
  ThrowComError(E_INVALIDARG);
}

void CJVXNonTravElementColl::CheckEID(uint32_t eid) const {
  if (eid >= eid_limit_) ThrowComError(kErrorBadElementId);
}

void CJVXNonTravElementColl::SetAll(bool traversable) {
  exceptions_.clear();
  all_closed_ = !traversable;
  all_traversable_ = traversable;
}

void CJVXNonTravElementColl::SetTraversable(uint32_t eid, bool traversable) {
  CheckEID(eid);
  if (all_traversable_ && traversable) return;
  // An EID is an exception when its state differs from the default: an open one while all_closed_
  // is set, a closed one otherwise. Returning to the default removes it.
  if (traversable == all_closed_) {
    exceptions_.insert(eid);
  } else {
    exceptions_.erase(eid);
  }
  all_traversable_ = false;
}

bool CJVXNonTravElementColl::IsClosed(uint32_t eid) const {
  if (all_traversable_) return false;
  CheckEID(eid);
  // With all_closed_ set and EID 7 among the exceptions, true != true gives false: 7 is open.
  return all_closed_ != exceptions_.contains(eid);
}

std::vector<NonTraversableLevel> ListNonTraversableLevels(IJVXNetworkHelper& helper) {
  uint32_t count = 0;
  ThrowIfFailed(helper.GetNetworkLevelCount(&count));
  std::vector<NonTraversableLevel> levels;
  levels.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t level = 0;
    ThrowIfFailed(helper.GetLevelNumber(static_cast<int32_t>(i), &level));
    Counted<CEdgeSourceI> edges;
    ThrowIfFailed(helper.GetEdgeSource(level, &edges));
    // Read before the push below, which moves `edges` away.
    const uint32_t directed = edges->GetDirectedEdgeCount();
    levels.push_back({level, std::move(edges), directed});
  }
  return levels;
}

}  // namespace jvx
