// What a search costs once the blocks that it reads are cached: stars with stored turns of two and
// more edges allocate nothing, on every level.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "kit/allocation_count.h"
#include "kit/network/generator.h"
#include "network/open_network.h"
#include "network/services/junction_source.h"
#include "network/services/level_mapper.h"
#include "turns/turn_source.h"
#include "turns/turns_database.h"

namespace jvx {
namespace {

struct StarCase {
  uint32_t levels = 1;
  uint32_t grid = 10;
  uint32_t star_level = 0;
  uint32_t turns = 0;  // besides those that AddUpperTurns adds
};

class StarAllocation : public testing::TestWithParam<StarCase> {};

// The level's edges that a path of level 0 runs along, each once; empty when a street of the path
// has none there.
std::optional<kit::Path> PathOnLevel(const kit::Network& model, const kit::Path& path,
                                     uint32_t level) {
  kit::Path upper;
  for (const uint32_t street : path) {
    const std::optional<kit::EdgePart> part = model.PartOnLevel(street, level);
    if (!part) return std::nullopt;
    if (upper.empty() || upper.back() != part->edge) upper.push_back(part->edge);
  }
  return upper;
}

// Adds turns of three and of four edges of a level, on streets that no other turn uses: the last
// street of an edge, the whole of one or two edges, and the first street of the next.
void AddUpperTurns(kit::NetworkModel& model, uint32_t level) {
  const kit::Network network(model);
  std::set<uint32_t> used;  // streets
  for (const kit::Turn& turn : model.turns) {
    for (const uint32_t street : turn.path) used.insert(street / 2);
  }
  // An edge that leaves the far end of `edge`, other than its way back.
  const auto next = [&](uint32_t edge) -> std::optional<uint32_t> {
    for (const uint32_t leaving : network.Star(network.Head(edge, level), level)) {
      if (leaving != (edge ^ 1)) return leaving;
    }
    return std::nullopt;
  };
  for (uint32_t middle = 0; middle < 2 * network.EdgeCount(level); ++middle) {
    std::optional<uint32_t> before = next(middle ^ 1);
    if (!before) continue;
    std::vector<uint32_t> upper = {*before ^ 1, middle};
    for (uint32_t more = middle % 2; more < 2; ++more) {
      const std::optional<uint32_t> after = next(upper.back());
      if (!after) break;
      upper.push_back(*after);
    }
    if (upper.size() < 3) continue;
    kit::Path path = {network.Streets(upper.front(), level).back()};
    for (size_t i = 1; i + 1 < upper.size(); ++i) {
      const kit::Path streets = network.Streets(upper[i], level);
      path.insert(path.end(), streets.begin(), streets.end());
    }
    path.push_back(network.Streets(upper.back(), level).front());
    std::set<uint32_t> streets;
    for (const uint32_t street : path) streets.insert(street / 2);
    if (streets.size() < path.size() ||
        std::any_of(streets.begin(), streets.end(), [&](uint32_t s) { return used.count(s); })) {
      continue;
    }
    used.insert(streets.begin(), streets.end());
    model.turns.push_back({path});
  }
}

TEST_P(StarAllocation, NothingOnceTheBlocksAreCached) {
  const StarCase& star = GetParam();
  const uint32_t level = star.star_level;
  kit::NetworkModel town = kit::GenerateNetwork({.seed = 7,
                                                 .columns = star.grid,
                                                 .rows = star.grid,
                                                 .levels = star.levels,
                                                 .turns = star.turns,
                                                 .longest_turn = 5});
  if (level > 0) AddUpperTurns(town, level);
  const WrittenNetwork files(std::move(town));
  const kit::Network& model = files.model;
  const auto mapper = MakeCounted<CLevelMapper>(files.Open({.extensions = WithTurns({})}));
  const auto junctions = CreateJunctionLevel(mapper, OpenTurnSource(mapper), true);
  const CJvxMacroJunctionService& macro = mapper->junction_service().junctions();

  std::vector<kit::Path> long_turns;  // on the star's level
  for (const kit::Turn& turn : model.model().turns) {
    std::optional<kit::Path> path = PathOnLevel(model, turn.path, level);
    if (path && path->size() >= 3) long_turns.push_back(std::move(*path));
  }

  uint64_t turn_steps = 0;
  uint64_t single_edge_turns = 0;
  // From 1, `hierarchy` lets the star climb, and so the turns on the levels above meet the arrival
  // from below; with every level, the star is asked on level 0 after an arrival from above.
  const auto ask = [&](uint32_t junction, StarDirection direction, DirectedEdge arrival,
                       DirectedEdge exterior, int32_t hierarchy) {
    MacroJunction at = macro.MakeMacroJunction(level, junction);
    const auto found = junctions->BuildAdjacenciesAfterEdge(
        at, {direction, hierarchy},
        {.edge = {level, arrival}, .exterior_edge = LevelEdge{level, exterior}});
    for (const CEdgeStack& stack : found->stacks()) {
      for (const EdgeStep& step : stack.steps) turn_steps += step.is_turn;
      single_edge_turns += stack.single_edge_turns.size();
    }
  };
  const auto levels = static_cast<int32_t>(star.levels);
  const std::vector<int32_t> hierarchies = {0, levels - static_cast<int32_t>(level), levels};
  const auto walk = [&] {
    for (const int32_t hierarchy : hierarchies) {
      for (uint32_t junction = 0; junction < model.JunctionCount(level); ++junction) {
        for (const uint32_t leaving : model.Star(junction, level)) {
          ask(junction, StarDirection::kForward, leaving ^ 1, leaving ^ 1, hierarchy);
          ask(junction, StarDirection::kBackward, leaving, leaving, hierarchy);
        }
      }
      // Longer turns are met after their middle edges.
      for (const kit::Path& path : long_turns) {
        const size_t n = path.size();
        ask(model.Head(path[n - 2], level), StarDirection::kForward, path[n - 2], path[0],
            hierarchy);
        ask(model.Tail(path[1], level), StarDirection::kBackward, path[1], path[n - 1], hierarchy);
      }
    }
    // From the junction up through the levels, without an arrival.
    for (uint32_t junction = 0; junction < model.JunctionCount(level); ++junction) {
      for (const StarDirection direction : {StarDirection::kForward, StarDirection::kBackward}) {
        MacroJunction at = macro.MakeMacroJunction(level, junction);
        const auto found = junctions->BuildAdjacencies(at, {direction, levels});
        for (const CEdgeStack& stack : found->stacks()) {
          single_edge_turns += stack.single_edge_turns.size();
        }
      }
    }
  };
  walk();
  const uint64_t found = turn_steps;
  const uint64_t found_single = single_edge_turns;
  const uint64_t before = kit::AllocationCount();
  walk();
  if (kit::kCountsAllocations) {
    EXPECT_EQ(kit::AllocationCount() - before, 0u);
  }
  EXPECT_EQ(turn_steps, 2 * found);
  EXPECT_EQ(single_edge_turns, 2 * found_single);
  EXPECT_GE(found, 8u);
  if (level > 0) {
    EXPECT_GT(found_single, 0u);
    EXPECT_FALSE(long_turns.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, StarAllocation,
    testing::Values(StarCase{.levels = 2, .star_level = 0, .turns = 300},
                    StarCase{.levels = 2, .star_level = 1, .turns = 40},
                    StarCase{.levels = 3, .grid = 19, .star_level = 1, .turns = 80},
                    StarCase{.levels = 3, .grid = 19, .star_level = 2, .turns = 60}));

}  // namespace
}  // namespace jvx
