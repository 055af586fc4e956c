/*
 * Answers star queries and looks up junctions and edge ends on a network of several levels. A star
 * query settles the level on which the star is read, brings the junction's id to that level and
 * opens a cursor on the level's source. If the query comes with an arrival edge, the edge is moved
 * first, and the level it reaches then decides where the star lies. The junction record is passed
 * by reference through these steps and gathers the ids found, so a later call with the same record
 * can skip work.
 */
#include "network/junctions/junction_service.h"

#include <algorithm>
#include <utility>

namespace jvx {

// The members are built from one another, so their order of declaration in the class matters:
// steps_ first, then junctions_, then eids_.
CJvxJunctionService::CJvxJunctionService(Counted<CStreetsNetDataSourceI> network)
    : steps_(std::move(network)), junctions_(steps_), eids_(steps_, junctions_) {
  for (uint32_t level = 0; level < steps_.GetLevelCount(); ++level) {
    // One level without maps is enough to send all downward moves of arrival edges through the
    // star search, even between levels that do have maps.
    if (!steps_.GetLevel(level).HasLevelMaps()) all_levels_have_maps_ = false;
  }
}

uint32_t CJvxJunctionService::GetJunctionCount() const {
  return steps_.GetLevel(0).GetElementCount(ElementKind::kJunction);
}

MacroJunction CJvxJunctionService::GetJunctionByIndex(uint32_t index) const {
  // The index serves directly as the level 0 id and MakeMacroJunction does not check it, so the
  // range has to be checked here.
  if (index >= GetJunctionCount()) ThrowIMException(ErrorCode::kBadValue);
  return junctions_.MakeMacroJunction(0, index);
}

uint32_t CJvxJunctionService::GetJunctionElementCount() const {
  uint32_t count = 0;
  for (uint32_t level = 0; level < steps_.GetLevelCount(); ++level) {
    count += steps_.GetLevel(level).GetTopologyLevelValue();
  }
  return count;
}

MacroEdgeEnds CJvxJunctionService::GetEdgeEnds(LevelEdge edge) const {
  return MakeEnds(edge.level, steps_.GetLevel(edge.level).GetEdgeEnds(edge.edge));
}

MacroEdgeEnds CJvxJunctionService::GetEdgeEndsChecked(LevelEdge edge) const {
  return MakeEnds(edge.level, steps_.GetLevel(edge.level).GetEdgeEndsAnyway(edge.edge));
}

CJvxStarCursor CJvxJunctionService::QueryStar(MacroJunction& junction, StarRequest request) {
  return QueryStarAtLevel(junction, request, kNoEdge);
}

CJvxStarCursor CJvxJunctionService::QueryStarAfterEdge(MacroJunction& junction, StarRequest request,
                                                       LevelEdge arrival) {
  const auto [level, edge] = ArrivalEdgeToLevel(junction, request, arrival);
  // The moved edge already touches the junction, so its end gives the junction's id on this level
  // without any climb or descent. For a backward star the edge leaves the junction, and its start
  // is taken instead.
  if (!junction.IsKnownAtLevel(level)) {
    const EdgeJunctions ends = steps_.GetLevel(level).GetEdgeEndsAnyway(edge);
    const bool forward = request.direction == StarDirection::kForward;
    junctions_.SetJunctionAtLevel(junction, level, forward ? ends.to : ends.from);
  }
  // The edge may have stopped below the wanted level. The cursor gets both the star and the
  // arrival edge, which must belong to one level, so the request follows the edge.
  request.level = level;
  return QueryStarAtLevel(junction, request, edge);
}

CJvxStarCursor CJvxJunctionService::QueryStarAtLevel(MacroJunction& junction, StarRequest request,
                                                     DirectedEdge arrival) {
  uint32_t level = request.level;
  StarStart start = {.junction = junction.junction, .direction = request.direction};
  if (level != junction.level) {
    const std::optional<JunctionId> found = junctions_.GetJunctionAtLevel(junction, level);
    // An empty result means that the junction ends below the wanted level. GetTopJunction must run
    // before top_level is read, since it fills that field if needed. For a junction that reaches
    // level 1 and a request for level 3, the star is read on level 1.
    start.junction = found ? *found : junctions_.GetTopJunction(junction);
    if (!found) level = junction.top_level;
  }
  // An unknown top level is the largest number.
  const uint32_t climb_top =
      request.climb ? std::min(junction.top_level, steps_.GetTopLevel()) : level;

  CNetworkLevelI& source = steps_.GetLevel(level);
  return {steps_,
          junctions_,
          arrival == kNoEdge ? source.GetStarCursor(start)
                             : source.GetWeightedStarCursor({start, kNoWeight, arrival}),
          {request.direction, level, climb_top, arrival}};
}

LevelEdge CJvxJunctionService::ArrivalEdgeToLevel(MacroJunction& junction, StarRequest request,
                                                  LevelEdge arrival) {
  // Upwards the edge may stop short, so the result carries the level it reached. Downwards it
  // either arrives at the wanted level or an exception is thrown.
  if (arrival.level <= request.level) return ArrivalEdgeUp(request, arrival);
  return {request.level, all_levels_have_maps_ ? ArrivalEdgeDownByMaps(request, arrival)
                                               : ArrivalEdgeDownByStar(junction, request, arrival)};
}

// As far towards the wanted level as an upper edge has the junction for its end too.
LevelEdge CJvxJunctionService::ArrivalEdgeUp(StarRequest request, LevelEdge arrival) const {
  const bool forward = request.direction == StarDirection::kForward;
  while (arrival.level < request.level) {
    const std::optional<MappedEdgeF> upper =
        steps_.GetLevel(arrival.level).MapToOtherLevelF(arrival.edge);
    // For a forward star the upper edge must also end at the junction. A lower edge that is the
    // second half of an upper one passes; the first half stops the climb, because the upper edge
    // runs on past the junction.
    if (!upper || !(forward ? TouchesEnd(upper->stretch) : TouchesStart(upper->stretch))) break;
    arrival = {arrival.level + 1, upper->edge};
  }
  return arrival;
}

DirectedEdge CJvxJunctionService::ArrivalEdgeDownByMaps(StarRequest request, LevelEdge arrival) {
  const bool forward = request.direction == StarDirection::kForward;
  while (arrival.level > request.level) {
    steps_.GetLevel(arrival.level).MapEdgePartInto(arrival.edge, {}, parts_);
    ThrowIMExceptionIfFalse(!parts_.empty());
    // This relies on the parts lying in the direction of travel: the last one shares the upper
    // edge's end, the first one its start.
    arrival = {arrival.level - 1, (forward ? parts_.back() : parts_.front()).edge};
  }
  return arrival.edge;
}

// Of the edges by which the junction can be reached below, the one that leads up to the arrival.
DirectedEdge CJvxJunctionService::ArrivalEdgeDownByStar(MacroJunction& junction,
                                                        StarRequest request, LevelEdge arrival) {
  const std::optional<JunctionId> below = junctions_.GetJunctionAtLevel(junction, request.level);
  ThrowIMExceptionIfFalse(below.has_value());
  const bool forward = request.direction == StarDirection::kForward;
  // The star is read against the requested direction, because the edges wanted here are those that
  // arrive at the junction, not those that continue from it.
  const auto star =
      steps_.GetLevel(request.level)
          .GetStarCursor({*below, forward ? StarDirection::kBackward : StarDirection::kForward});
  while (star->Next()) {
    const LevelEdge candidate = {request.level, star->GetDirectedEdge()};
    // The comparison includes the level, so a candidate whose climb stalls below the arrival's
    // level cannot match.
    if (ArrivalEdgeUp({request.direction, arrival.level}, candidate) == arrival) {
      return candidate.edge;
    }
  }
  ThrowIMException(ErrorCode::kCheckFailed);
}

MacroEdgeEnds CJvxJunctionService::MakeEnds(uint32_t level, EdgeJunctions ends) const {
  return {junctions_.MakeMacroJunction(level, ends.from),
          junctions_.MakeMacroJunction(level, ends.to)};
}

}  // namespace jvx
