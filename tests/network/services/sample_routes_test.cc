// The routes that the other writer worked out for its networks, searched through the junction and
// edge sources of level 0.

#include <gmock/gmock.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <queue>
#include <regex>
#include <string>
#include <vector>

#include "kit/profile.h"
#include "kit/samples.h"
#include "kit/temp_folder.h"
#include "network/open_network.h"
#include "network/services/sources.h"
#include "values/units.h"

namespace jvx {
namespace {

constexpr double kNoRoute = std::numeric_limits<double>::infinity();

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

// A search from edge to edge, so that it knows by which edge it reached a junction. A backward
// search starts at the destination, and reaches the junctions at which its edges begin.
class RouteSearch {
 public:
  RouteSearch(Sources& sources, const Route& route, double unit_factor, StarDirection direction)
      : sources_(sources),
        edges_(*sources.edges[0]),
        route_(route),
        cost_(edges_.FindWeight(std::u16string(route.cost.begin(), route.cost.end())).value()),
        unit_factor_(unit_factor),
        direction_(direction) {
    for (const char* name : {"OneWay", "Private"}) {
      if (!Restricts(route, name)) continue;
      restrictions_.push_back(edges_.FindWeight(std::u16string(name, name + strlen(name))).value());
    }
  }

  double Run() {
    const auto along = [&](uint32_t street) {
      return edges_.GetDirectedEdgeOfRecord(street, true).edge;
    };
    // The two ways out of the start, and the two ways into the destination, as stretches of the
    // directed edges.
    const DirectedEdge start = along(route_.from_street);
    const DirectedEdge end = along(route_.to_street);
    std::vector<std::pair<DirectedEdge, Stretch>> first = {
        {start, {route_.from_position * kEdgeEnd, kEdgeEnd}},
        {start ^ 1, {(1 - route_.from_position) * kEdgeEnd, kEdgeEnd}}};
    std::vector<std::pair<DirectedEdge, Stretch>> last = {
        {end, {kEdgeStart, route_.to_position * kEdgeEnd}},
        {end ^ 1, {kEdgeStart, (1 - route_.to_position) * kEdgeEnd}}};
    if (!IsForward()) std::swap(first, last);
    for (const auto& [edge, stretch] : first) {
      if (IsOpen(edge)) Reach(edge, Cost(edge, stretch));
    }
    goals_ = last;

    while (!queue_.empty()) {
      const auto [distance, reached] = queue_.top();
      queue_.pop();
      if (distance >= best_) break;
      if (distance > distances_[reached]) continue;
      Expand(reached, distance);
    }
    return best_;
  }

 private:
  using Item = std::pair<double, DirectedEdge>;

  bool IsForward() const { return direction_ == StarDirection::kForward; }
  bool IsOpen(DirectedEdge edge) {
    for (const uint32_t weight : restrictions_) {
      if (edges_.GetEdgeValueWhole(edge, weight, {}).value != 0) return false;
    }
    return true;
  }
  double Cost(DirectedEdge edge, Stretch stretch) {
    return edges_.GetEdgeValue(edge, cost_, {}, stretch).value * unit_factor_;
  }
  void Reach(DirectedEdge edge, double distance) {
    if (distances_.size() <= edge) distances_.resize(edge + 1, kNoRoute);
    if (distance >= distances_[edge]) return;
    distances_[edge] = distance;
    queue_.push({distance, edge});
  }
  void Expand(DirectedEdge reached, double distance) {
    const MacroEdgeEnds ends = edges_.GetEdgeEnds(reached);
    MacroJunction junction = IsForward() ? ends.to : ends.from;
    const LevelEdge edge = {0, reached};
    const auto adjacencies = sources_.junctions->BuildAdjacenciesAfterEdge(
        junction, {direction_}, {.edge = edge, .exterior_edge = edge});
    for (const CEdgeStack& stack : adjacencies->stacks()) {
      const EdgeStep& step = stack.steps.at(0);
      if (stack.is_back_edge && !MayTurnBack(junction)) continue;
      if (step.is_turn && Restricts(route_, "TurnRestriction")) continue;
      const DirectedEdge next = step.edge.edge;
      if (!IsOpen(next)) continue;
      for (const auto& [goal, stretch] : goals_) {
        if (next == goal) best_ = std::min(best_, distance + Cost(next, stretch));
      }
      Reach(next, distance + Cost(next, {}));
    }
  }

  bool MayTurnBack(MacroJunction& junction) {
    if (route_.uturns == "always") return true;
    return route_.uturns == "dead-ends" &&
           sources_.junctions->GetJunctionConnectivity(junction) == JunctionConnectivity::kDeadEnd;
  }

  Sources& sources_;
  CEdgeSourceI& edges_;
  const Route& route_;
  uint32_t cost_;
  double unit_factor_;
  StarDirection direction_;
  std::vector<uint32_t> restrictions_;
  std::vector<std::pair<DirectedEdge, Stretch>> goals_;
  std::vector<double> distances_;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> queue_;
  double best_ = kNoRoute;
};

// The host shows a cost in the unit of its attribute. The level has lengths in miles, and times in
// seconds.
double UnitFactor(const std::filesystem::path& description, const std::string& attribute) {
  const std::string text = kit::ReadFile(description);
  std::smatch found;
  if (!std::regex_search(text, found,
                         std::regex("name=\"" + attribute + "\"[^>]*units=\"(\\w+)\""))) {
    return 1;
  }
  const std::string units = found[1];
  const HostUnit unit = FindHostUnitCode(std::u16string(units.begin(), units.end())).value();
  const HostUnit stored = attribute == "Length" ? HostUnit::kMiles : HostUnit::kSeconds;
  return ConvertHostUnits(stored, 1, unit).value();
}

bool HasTurnsFile(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.path().extension() == ".tur") return true;
  }
  return false;
}

TEST(SampleNetworks, HaveTheirRoutes) {
  uint32_t searched = 0;
  for (const auto& sample :
       std::filesystem::directory_iterator(kit::SamplesFolder() / "networks")) {
    SCOPED_TRACE(sample.path());
    // Turns that a turns file holds need the turn source of the turns layer.
    const bool turns_file = HasTurnsFile(sample.path());
    Sources sources(OpenNetwork({kit::WindowsPath(sample.path() / "town.rs"),
                                 kit::WindowsPath(sample.path() / "streets.jvx")}),
                    TurnSourceState::kLegacy);

    const auto expected =
        nlohmann::json::parse(kit::ReadFile(sample.path() / "routes.expected.json"));
    for (const auto& entry : expected["routes"]) {
      Route route = {entry["from"][0], entry["from"][1],  entry["to"][0], entry["to"][1],
                     entry["cost"],    entry["restrict"], entry["uturns"]};
      if (entry.contains("at") || route.cost == "TrafficTime" || Restricts(route, "TimedClosure") ||
          (turns_file && Restricts(route, "TurnRestriction"))) {
        continue;
      }
      SCOPED_TRACE(entry.dump());
      const double factor = UnitFactor(sample.path() / "town.rs", route.cost);
      for (const StarDirection direction : {StarDirection::kForward, StarDirection::kBackward}) {
        const double total = RouteSearch(sources, route, factor, direction).Run();
        if (entry["total"].is_null()) {
          EXPECT_EQ(total, kNoRoute);
        } else {
          EXPECT_NEAR(total, entry["total"].get<double>(), 1e-5 * entry["total"].get<double>());
        }
      }
      ++searched;
    }
  }
  EXPECT_GE(searched, 200u);
}

}  // namespace
}  // namespace jvx
