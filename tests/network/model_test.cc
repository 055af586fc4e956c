// The model is what the library is compared with, so its answers are checked by hand here.

#include <gmock/gmock.h>

#include <stdexcept>
#include <string>

#include "kit/network/drawing.h"
#include "kit/network/generator.h"
#include "kit/network/routes.h"
#include "kit/network/turn_rows.h"

namespace kit {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;

// Draws a small map and checks the kit's junctions, routes and turn rows against answers counted
// off the picture. A column or row is 100 units, so AB and BC are 400, BD and EF 200, DE 700, and
// CE, round its corner, 500. Between runs a search, has IsLegal confirm the path and returns
// letters and total as one text.
constexpr char kMap[] = R"(
    A---B-->C--+
        |      |
        D------E-F   )";

// The junctions that the shortest route passes, and its total.
std::string Between(const Network& network, char from, char to, const RouteRules& rules = {}) {
  const auto route =
      FindRouteBetweenJunctions(network, network.Junction(from), network.Junction(to), rules);
  if (!route) return "none";
  EXPECT_TRUE(IsLegal(network, route->path, rules));
  std::string text = {from};
  for (const uint32_t edge : route->path) text += network.Letter(network.Head(edge));
  return text + " " + std::to_string(static_cast<int>(route->total + 0.5));
}

TEST(NetworkModel, ReadsAPicture) {
  const Network network = DrawNetwork(kMap, {.reversed_shapes = {"BC"}});
  EXPECT_THAT(network.Star(network.Junction('B')), ElementsAre(1, 2, 4));
  EXPECT_THAT(network.Points(network.Edge("EC")),
              ElementsAre(Point{1100, 0}, Point{1100, 200}, Point{800, 200}));
  EXPECT_EQ(network.Direction(network.Edge("AB")), 7);
  EXPECT_EQ(network.Direction(network.Edge("BC")), 1);
  EXPECT_THROW(DrawNetwork("A--B--"), std::invalid_argument);
}

TEST(NetworkModel, SearchObeysItsRules) {
  const Network plain = DrawNetwork(kMap, {.restrictions = {{"Private", {"BD"}}}});
  EXPECT_EQ(Between(plain, 'C', 'A'), "CEDBA 1800");
  // Without restrictions BC can be driven backwards: 400 + 400 = 800. The legal way round is 500 +
  // 700 + 200 + 400 = 1800.
  EXPECT_EQ(Between(plain, 'C', 'A', {.restrictions = {}}), "CBA 800");
  EXPECT_EQ(Between(plain, 'C', 'A', {.restrictions = {"OneWay", "Private"}}), "none");
  // Places name streets, not edges: from a quarter along AB to halfway along BD is 300 + 100 =
  // 400.
  EXPECT_DOUBLE_EQ(FindRoute(plain, {0, 0.25}, {2, 0.5}).value().total, 400);

  const Network turns = DrawNetwork(kMap, {.prohibited_turns = {"CED", "ABDE"}});
  // With the turn at E barred, the route turns round at F: 500 + 200 + 200 + 700 = 1600. F is a
  // dead end, so kDeadEnds still allows it.
  EXPECT_EQ(Between(turns, 'C', 'D'), "CEFED 1600");
  EXPECT_EQ(Between(turns, 'C', 'D', {.u_turns = UTurns::kDeadEnds}), "CEFED 1600");
  EXPECT_EQ(Between(turns, 'C', 'D', {.u_turns = UTurns::kNever}), "none");
  EXPECT_FALSE(IsLegal(turns, turns.model().PathOf("ABDE")));
  EXPECT_TRUE(IsLegal(turns, turns.model().PathOf("BDE")));

  const Network costs = DrawNetwork(kMap, {.costed_turns = {{"ABD", 15}}});
  // The 600 units take 60, and the turn adds 15.
  EXPECT_EQ(Between(costs, 'A', 'D', {.cost = "Time"}), "ABD 75");
}

TEST(NetworkModel, WorksOutUpperLevelsAndTheirTurnRows) {
  const Network network =
      DrawNetwork(kMap, {.prohibited_turns = {"ABD"}, .upper_levels = {{"ABC", "CE"}, {"ABCE"}}});
  EXPECT_EQ(network.Junction('A', 1), 2u);
  EXPECT_EQ(network.Edge("AC", 1), 1u);
  EXPECT_FALSE(network.IsOpen(network.Edge("EA", 2), 2));
  // CA is made of CB and BA, both 400 long, so each covers 50 percent.
  EXPECT_THAT(network.LowerParts(network.Edge("CA", 1), 1),
              ElementsAre(FieldsAre(3, 0, 50), FieldsAre(1, 50, 100)));

  const TurnRows rows(network);
  const TurnRow& row = rows.levels()[1].rows[rows.Row(0, 1).value()];
  // The turn's last edge comes first. BD has no edge on level 1, hence kNoEdge; AB is the first
  // half of AC, edge 1.
  EXPECT_THAT(row.entries, ElementsAre(FieldsAre(kNoEdge, 0, 100), FieldsAre(1, 0, 50)));
  EXPECT_EQ(row.link, rows.Row(0, 0));
}

TEST(NetworkModel, GeneratesConsistentTowns) {
  for (uint32_t seed = 0; seed < 20; ++seed) {
    const Network network = GenerateNetwork(
        {.seed = seed, .levels = 3, .oddities = 10, .turns = 40, .longest_turn = 4});
    EXPECT_EQ(network.JunctionCount(2), 4u);
    EXPECT_GE(network.model().turns.size(), 10u);
  }
}

}  // namespace
}  // namespace kit
