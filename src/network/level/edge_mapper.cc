#include "network/level/edge_mapper.h"

#include "base/exception.h"

namespace jvx {
namespace {

// A stretch that ends just where a lower edge does must not draw in the next one.
Stretch Shrunk(Stretch stretch) {
  constexpr double kMargin = 0.00001;
  if (!(stretch.to - stretch.from > 2 * kMargin)) return stretch;
  return {stretch.from + kMargin, stretch.to - kMargin};
}

// What `stretch` covers of a lower edge that spans `positions`.
Stretch RangeWithin(Stretch positions, Stretch stretch) {
  const auto along = [&](double position) {
    return (position - positions.from) / (positions.to - positions.from) * kEdgeEnd;
  };
  return {stretch.from > positions.from ? along(stretch.from) : kEdgeStart,
          stretch.to < positions.to ? along(stretch.to) : kEdgeEnd};
}

}  // namespace

void CULEdgeMapperVrt::MapEdgePart(DirectedEdge edge, Stretch stretch, CEdgesCollection& parts) {
  const EdgeJunctions ends = upper_.GetEdgeEndsAnyway(edge);
  JunctionId current = upper_.LookupJunction(ends.from);
  const JunctionId last = upper_.LookupJunction(ends.to);
  const Stretch sought = Shrunk(stretch);

  parts.clear();
  // Every round passes a lower edge, and a sound chain has none of them twice.
  const uint32_t lower_edges = lower_.GetElementCount(ElementKind::kEdge) / 2;
  for (uint32_t round = 0; round < lower_edges; ++round) {
    const Counted<CStarCursorI> star = lower_.GetStarCursor({.junction = current});
    bool moved = false;
    while (star->Next()) {
      const std::optional<MappedEdge> above = lower_.MapToOtherLevel(star->GetDirectedEdge());
      if (!above || above->edge != edge) continue;
      moved = true;
      current = star->GetAdjacentJunction();
      const Stretch positions = above->stretch;
      if (sought.to < positions.from || positions.to < sought.from) continue;

      parts.push_back({star->GetDirectedEdge(), RangeWithin(positions, stretch), positions});
      if (current == last || positions.to >= sought.to) return;
      break;
    }
    if (!moved) break;
  }
  ThrowNotSupportedException();
}

}  // namespace jvx
