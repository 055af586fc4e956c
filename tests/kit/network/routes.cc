/*
 * Finds cheapest routes with Dijkstra's algorithm, in which a state is a directed edge together
 * with the edge where a possible turn began. Rules decides which edges and turns are allowed and
 * what they cost; Search keeps a queue of labels and follows them back once a goal comes out of
 * it. The two Find functions differ just in the places where they let the search start and end.
 * IsLegal steps through a given path with the same Rules, so both agree on what is allowed.
 */
#include "kit/network/routes.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <queue>
#include <unordered_set>

namespace kit {
namespace {

// Marks a state without a turn under way as well as a label without a predecessor.
constexpr uint32_t kNone = UINT32_MAX;

// Having come along `edge`, and before it along nothing but middles of turns since `turn_start`.
struct State {
  uint32_t edge;
  uint32_t turn_start;
};

// A place on a directed edge, from 0 to 1.
struct Place {
  uint32_t edge;
  double fraction;
};
using Places = std::vector<Place>;

class Rules {
 public:
  Rules(const Network& network, const RouteRules& rules) : network_(network), rules_(rules) {
    // The name is taken out because Allows looks up the remaining ones as edge attributes, and
    // Network::Value throws for an unknown one.
    obeys_turns_ = std::erase(rules_.restrictions, "TurnRestriction") > 0;
    for (const Turn& turn : network.model().turns) {
      // A turn of two edges has its first edge in the key twice, as A, A, B. Of turns with equal
      // keys the first one stays. The pointers lead into the network's model, which must outlive
      // the rules.
      turns_.insert({{turn.path.front(), turn.path.end()[-2], turn.path.back()}, &turn});
    }
  }

  bool Allows(uint32_t edge) const {
    return std::none_of(rules_.restrictions.begin(), rules_.restrictions.end(),
                        [&](const std::string& name) { return network_.Value(name, edge) != 0; });
  }

  double Cost(uint32_t edge) const { return network_.Value(rules_.cost, edge); }

  // Empty when `next` cannot follow.
  std::optional<double> TurnCost(State state, uint32_t next) const {
    if (!Allows(next) || (next == (state.edge ^ 1) && !AllowsUTurn(state.edge))) return {};
    // A turn_start of kNone matches no turn, so such a step is free.
    const auto turn = turns_.find({state.turn_start, state.edge, next});
    if (turn == turns_.end()) return 0;
    // If turn restrictions are not obeyed, a prohibited turn still costs its seconds.
    if (turn->second->prohibited && obeys_turns_) return {};
    return rules_.cost == "Time" ? turn->second->seconds : 0;
  }

  // An end of a turn starts afresh, a middle hands on the start it was given, and other edges
  // forget it. For the turn A, M, B the states are A with start A, then M with start A, and the
  // step to B looks up A, M, B.
  State Enter(uint32_t edge, uint32_t turn_start = kNone) const {
    const TurnRole role = network_.Role(edge);
    return {edge, role == TurnRole::kEnd ? edge : role == TurnRole::kMiddle ? turn_start : kNone};
  }

 private:
  bool AllowsUTurn(uint32_t edge) const {
    // The star includes the way back, so 1 is a dead end and 2 a mere bend between two streets.
    const size_t ends = network_.Star(network_.Head(edge)).size();
    return rules_.u_turns == UTurns::kAlways ||
           (rules_.u_turns == UTurns::kDeadEnds && ends == 1) ||
           (rules_.u_turns == UTurns::kDeadEndsAndIntersections && ends != 2);
  }

  const Network& network_;
  RouteRules rules_;
  bool obeys_turns_;
  std::map<std::array<uint32_t, 3>, const Turn*> turns_;
};

// Serves a single call of From, as the labels and the queue are not cleared.
class Search {
 public:
  Search(const Network& network, const RouteRules& rules, Places goals)
      : network_(network), rules_(network, rules), goals_(std::move(goals)) {}

