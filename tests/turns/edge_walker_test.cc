#include "turns/edge_walker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "base/error_matchers.h"
#include "kit/network/drawing.h"
#include "network/open_network.h"
#include "turns/turn_service.h"
#include "turns/turns_fixture.h"

namespace jvx {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// A---B---C---D, with the upper edges AC and CD; the turn ABCD makes BC the middle of a turn.
const kit::Network& Line() {
  static const kit::Network line(kit::DrawNetwork(
      "A---B---C---D", {.prohibited_turns = {"ABCD"}, .upper_levels = {{"ABC", "CD"}}}));
  return line;
}

// The turn ABCD in travel order, with the parts of AC that its two pieces cover on level 1; and its
// twin.
kit::TurnsFile LineTurns(kit::TurnRow::Entry first = {0, 0, 50},
                         kit::TurnRow::Entry second = {0, 50, 100}) {
  const kit::Network& line = Line();
  const uint32_t ab = line.Edge("AB"), bc = line.Edge("BC"), cd = line.Edge("CD");
  const uint32_t ac = line.Edge("AC", 1), upper_cd = line.Edge("CD", 1);
  first.edge = second.edge = ac;
  return {.levels = {{.rows = {{false, {ab, bc, cd}}, {true, {cd, bc, ab}}}},
                     {.rows = {{false, {first, second, {upper_cd}}, 0},
                               {true, {{upper_cd}, second, first}, 1}}}}};
}

// The network of Line() with the rows of `turns`.
struct LineNetwork {
  explicit LineNetwork(const kit::TurnsFile& turns = LineTurns())
      : stored(turns), files(Line().model()) {
    network = files.Open({.extensions = {.open_turns = [this](std::u16string_view path) {
                            return path.find(u"2.tur") == path.npos
                                       ? nullptr
                                       : OpenTurnsDatabase(stored.path());
                          }}});
  }

  std::vector<LevelEdge> Walk(uint32_t to, uint32_t via, uint32_t from, uint32_t row = 0,
                              uint32_t level = 1) {
    TurnEdgeWalker walker = TurnEdgeWalker::InitFromRow(*network, level, row);
    CEdgeCursor edges;
    walker.WalkToSink(to, via, from, edges);
    std::vector<LevelEdge> walked;
    for (const LevelEdgePart& edge : edges) walked.push_back({edge.level, edge.part.edge});
    return walked;
  }

  TurnsFixture stored;
  WrittenNetwork files;
  Counted<CStreetsNetDataSourceI> network;
};

TEST(TurnEdgeWalker, ReadsATurnWithEachEdgeOnItsLevel) {
  LineNetwork line;
  const kit::Network& model = Line();
  const LevelEdge ab = {0, model.Edge("AB")}, bc = {0, model.Edge("BC")},
                  cd = {0, model.Edge("CD")};
  const LevelEdge ac = {1, model.Edge("AC", 1)}, upper_cd = {1, model.Edge("CD", 1)};
  EXPECT_THAT(line.Walk(1, 1, 1), ElementsAre(ac, upper_cd));
  EXPECT_THAT(line.Walk(0, 0, 1), ElementsAre(ac, cd));
  EXPECT_THAT(line.Walk(1, 0, 0), ElementsAre(ab, bc, upper_cd));
  EXPECT_THAT(line.Walk(0, 0, 0), ElementsAre(ab, bc, cd));
  EXPECT_THAT(line.Walk(1, 1, 0), IsEmpty());  // AC cannot be entered at B
  EXPECT_THAT(line.Walk(1, 0, 1), IsEmpty());  // the last edge must be taken on its level

  CTurnService service(line.network);
  CTurnColl records;
  service.CollectTurnRecords(1, 0, records);
  EXPECT_THAT(records, ElementsAre(TurnRecord{1, 1, 1, 1, 0}, TurnRecord{1, 0, 0, 1, 0},
                                   TurnRecord{0, 0, 1, 1, 0}));
  service.CollectTurnRecords(0, 0, records);
  EXPECT_THAT(records, ElementsAre(TurnRecord{0, 0, 0, 0, 0}));
  EXPECT_EQ(service.GetLowerRow(1, 1), 1u);
  EXPECT_EQ(service.GetUpperRow(1, 0), std::nullopt);
}

TEST(TurnEdgeWalker, JoinsThePiecesOfAnEdgeOnlyInTheirOrder) {
  struct Case {
    kit::TurnRow::Entry first, second;
    bool whole;
  };
  for (const Case& test : {Case{{0, 0, 50}, {0, 60, 100}, true},   // a gap ahead is closed
                           Case{{0, 0, 50}, {0, 40, 100}, false},  // an overlap is not
                           Case{{0, 30, 50}, {0, 50, 100}, true},  // the outer end may lie inside
                           Case{{0, 30, 50}, {0, 50, 90}, false}}) {
    LineNetwork line(LineTurns(test.first, test.second));
    EXPECT_EQ(line.Walk(1, 1, 1).size(), test.whole ? 2u : 0u)
        << test.first.start << "-" << test.first.end << " " << test.second.start << "-"
        << test.second.end;
  }
}

TEST(TurnEdgeWalker, NeedsTwoEdgesThatStartAtAStreet) {
  kit::TurnsFile one = LineTurns();
  one.levels[0].rows[0].entries.pop_back();
  one.levels[0].rows[0].entries.pop_back();
  LineNetwork short_line(one);
  EXPECT_THAT(short_line.Walk(0, 0, 0, 0, 0), IsEmpty());
  EXPECT_EQ(short_line.Walk(0, 0, 0, 1, 0).size(), 3u);
  // The rows of a turn on all levels have its entries; one that has fewer is damaged.
  EXPECT_THAT([&] { short_line.Walk(0, 0, 0); }, FailsWith(ErrorCode::kCheckFailed));
  kit::TurnsFile gap = LineTurns();
  gap.levels[1].rows[0].entries[0].edge = kit::kNoEdge;
  EXPECT_THAT(LineNetwork(gap).Walk(1, 1, 1), IsEmpty());
  EXPECT_THAT([&] { LineNetwork().Walk(0, 0, 0, 2); }, FailsWith(ErrorCode::kCheckFailed));
}

}  // namespace
}  // namespace jvx
