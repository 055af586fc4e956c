/*
 * Connects each level of the network with its neighbours, so that a junction's id can be carried
 * one level up or down. Going up, it follows arriving edges to the upper edges that end at the
 * same place. Going down, it uses the level's junction map, or else finds the junction's point
 * among the shapes of the level below and accepts a record only if its end leads back up to the
 * same junction. Results of that search are kept per level, which is why JunctionDown is not
 * const.
 */
#include "network/junctions/level_steps.h"

#include <utility>

#include "network/junctions/point_search.h"
#include "network/level/queries.h"
#include "tables/table.h"

namespace jvx {
namespace {

uint32_t FindLineField(CCommonDatabaseI& table) {
  for (uint32_t number = 0; number < table.GetFieldCount(); ++number) {
    const Counted<CDFieldType> type = table.GetField(number)->GetFieldType();
    // A shape field need not contain lines, so the kind alone does not settle it. The first field
    // described as a line is taken.
    if (!type || type->GetKind() != FieldKind::kShapeF64) continue;
    if (DescribeShapeField(*type)->shape_type == ShapeType::kLine) return number;
  }
  ThrowIMException(ErrorCode::kCheckFailed);
}

PointF64 ReadPoint(CNetworkLevelI& level, DirectedEdge edge, uint32_t x, uint32_t y) {
  return {level.GetWeightValueSimple(edge, ElementKind::kEdge, x),
          level.GetWeightValueSimple(edge, ElementKind::kEdge, y)};
}

}  // namespace

// network_ is declared before level_count_, so the count is read from the member. The parameter
// has been moved from by then.
CJvxNetDataSourceService::CJvxNetDataSourceService(Counted<CStreetsNetDataSourceI> network)
    : network_(std::move(network)), level_count_(network_->GetLevelCount()), levels_(level_count_) {
  for (uint32_t number = 0; number < level_count_; ++number) {
    LevelBinding& binding = levels_[number];
    // The binding keeps a plain pointer to the level; network_ holds the counted reference for as
    // long as this service lives.
    binding.level = network_->BorrowLevel(number);
    // The weight indexes are looked up by name once here, so reading a point later needs no search
    // for names.
    binding.from_x = RequireWeightIndex(*binding.level, u"FromX");
    binding.from_y = RequireWeightIndex(*binding.level, u"FromY");
    binding.to_x = RequireWeightIndex(*binding.level, u"ToX");
    binding.to_y = RequireWeightIndex(*binding.level, u"ToY");
    binding.table = binding.level->GetLevelTable();
    ThrowIMExceptionIfFalse(static_cast<bool>(binding.table));
    binding.shape_field = FindLineField(*binding.table);
  }
}

CJvxNetDataSourceService::~CJvxNetDataSourceService() = default;

PointF64 CJvxNetDataSourceService::GetFromPoint(uint32_t level, DirectedEdge edge) const {
  const LevelBinding& binding = Binding(level);
  return ReadPoint(*binding.level, edge, binding.from_x, binding.from_y);
}

PointF64 CJvxNetDataSourceService::GetToPoint(uint32_t level, DirectedEdge edge) const {
  const LevelBinding& binding = Binding(level);
  return ReadPoint(*binding.level, edge, binding.to_x, binding.to_y);
}

PointF64 CJvxNetDataSourceService::GetJunctionPoint(uint32_t level, JunctionId junction) const {
  // The point is taken from the end of an arriving edge, so a junction at which no edge arrives
  // throws.
  return GetToPoint(level, FindEdgeAtJunction(level, junction));
}

JunctionId CJvxNetDataSourceService::JunctionDown(uint32_t level, JunctionId junction) {
  if (GetLevel(level).HasLevelMaps()) return GetLevel(level).LookupJunction(junction);

  auto& matched = levels_[level].matched_below;
  // A search reads blocks of the lower level's table, so its result is remembered. If it fails, it
  // throws before anything is stored, and the next call searches again.
  if (const auto known = matched.find(junction); known != matched.end()) return known->second;
  return matched.emplace(junction, MatchJunctionBelow(level, junction)).first->second;
}

std::optional<JunctionId> CJvxNetDataSourceService::JunctionUp(uint32_t level,
                                                               JunctionId junction) const {
  if (!GetLevel(level).HasExits(junction)) return std::nullopt;
  const auto star = GetLevel(level).GetStarCursor({junction, StarDirection::kBackward});
  while (star->Next()) {
    // An arriving edge without an upper edge, or one in the middle of an upper edge, does not
    // prove that the junction is missing above. Only when all arrivals have failed is the result
    // empty.
    if (const auto upper = UpperEndOf(level, star->GetDirectedEdge())) return upper;
  }
  return std::nullopt;
}

// The first edge that arrives at the junction.
DirectedEdge CJvxNetDataSourceService::FindEdgeAtJunction(uint32_t level,
                                                          JunctionId junction) const {
  const auto star = GetLevel(level).GetStarCursor({junction, StarDirection::kBackward});
  ThrowIMExceptionIfFalse(star->Next());
  return star->GetDirectedEdge();
}

// The junction of the level above at which the edge ends, if it is the last part of an edge there.
std::optional<JunctionId> CJvxNetDataSourceService::UpperEndOf(uint32_t level,
                                                               DirectedEdge edge) const {
  const std::optional<MappedEdgeF> upper = GetLevel(level).MapToOtherLevelF(edge);
  // If the stretch stops before the upper edge's end, the upper edge passes through this junction
  // and has its own end elsewhere.
  if (!upper || !TouchesEnd(upper->stretch)) return std::nullopt;
  return GetLevel(level + 1).GetEdgeEndsAnyway(upper->edge).to;
}

std::optional<JunctionId> CJvxNetDataSourceService::JunctionUpFromEdge(uint32_t level,
                                                                       DirectedEdge edge,
                                                                       JunctionId junction) const {
  return GetLevel(level).HasExits(junction) ? UpperEndOf(level, edge) : std::nullopt;
}

// Several junctions may share a point, as on a bridge. The right one leads back up to `junction`.
JunctionId CJvxNetDataSourceService::MatchJunctionBelow(uint32_t level, JunctionId junction) const {
  const PointF64 point = GetJunctionPoint(level, junction);
  // For level 0 this wraps around to the largest number, which Binding refuses with kBadValue.
  const uint32_t below = level - 1;
  CNetworkLevelI& lower = GetLevel(below);

  JunctionId candidate = 0;
  const auto leads_back = [&](uint32_t record_id) {
    const std::optional<DirectedEdge> arriving =
        EndAtPoint(below, lower.GetDirectedEdgeOfRecord(record_id, true).edge, point);
    if (!arriving) return false;
    // Each record that arrives at the point overwrites the candidate. The search stops at the
    // first one accepted, so after success it holds the right junction; without success the check
    // below throws and the initial 0 is never returned.
    candidate = lower.GetEdgeEndsAnyway(*arriving).to;
    // An empty optional never equals a junction id, so a lower junction that does not continue
    // upwards is turned down here.
    return JunctionUpFromEdge(below, *arriving, candidate) == junction;
  };
  ThrowIMExceptionIfFalse(
      FindRecordAtPoint(GetEdgeTable(below), GetShapeField(below), point, leads_back));
  return candidate;
}

// The edge or its opposite, whichever arrives exactly at the point.
std::optional<DirectedEdge> CJvxNetDataSourceService::EndAtPoint(uint32_t level, DirectedEdge edge,
                                                                 PointF64 point) const {
  // Both points are read from edge weights in the same way, so they are compared exactly; the
  // tolerance belongs to the search for records. For an edge that starts and ends at the point
  // both tests hold, and its opposite is returned, which arrives there too.
  if (GetFromPoint(level, edge) == point) return Opposite(edge);
  if (GetToPoint(level, edge) == point) return edge;
  return std::nullopt;
}

}  // namespace jvx
