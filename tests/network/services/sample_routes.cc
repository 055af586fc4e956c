/*
 * Finds the cheapest routes in the sample networks with a plain search over the junction and edge
 * sources, and compares their totals with the expected ones. ExpectSampleRoutes opens each network
 * once as a RoutedNetwork and runs a RouteSearch forward and one backward for each route it can
 * handle. The search gets its adjacencies from the junction source, its costs and closures from
 * the edge source, and the verdict on turns from the turn source. It works on level 0 alone.
 */
#include "network/services/sample_routes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <queue>
#include <regex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "kit/profile.h"
#include "kit/samples.h"
#include "kit/temp_folder.h"
#include "network/services/edge_source.h"
#include "network/services/junction_source.h"
#include "values/units.h"

namespace jvx {
namespace {

// Infinity is above any real total, so the first route found replaces it, and it is returned
// unchanged when there is none.
constexpr double kNoRoute = std::numeric_limits<double>::infinity();

// Filled by position from the json entry, so the order of the fields matters. Positions are
// fractions of a street, from 0 to 1, in the street's own direction.
struct Route {
  uint32_t from_street = 0;
  double from_position = 0;
  uint32_t to_street = 0;
  double to_position = 0;
  std::string cost;
  std::vector<std::string> restrict;
  std::string uturns;
};

bool Restricts(const Route& route, const std::string& name) {
  return std::find(route.restrict.begin(), route.restrict.end(), name) != route.restrict.end();
}

// Widens char by char, which is correct for ASCII names only.
std::u16string Wide(const std::string& text) { return {text.begin(), text.end()}; }

// What a search needs of one network.
struct RoutedNetwork {
  RoutedNetwork(Counted<CStreetsNetDataSourceI> open, const SampleRoutes& samples)
      : mapper(MakeCounted<CLevelMapper>(std::move(open))),
        turns(samples.turns(mapper)),
        junctions(CreateJunctionLevel(mapper, turns, true)),
        edges(CreateEdgeLevel({0, mapper, turns})),
        turn_restriction(turns->FindTurnWeight(0, u"TurnRestriction")) {}

  // The order of these members is the order of their construction: the turns need the mapper, and
  // the junctions, edges and turn weight need the turns.
  Counted<CLevelMapper> mapper;
  Counted<CTurnSourceI> turns;
  Counted<CJunctionSourceI> junctions;
  Counted<CEdgeSourceI> edges;
  // Empty for a network without this attribute. It is read only for a turn that has a row.
  std::optional<CTurnSourceI::TurnWeight> turn_restriction;
};

// A search from edge to edge, which knows by which edge it reached a junction and where the turn
// that it may be making began. A backward search starts at the destination, and reaches the
// junctions at which its edges begin.
class RouteSearch {
 public:
  RouteSearch(RoutedNetwork& network, const Route& route, double unit_factor,
              StarDirection direction)
      : network_(network),
        edges_(*network.edges),
        route_(route),
        cost_(edges_.FindWeight(Wide(route.cost)).value()),
        unit_factor_(unit_factor),
        direction_(direction) {
    // These two close whole edges. A restriction on turns is judged in Forbids instead.
    for (const char* name : {"OneWay", "Private"}) {
      if (Restricts(route, name)) restrictions_.push_back(edges_.FindWeight(Wide(name)).value());
    }
  }

