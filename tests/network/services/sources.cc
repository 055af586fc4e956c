/*
 * Opens one mapper over a network and builds on it a junction source and an edge source for each
 * level, which all share one scripted turn source. The walk goes from each bottom junction to its
 * id and back, then through its adjacencies to the edges they use, and holds the answers of the
 * two kinds of source against each other. Its flag is only ever cleared, so the caller sets it to
 * true first.
 */
#include "network/services/sources.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace jvx {
namespace {

constexpr double kDeparture = 45000.3;  // a weekday morning

}  // namespace

Sources::Sources(Counted<CStreetsNetDataSourceI> network, TurnSourceState state)
    : mapper(MakeCounted<CLevelMapper>(std::move(network))),
      turns(MakeCounted<ScriptedTurns>(state)),
      junctions(CreateJunctionLevel(mapper, turns, true)) {
  // Pushed in level order, so that edges[level] is the source of that level; Survey looks edges up
  // by step.level.
  for (uint32_t level = 0; level < mapper->GetLevelCount(); ++level) {
    edges.push_back(CreateEdgeLevel({level, mapper, turns, u"streets.SHAPE", time_weights}));
  }
}

void Survey(Sources& sources, bool& consistent) {
  CJunctionSourceI& junctions = *sources.junctions;
  CJvxMacroJunctionService& service = sources.mapper->junction_service().junctions();
  const auto levels = static_cast<int32_t>(sources.mapper->GetLevelCount());
  uint32_t steps = 0;
  for (uint32_t bottom = 0; bottom < junctions.GetBottomJunctionCount(); ++bottom) {
    MacroJunction junction = junctions.GetJunctionByIndex(bottom);
    const uint32_t eid = junctions.GetJunctionEID(junction);
    consistent &= junctions.IsValidEID(eid);
    MacroJunction decoded = junctions.GetJunctionFromEID(eid);
    consistent &= junctions.GetBottomJunction(decoded) == bottom;

    for (const StarDirection direction : {StarDirection::kForward, StarDirection::kBackward}) {
      const bool forward = direction == StarDirection::kForward;
      // The bound is included: with 2 levels the walk asks for hierarchies 0, 1 and 2.
      for (int32_t hierarchy = 0; hierarchy <= levels; ++hierarchy) {
        const auto found = junctions.BuildAdjacencies(junction, {direction, hierarchy});
        for (const CEdgeStack& stack : found->stacks()) {
          for (const EdgeStep& step : stack.steps) {
            ++steps;
            CEdgeSourceI& edges = *sources.edges.at(step.level);
            const DirectedEdge edge = step.edge.edge;
            MacroEdgeEnds ends = edges.GetEdgeEnds(edge);
            MacroJunction far = step.junction;
            // A backward step runs against its edge, so it arrives at the edge's from end.
            consistent &= service.IsSameJunction(forward ? ends.to : ends.from, far);
            const EdgeIdentity id = edges.GetEIDOfDirectedEdge(edge);
            consistent &= id.against() == step.edge.against;
            consistent &= edges.DirectedEdgeFromEID(id.eid, id.orientation) == edge;

            const std::optional<uint32_t> time = edges.FindWeight(u"Time");
            if (!time || edges.IsWeightTimeDependent(*time)) continue;
            const double stored = edges.GetEdgeValueWhole(edge, *time, {}).value;
            const double timed =
                edges.GetEdgeValueWhole(edge, *time, {TimeMode::kDeparture, kDeparture}).value;
            // Relative above 1 and absolute below: a stored 500 may differ by 0.0005, a stored 0.2
            // by 0.000001.
            consistent &= std::abs(timed - stored) <= 1e-6 * std::max(1.0, stored);
          }
        }
      }
    }
  }
  // A walk that met no step has checked no edge, so it counts as a failure.
  consistent &= steps > 0;
}

}  // namespace jvx
