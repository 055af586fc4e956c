// The turn source at work under the junction level, as a search meets turns.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <utility>

#include "kit/network/generator.h"
#include "network/open_network.h"
#include "network/services/junction_source.h"
#include "network/services/level_mapper.h"
#include "turns/turn_source.h"
#include "turns/turns_database.h"

namespace jvx {
namespace {

// Asks the star of each junction after each possible arrival and compares every step with the
// model's turns, so a missed turn and an invented one both fail.
TEST(TurnSearch, FindsEveryTurnOfTwoEdgesInBothDirections) {
  for (const uint32_t levels : {1u, 2u}) {
    SCOPED_TRACE(levels);
    const WrittenNetwork files(kit::GenerateNetwork({.seed = 11, .levels = levels, .turns = 40}),
                               {.block_size = 4});
    const kit::Network& model = files.model;
    const auto mapper = MakeCounted<CLevelMapper>(files.Open({.extensions = WithTurns({})}));
    const auto junctions = CreateJunctionLevel(mapper, OpenTurnSource(mapper), true);

    // Pairs of entry and exit edge in the direction of travel. Longer turns stay out, so a step
    // that is marked because of one would fail the comparison.
    std::set<std::pair<DirectedEdge, DirectedEdge>> turns;
    for (const kit::Turn& turn : model.model().turns) {
      if (turn.path.size() == 2) turns.insert({turn.path[0], turn.path[1]});
    }
    ASSERT_GT(turns.size(), 10u);

    for (uint32_t junction = 0; junction < model.JunctionCount(); ++junction) {
      for (const uint32_t leaving : model.Star(junction)) {
        for (const StarDirection direction : {StarDirection::kForward, StarDirection::kBackward}) {
          const bool forward = direction == StarDirection::kForward;
          // The star lists edges that leave the junction. A forward search arrives on the reverse
          // of one, which flipping the lowest bit gives; a backward search has come against the
          // travel direction, so its arrival is the leaving edge itself.
          const DirectedEdge arrival = forward ? leaving ^ 1 : leaving;
          MacroJunction at = {.junction = junction, .level = 0};
          const auto found = junctions->BuildAdjacenciesAfterEdge(
              at, {direction}, {.edge = {0, arrival}, .exterior_edge = LevelEdge{0, arrival}});
          for (const CEdgeStack& stack : found->stacks()) {
            const EdgeStep& step = stack.steps.at(0);
            // A backward step precedes the arrival in travel order, so the pair is swapped before
            // it is looked up.
            const auto path =
                forward ? std::pair(arrival, step.edge.edge) : std::pair(step.edge.edge, arrival);
            const bool is_turn = turns.count(path) > 0;
            ASSERT_EQ(step.is_turn, is_turn) << path.first << " " << path.second;
            EXPECT_EQ(step.turn.HasRow(), is_turn);
          }
        }
      }
    }
  }
}

// A turn of three edges is met when the search arrives on its middle edge from its first.
TEST(TurnSearch, FindsTurnsOfThreeEdgesAfterTheirMiddle) {
  const WrittenNetwork files(
      kit::GenerateNetwork({.seed = 3, .levels = 2, .turns = 40, .longest_turn = 3}),
      {.block_size = 4});
  const kit::Network& model = files.model;
  const auto mapper = MakeCounted<CLevelMapper>(files.Open({.extensions = WithTurns({})}));
  const auto junctions = CreateJunctionLevel(mapper, OpenTurnSource(mapper), true);

  // By the search's last exterior edge, its arrival edge and the edge that it takes next, in the
  // direction of travel.
  std::set<std::tuple<DirectedEdge, DirectedEdge, DirectedEdge>> forward_turns, backward_turns;
  // For a turn a b c the keys are (a, b, c) forward and (c, b, a) backward. A turn b c of two
  // edges becomes (b, b, c), so a star asked with exterior edge a and arrival b expects that turn
  // to be unmarked.
  for (const kit::Turn& turn : model.model().turns) {
    const kit::Path& path = turn.path;
    const size_t n = path.size();
    forward_turns.insert({path[0], path[n - 2], path[n - 1]});
    backward_turns.insert({path[n - 1], path[1], path[0]});
  }
  int three = 0;
  for (const kit::Turn& turn : model.model().turns) {
    if (turn.path.size() != 3) continue;
    ++three;
    for (const StarDirection direction : {StarDirection::kForward, StarDirection::kBackward}) {
      const bool forward = direction == StarDirection::kForward;
      const DirectedEdge exterior = forward ? turn.path[0] : turn.path[2];
      const DirectedEdge arrival = turn.path[1];
      // The arrival is the middle edge in travel direction for both searches. The forward one
      // stands at its head and looks for the exit, the backward one at its tail and looks for the
      // entry.
      MacroJunction at = {.junction = forward ? model.Head(arrival) : model.Tail(arrival),
                          .level = 0};
      const auto found = junctions->BuildAdjacenciesAfterEdge(
          at, {direction}, {.edge = {0, arrival}, .exterior_edge = LevelEdge{0, exterior}});
      for (const CEdgeStack& stack : found->stacks()) {
        const EdgeStep& step = stack.steps.at(0);
        const DirectedEdge next = step.edge.edge;
        const auto& turns = forward ? forward_turns : backward_turns;
        // Another turn may share the exterior and middle edges, so each step is looked up among
        // all turns, not compared with the current one.
        const bool is_turn = turns.count({exterior, arrival, next}) > 0;
        EXPECT_EQ(step.is_turn, is_turn)
            << forward << " " << exterior << " " << arrival << " " << next;
      }
    }
  }
  // Guards against a generated network with hardly any turns of three edges, over which the loop
  // would prove little.
  EXPECT_GT(three, 3);
}

}  // namespace
}  // namespace jvx