  // Dijkstra's search over states. It returns the lowest cost, or kNoRoute.
  double Run() {
    const auto along = [&](uint32_t street) {
      return edges_.GetDirectedEdgeOfRecord(street, true).edge;
    };
    // The two ways out of the start, and the two ways into the destination, as stretches of the
    // directed edges.
    const DirectedEdge start = along(route_.from_street);
    const DirectedEdge end = along(route_.to_street);
    // From position 0.25 the way along the street covers 25 to 100, and the way against it 75 to
    // 100. For a destination at 0.25 the stretches are 0 to 25 and 0 to 75.
    std::vector<std::pair<DirectedEdge, Stretch>> first = {
        {start, {route_.from_position * kEdgeEnd, kEdgeEnd}},
        {start ^ 1, {(1 - route_.from_position) * kEdgeEnd, kEdgeEnd}}};
    std::vector<std::pair<DirectedEdge, Stretch>> last = {
        {end, {kEdgeStart, route_.to_position * kEdgeEnd}},
        {end ^ 1, {kEdgeStart, (1 - route_.to_position) * kEdgeEnd}}};
    // A backward search begins with the edges into the destination and has the ways out of the
    // start as its goals. The stretches remain the same.
    if (!IsForward()) std::swap(first, last);
    for (const auto& [edge, stretch] : first) {
      if (IsOpen(edge)) Reach({edge, edge}, Cost(edge, stretch));
    }
    goals_ = last;

    while (!queue_.empty()) {
      const auto [distance, state] = queue_.top();
      queue_.pop();
      // States leave the queue in order of distance, so with costs that are not negative no later
      // one can improve the best route.
      if (distance >= best_) break;
      // An outdated entry: the state was reached more cheaply after this one had been queued.
      if (distance > distances_[state]) continue;
      Expand(state, distance);
    }
    return best_;
  }

 private:
  // The edge reached, and the last edge at which a turn may have begun.
  using State = std::pair<DirectedEdge, DirectedEdge>;
  using Item = std::pair<double, State>;

  bool IsForward() const { return direction_ == StarDirection::kForward; }
  // One restriction with a value other than zero closes the edge, in this direction only.
  bool IsOpen(DirectedEdge edge) {
    for (const uint32_t weight : restrictions_) {
      if (edges_.GetEdgeValueWhole(edge, weight, {}).value != 0) return false;
    }
    return true;
  }
  double Cost(DirectedEdge edge, Stretch stretch) {
    return edges_.GetEdgeValue(edge, cost_, {}, stretch).value * unit_factor_;
  }
  void Reach(State state, double distance) {
    const auto [found, added] = distances_.try_emplace(state, distance);
    // An equal distance is not queued again, so loops of zero cost come to an end.
    if (!added && distance >= found->second) return;
    found->second = distance;
    queue_.push({distance, state});
  }

  // A turn without a row is one that the topology forbids.
  bool Forbids(const EdgeStep& step) {
    // Turns are ignored altogether unless the route asks for the restriction.
    if (!step.is_turn || !Restricts(route_, "TurnRestriction")) return false;
    if (!step.turn.HasRow()) return true;
    return network_.turns
               ->GetTurnWeightValue(step.turn, network_.turn_restriction.value().index, {})
               .value != 0;
  }
  bool MayTurnBack(MacroJunction& junction) {
    if (route_.uturns == "always") return true;
    return route_.uturns == "dead-ends" &&
           network_.junctions->GetJunctionConnectivity(junction) == JunctionConnectivity::kDeadEnd;
  }

  void Expand(State state, double distance) {
    const auto [reached, exterior] = state;
    const MacroEdgeEnds ends = edges_.GetEdgeEnds(reached);
    // The junction where the search goes on: the head of the edge when forward, its tail when
    // backward.
    MacroJunction junction = IsForward() ? ends.to : ends.from;
    const auto adjacencies = network_.junctions->BuildAdjacenciesAfterEdge(
        junction, {direction_}, {.edge = {0, reached}, .exterior_edge = LevelEdge{0, exterior}});
    for (const CEdgeStack& stack : adjacencies->stacks()) {
      const EdgeStep& step = stack.steps.at(0);
      if (stack.is_back_edge && !MayTurnBack(junction)) continue;
      if (Forbids(step)) continue;
      const DirectedEdge next = step.edge.edge;
      if (!IsOpen(next)) continue;
      for (const auto& [goal, stretch] : goals_) {
        // The route ends partway along this edge, so only the goal's stretch is paid. Below, the
        // edge is also reached as a whole, since another goal may lie beyond it.
        if (next == goal) best_ = std::min(best_, distance + Cost(next, stretch));
      }
      // On an interior edge the turn is still under way and keeps the edge where it began.
      // Otherwise a new turn may begin on the edge just reached.
      const bool interior = step.edge.participation == TurnParticipation::kInterior;
      Reach({next, interior ? exterior : next}, distance + Cost(next, {}));
    }
  }