  std::optional<Route> From(const Places& starts) {
    for (const Place& start : starts) {
      // The first edge has no turn before it, so it is checked here and not by TurnCost.
      if (rules_.Allows(start.edge)) Travel(rules_.Enter(start.edge), start.fraction, 0, kNone);
    }
    std::unordered_set<uint64_t> settled;
    while (!queue_.empty()) {
      const auto [cost, index] = queue_.top();
      queue_.pop();
      // A copy, since Travel appends to labels_ and may move its contents while `state` is still
      // in use.
      const auto [state, previous, arrived] = labels_[index];
      // Judged when taken from the queue, not when added: with costs that are not negative,
      // nothing cheaper can follow.
      if (arrived) return Route{cost, PathTo(index)};
      // The edge fills the upper 32 bits and the turn start the lower. The same edge with another
      // start is a separate state, because different turns may be barred from it.
      if (!settled.insert(uint64_t{state.edge} << 32 | state.turn_start).second) continue;
      for (const uint32_t next : network_.Star(network_.Head(state.edge))) {
        const std::optional<double> turn = rules_.TurnCost(state, next);
        if (turn) Travel(rules_.Enter(next, state.turn_start), 0, cost + *turn, index);
      }
    }
    return {};
  }

 private:
  struct Label {
    State state;
    uint32_t previous;
    bool arrived;  // it ends at a goal, and not at the edge's end
  };
  using Entry = std::pair<double, uint32_t>;

  // Adds one label for each goal ahead on the edge and one for the edge's end, so that the search
  // can also drive past a goal.
  void Travel(State state, double from, double cost, uint32_t previous) {
    const double whole = rules_.Cost(state.edge);
    const auto reach = [&](double to, bool arrived) {
      // The label's index is the size before it is appended. Going from 0.25 to 0.75 of an edge
      // that costs 100 adds 50.
      queue_.emplace(cost + (to - from) * whole, labels_.size());
      labels_.push_back({state, previous, arrived});
    };
    for (const Place& goal : goals_) {
      // A goal behind the start is not reached on this pass; the route has to come round to it
      // again.
      if (goal.edge == state.edge && goal.fraction >= from) reach(goal.fraction, true);
    }
    reach(1, false);
  }

  Path PathTo(uint32_t label) const {
    Path path;
    for (; label != kNone; label = labels_[label].previous)
      path.push_back(labels_[label].state.edge);
    std::reverse(path.begin(), path.end());
    return path;
  }

  const Network& network_;
  Rules rules_;
  Places goals_;
  std::vector<Label> labels_;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue_;
};

Places PlacesOf(const Network& network, Stop stop) {
  // A stop at 0.3 along the shape is at 0.7 on the reverse edge.
  const uint32_t along = network.model().EdgeAlong(stop.street);
  return {{along, stop.position}, {along ^ 1, 1 - stop.position}};
}

}  // namespace

std::optional<Route> FindRoute(const Network& network, Stop from, Stop to,
                               const RouteRules& rules) {
  return Search(network, rules, PlacesOf(network, to)).From(PlacesOf(network, from));
}

std::optional<Route> FindRouteBetweenJunctions(const Network& network, uint32_t from, uint32_t to,
                                               const RouteRules& rules) {
  if (from == to) return Route{};
  Places starts, goals;
  for (const uint32_t edge : network.Star(from)) starts.push_back({edge, 0});
  // The edges that arrive at a junction are the reverses of those that leave it, and the goal is
  // at their very end.
  for (const uint32_t edge : network.Star(to)) goals.push_back({edge ^ 1, 1});
  return Search(network, rules, goals).From(starts);
}

bool IsLegal(const Network& network, const Path& path, const RouteRules& route_rules) {
  if (path.empty()) return true;
  const Rules rules(network, route_rules);
  State state = rules.Enter(path.front());
  for (size_t i = 1; i < path.size(); ++i) {
    if (network.Head(state.edge) != network.Tail(path[i])) return false;
    if (!rules.TurnCost(state, path[i])) return false;
    state = rules.Enter(path[i], state.turn_start);
  }
  // TurnCost has checked the edges after the first, so that one is left.
  return rules.Allows(path.front());
}

}  // namespace kit
