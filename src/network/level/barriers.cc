/*
 * Keeps point barriers on directed edges, one sorted list per level, and tells whether a stretch
 * of an edge is free of them. A new barrier starts from a table record, becomes two opposite
 * directed edges of level 0, and climbs from there through the level maps. One id therefore stands
 * in several lists, and removal goes through all levels.
 */
#include "network/level/barriers.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace jvx {

bool CLevelBarriersImpl::IsPassable(DirectedEdge edge, float from, float to) const {
  // The first barrier at or past `from` decides. Both ends count: a barrier at 30 blocks 10 to 30
  // and 30 to 50, but not 31 to 50.
  const auto next = LowerBound(edge, from);
  return !(next != barriers_.end() && next->edge == edge && next->position <= to);
}

void CLevelBarriersImpl::Insert(DirectedEdge edge, float position, uint32_t id) {
  // Inserting at the bound keeps the order that the binary search needs. Equal positions and
  // repeated ids are all kept.
  barriers_.insert(LowerBound(edge, position), {edge, position, id});
}

bool CLevelBarriersImpl::Remove(uint32_t id) {
  return std::erase_if(barriers_, [id](const Barrier& barrier) { return barrier.id == id; }) > 0;
}

std::vector<CLevelBarriersImpl::Barrier>::const_iterator CLevelBarriersImpl::LowerBound(
    DirectedEdge edge, float position) const {
  return std::ranges::partition_point(barriers_, [&](const Barrier& barrier) {
    return barrier.edge < edge || (barrier.edge == edge && barrier.position < position);
  });
}

bool CBarriersCollectionImpl::AddBarrier(uint32_t record_id, float position, uint32_t id) {
  // Such a position would block nothing, and has no place in the order that searches rely on.
  if (!std::isfinite(position)) return false;
  try {
    const DirectedEdge along =
        network_.BorrowLevel(0)->GetDirectedEdgeOfRecord(record_id, true).edge;
    InsertUpwards(along, position, id);
    // The opposite edge measures from the other end, so 30 becomes 70.
    InsertUpwards(Opposite(along), 100 - position, id);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool CBarriersCollectionImpl::RemoveBarrier(uint32_t id) {
  bool removed = false;
  // `|=` does not short-circuit, so the levels after the first hit are cleared too.
  for (CLevelBarriersImpl& level : levels_) removed |= level.Remove(id);
  return removed;
}

void CBarriersCollectionImpl::ClearBarriers() {
  for (CLevelBarriersImpl& level : levels_) level.Clear();
}

void CBarriersCollectionImpl::InsertUpwards(DirectedEdge edge, float position, uint32_t id) {
  for (uint32_t level = 0; level < levels_.size(); ++level) {
    levels_[level].Insert(edge, position, id);
    const auto upper = network_.BorrowLevel(level)->MapToOtherLevelF(edge);
    if (!upper) return;
    edge = upper->edge;
    // Position 50 on an edge that covers 20 to 60 of the upper one becomes 20 + 40 * 50 / 100 =
    // 40.
    const float scaled = (upper->stretch.to - upper->stretch.from) * position;
    position = static_cast<float>(upper->stretch.from + scaled / 100.0);
  }
}

}  // namespace jvx
