// A whole network: its description, tables, level files, weights, turns file and time-dependent
// files. It is opened, every star of every level is walked, plain and priced, weights are read
// plain and at a time of day, the turns are listed, and on each level a route search by the first
// weight runs from the first junction, with the costs of its turns.
//
// The first file of the bundle is the description, and "streets.jvx" the first level's table. A
// profile description names its files under fuzz::kFolderMark.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <queue>
#include <unordered_map>
#include <utility>

#include "base/exception.h"
#include "fuzz/bundle.h"
#include "network/open_network.h"
#include "network/services/level_mapper.h"
#include "network/weights/info.h"
#include "traffic/evaluator_factories.h"
#include "turns/turn_source.h"
#include "turns/turns_database.h"

namespace jvx {
namespace {

// Bounds on the work for one input.
constexpr uint32_t kMaxJunctions = 400;
constexpr uint32_t kMaxEdges = 800;
constexpr uint32_t kMaxTurns = 400;
// 2024-01-15 08:30 UTC, in days since 1899-12-30.
constexpr double kMondayMorning = 45306.354166666664;

NetworkExtensions Extensions() {
  NetworkExtensions extensions = WithTurns({});
  extensions.create_evaluator_factory = [](const CNetworkDataDescriptor& description,
                                           CStreetsNetDataSourceI&, uint32_t cache_kilobytes) {
    return Counted<CTDEvaluatorFactoryI>(MakeFileEvaluatorFactory(description, cache_kilobytes));
  };
  return extensions;
}

// Every star is walked plain, and priced by every weight, each weight in a try of its own, so that
// the turn costs of every weight are asked at every junction.
void WalkStars(CNetworkLevelI& level) {
  const uint32_t junctions = std::min(level.GetElementCount(ElementKind::kJunction), kMaxJunctions);
  const uint32_t weights = level.GetWeightCount();
  for (JunctionId junction = 0; junction < junctions; ++junction) {
    for (const StarDirection direction : {StarDirection::kForward, StarDirection::kBackward}) {
      try {
        for (const auto star = level.GetStarCursor({junction, direction}); star->Next();) {
          star->GetAdjacentJunction();
        }
      } catch (const CException&) {
      }
      if (weights == 0) continue;
      DirectedEdge arrival = 0;
      try {
        arrival = level.FirstEdgeOfJunction(junction);
      } catch (const CException&) {
        continue;
      }
      for (uint32_t weight = 0; weight < weights; ++weight) {
        try {
          const auto star = level.GetWeightedStarCursor(
              {{junction, direction, /*drivable_only=*/true}, weight, arrival});
          while (star->Next()) {
            star->GetEdgeWeight();
            star->GetCost();
          }
        } catch (const CException&) {
        }
      }
    }
  }
}

// Each weight is read where it has values: plain on the edges it serves, both as a value that may
// be missing and as the stored one that a priced star reads, and at a time of day where it has
// time-dependent values. The first edge is asked of every weight, for the answers of a weight that
// has none.
void ReadEdgeWeights(CNetworkLevelI& level, DirectedEdge edge) {
  for (uint32_t number = 0; number < level.GetWeightCount(); ++number) {
    const CNetWeightInfoI* weight = level.GetWeight(number);
    if (!weight) continue;
    try {
      if (edge == 0 || weight->HasEvaluator(ElementKind::kEdge)) {
        level.GetWeightValue(edge, ElementKind::kEdge, number);
        level.GetWeightValueSimple(edge, ElementKind::kEdge, number);
      }
      if (edge == 0 || weight->HasTimeDependentEvaluator(ElementKind::kEdge)) {
        level.EvaluateWeightAt(edge, ElementKind::kEdge, number, kMondayMorning);
      }
    } catch (const CException&) {
    }
  }
}

void ReadEdges(CNetworkLevelI& level) {
  const uint32_t edges = std::min(level.GetElementCount(ElementKind::kEdge), kMaxEdges);
  for (DirectedEdge edge = 0; edge < edges; ++edge) {
    try {
      level.GetEdgeEnds(edge);
      level.GetEdgeRecord(edge);
      level.MapToOtherLevel(edge);
    } catch (const CException&) {
    }
    ReadEdgeWeights(level, edge);
  }
}

// Labels the edges by their cost from the junction, as a search for routes does: each step from an
// edge costs the next edge's weight and the turn between them; a prohibited turn is no step.
void SearchRoutes(CNetworkLevelI& level) {
  if (level.GetWeightCount() == 0 || level.GetElementCount(ElementKind::kJunction) == 0) return;
  using Label = std::pair<float, DirectedEdge>;
  std::priority_queue<Label, std::vector<Label>, std::greater<>> open;
  std::unordered_map<DirectedEdge, float> settled;
  const auto expand = [&](JunctionId junction, std::optional<DirectedEdge> arrival, float cost) {
    const auto star = level.GetWeightedStarCursor(
        {{junction, StarDirection::kForward, /*drivable_only=*/true}, 0, arrival.value_or(0)});
    while (star->Next()) {
      const std::optional<float> weight = star->GetEdgeWeight();
      const std::optional<float> turn = arrival ? star->GetCost() : std::optional<float>(0);
      if (!weight || !turn || *turn == kProhibitedTurnCost || !std::isfinite(*weight)) continue;
      open.emplace(cost + std::max(*weight, 0.0f) + std::max(*turn, 0.0f), star->GetDirectedEdge());
    }
  };
  try {
    expand(0, std::nullopt, 0);
    while (!open.empty() && settled.size() < kMaxEdges) {
      const auto [cost, edge] = open.top();
      open.pop();
      if (!settled.emplace(edge, cost).second) continue;
      expand(level.GetEdgeEnds(edge).to, edge, cost);
    }
  } catch (const CException&) {
  }
}

void ListTurns(const Counted<CStreetsNetDataSourceI>& network) {
  const Counted<CTurnSourceI> source = OpenTurnSource(MakeCounted<CLevelMapper>(network));
  if (source->GetSourceState() != TurnSourceState::kCurrent) return;
  const Counted<CTurnEnumI> turns = source->GetTurnEnum();
  CEdgeCursor edges;
  for (uint32_t count = 0; count < kMaxTurns; ++count) {
    const auto turn = turns->Next();
    if (!turn) break;
    source->GetTurnEdges(*turn, edges);
    source->GetTurnOID(*turn);
  }
  CTurnColl found;
  const uint32_t bottom_edges =
      std::min(network->BorrowLevel(0)->GetElementCount(ElementKind::kEdge), kMaxEdges);
  for (DirectedEdge edge = 0; edge < bottom_edges; ++edge) source->GetTurnsAtEdge(0, edge, found);
}

}  // namespace
}  // namespace jvx

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::ScratchFolder folder("network");
  std::vector<fuzz::BundledFile> files = fuzz::Unpack({data, size});
  if (files.empty()) return -1;
  if (files.front().name.ends_with(".rni")) folder.PlaceFolder(files.front().content);
  folder.Fill(files);
  try {
    const auto network = jvx::OpenNetwork({.description = folder.WindowsPath(files.front().name),
                                           .streets = folder.WindowsPath("streets.jvx")},
                                          {.extensions = jvx::Extensions()});
    for (uint32_t number = 0; number < network->GetLevelCount(); ++number) {
      jvx::CNetworkLevelI& level = *network->BorrowLevel(number);
      jvx::WalkStars(level);
      jvx::ReadEdges(level);
      jvx::SearchRoutes(level);
    }
    jvx::ListTurns(network);
  } catch (const jvx::CException&) {
  }
  return 0;
}