  RoutedNetwork& network_;
  CEdgeSourceI& edges_;
  // Network and route are held by reference and must outlive the search.
  const Route& route_;
  uint32_t cost_;
  double unit_factor_;
  StarDirection direction_;
  std::vector<uint32_t> restrictions_;
  std::vector<std::pair<DirectedEdge, Stretch>> goals_;
  // Keyed by both edges, because the same edge may be left differently depending on where the turn
  // began.
  std::map<State, double> distances_;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> queue_;
  double best_ = kNoRoute;
};

// The host shows a cost in the unit of its attribute. The level has lengths in miles, and times in
// seconds.
double UnitFactor(const std::filesystem::path& description, const std::string& attribute) {
  const std::string text = kit::ReadFile(description);
  std::smatch found;
  // Looks for the units in the same tag, after the name. The attribute goes into the pattern as it
  // is, so it must not contain regex characters.
  if (!std::regex_search(text, found,
                         std::regex("name=\"" + attribute + "\"[^>]*units=\"(\\w+)\""))) {
    return 1;
  }
  const HostUnit unit = FindHostUnitCode(Wide(found[1])).value();
  const HostUnit stored = attribute == "Length" ? HostUnit::kMiles : HostUnit::kSeconds;
  // Converting 1 gives a plain factor, for example 60 for a level in minutes shown in seconds.
  return ConvertHostUnits(stored, 1, unit).value();
}

bool HasTurnsFile(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.path().extension() == ".tur") return true;
  }
  return false;
}

}  // namespace

uint32_t ExpectSampleRoutes(const SampleRoutes& samples) {
  uint32_t searched = 0;
  for (const auto& sample :
       std::filesystem::directory_iterator(kit::SamplesFolder() / "networks")) {
    SCOPED_TRACE(sample.path());
    const bool turns_file = HasTurnsFile(sample.path());
    RoutedNetwork network(OpenNetwork({kit::WindowsPath(sample.path() / "town.rs"),
                                       kit::WindowsPath(sample.path() / "streets.jvx")},
                                      samples.open),
                          samples);

    const auto expected =
        nlohmann::json::parse(kit::ReadFile(sample.path() / "routes.expected.json"));
    for (const auto& entry : expected["routes"]) {
      const Route route = {entry["from"][0], entry["from"][1],  entry["to"][0], entry["to"][1],
                           entry["cost"],    entry["restrict"], entry["uturns"]};
      // Skips routes that depend on a time, and routes with restricted turns where the turns lie
      // in a file that this caller's turn source does not read.
      if (entry.contains("at") || route.cost == "TrafficTime" || Restricts(route, "TimedClosure") ||
          (turns_file && !samples.reads_turns_files && Restricts(route, "TurnRestriction"))) {
        continue;
      }
      SCOPED_TRACE(entry.dump());
      const double factor = UnitFactor(sample.path() / "town.rs", route.cost);
      // Both directions must arrive at the same total, which checks the backward adjacencies
      // against the same expectation.
      for (const StarDirection direction : {StarDirection::kForward, StarDirection::kBackward}) {
        const double total = RouteSearch(network, route, factor, direction).Run();
        if (entry["total"].is_null()) {
          EXPECT_EQ(total, kNoRoute);
        } else {
          // The tolerance is relative: a total of 200 may differ by 0.002.
          EXPECT_NEAR(total, entry["total"].get<double>(), 1e-5 * entry["total"].get<double>());
        }
      }
      ++searched;
    }
  }
  // Counts only the routes that were searched, so a caller can tell a pass from a run that skipped
  // everything.
  return searched;
}

}  // namespace jvx
