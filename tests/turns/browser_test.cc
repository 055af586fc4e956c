/*
 * Checks browsers that follow complex turns edge by edge over a range of candidate rows. A browser
 * is made from a file, a level, a first row and a row count, and starts out standing on the first
 * edge unless it is made rewound. Step then moves to a candidate that agrees with the edges so far
 * and tells whether the turn goes on, is complete or does not fit. Several tests share the rows of
 * Candidates() and name them by number, so inserting or reordering rows there changes what they
 * expect. The last tests compare simple browsers with full ones and follow who holds the row
 * objects.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "base/error_matchers.h"
#include "turns/turns_fixture.h"

namespace jvx {
namespace {

using enum BrowserStep;
using testing::ElementsAre;

// Steps change the browser, so the answers depend on the order of the edges. The walk does not
// stop at kNoMatch.
std::vector<BrowserStep> Walk(CCTBrowserI& browser, const std::vector<DirectedEdge>& edges) {
  std::vector<BrowserStep> steps;
  for (const DirectedEdge edge : edges) steps.push_back(browser.Step(edge));
  return steps;
}

// Level 0: candidates that share their start; level 1: rows over parts of edges.
kit::TurnsFile Candidates() {
  // Rows count from 0 in both levels. Rows 1 to 3 of level 0 share the edges 1 and 2 and part
  // after them. The number that closes a row of level 1 is the level 0 row that Down leads to.
  return {.levels = {{.rows = {{true, {1, 1, 1, 2, 3}},
                               {true, {1, 2, 4}},
                               {true, {1, 2, 4, 5}},
                               {true, {1, 2, 6, 5}},
                               {false, {}},
                               {true, {7, 8}},
                               {true, {9, 7}}}},
                     {.rows = {{true, {{3, 0, 100}, {5, 0.00005, 100}, {6, 0, 100}}, 1},
                               {true, {{3, 0, 100}, {5, 0.5, 60}, {5, 70, 100}}, 2},
                               {false, {{9, 0, 40}, {9, 40, 80}, {4, 0, 100}}, 3}}}}};
}

TEST(Browser, TakesARunOfOneEdgeAsOneStep) {
  const TurnsFixture turns(Candidates());
  const Counted<CCTBrowserI> browser = MakeBrowser(turns.file(), 0, 0, 1);
  // Row 0 is 1, 1, 1, 2, 3. The browser already stands on the run of 1s, so the next step is 2 and
  // not another 1.
  EXPECT_THAT(Walk(*browser, {2, 3}), ElementsAre(kMatched, kComplete));
  EXPECT_EQ(MakeBrowser(turns.file(), 0, 4, 1)->Step(9), kComplete);  // a row without entries
}

TEST(Browser, MovesOnToTheCandidatesThatAgree) {
  const TurnsFixture turns(Candidates());
  const Counted<CCTBrowserI> browser = MakeBrowser(turns.file(), 0, 1, 3);
  // Edge 4 ends row 1 (1, 2, 4) but only continues row 2 (1, 2, 4, 5); the completed row decides
  // the answer.
  EXPECT_THAT(Walk(*browser, {2, 4}), ElementsAre(kMatched, kComplete));
  EXPECT_EQ(browser->GetRow(), 1u);  // the first that completes
  EXPECT_EQ(MakeBrowser(turns.file(), 0, 1, 3)->Step(9), kNoMatch);
  const Counted<CCTBrowserI> last = MakeBrowser(turns.file(), 0, 1, 3);
  // Edge 6 rules out rows 1 and 2. Row 3 still has edge 5 to come, hence kMatched.
  EXPECT_THAT(Walk(*last, {2, 6}), ElementsAre(kMatched, kMatched));
  EXPECT_EQ(last->GetRow(), 3u);

  const Counted<CCTBrowserI> ends = MakeBrowser(turns.file(), 0, 1, 3);
  ends->Step(2);
  // The three candidates end in 4, 5 and 5, and an edge shared by several is given once. GetRow
  // then answers 3, the last candidate, and not row 1, the first that agrees.
  EXPECT_THAT(ends->GetEndEdges(), ElementsAre(4, 5));
  EXPECT_EQ(ends->GetRow(), 3u);
}

TEST(Browser, GivesEndsAndSplitsOverTheCandidatesLeft) {
  const TurnsFixture turns(
      {.levels = {{.rows = {{true, {1, 2}}, {true, {1, 2}}, {true, {1, 2}}}}}});
  // A new browser for each check, so that none depends on where an earlier call left it.
  const auto fresh = [&] { return MakeBrowser(turns.file(), 0, 0, 3); };
  EXPECT_THAT(fresh()->GetEndEdges(), ElementsAre(2));
  // The entry put in beforehand must vanish: three parts come back, not four. Unlike the end
  // edges, parts are given once per candidate even when they are equal.
  CEdgePosCollection parts = {{9, {}}};
  fresh()->GetEndEdgeParts(parts);
  EXPECT_EQ(parts.size(), 3u);
  CCTBrowserCollection split = {fresh()};
  CCTBrowserPool pool;
  // Split replaces the contents of the collection with one browser per candidate, in row order.
  fresh()->Split(split, pool);
  ASSERT_EQ(split.size(), 3u);
  for (uint32_t row = 0; row < 3; ++row) {
    EXPECT_EQ(split[row]->GetRow(), row);
    EXPECT_EQ(split[row]->GetFirstEdge(), 1u);
  }
  const Counted<CCTBrowserI> alone = MakeBrowser(turns.file(), 0, 0, 1);
  // With a single candidate there is nothing to split, so the collection gets the browser itself
  // and no copy.
  alone->Split(split, pool);
  ASSERT_EQ(split.size(), 1u);
  EXPECT_EQ(split.front().get(), alone.get());
}

TEST(Browser, StartsAnywhereInEitherDirection) {
  const TurnsFixture turns(Candidates());
  const Counted<CCTBrowserI> browser = MakeBrowser(turns.file(), 0, 2, 1);
  // Row 2 is 1, 2, 4, 5. kEntryFirst walks it from 5 back to 1, which makes 1 the last place;
  // kExitFirst walks it from 1 to 5.
  EXPECT_EQ(browser->SetStart(1, TurnFlag::kEntryFirst), StartPlace::kLast);  // backward, index 0
  EXPECT_EQ(browser->GetFirstEdge(), 5u);
  EXPECT_EQ(browser->SetStart(5, TurnFlag::kEntryFirst), StartPlace::kInside);
  EXPECT_EQ(browser->SetStart(5, TurnFlag::kExitFirst), StartPlace::kLast);
  EXPECT_EQ(browser->GetFirstEdge(), 1u);
  // Edge 9 is not in the row, so no place comes back.
  EXPECT_FALSE(browser->SetStart(9, TurnFlag::kExitFirst));
}

TEST(Browser, TellsWhereAnUpperTurnCoversOnlyAPart) {
  const TurnsFixture turns(Candidates());
  // Edge 5 begins at 0.00005 in this row, which is near enough to 0 for the walk to go on to edge
  // 6.
  EXPECT_THAT(Walk(*MakeBrowser(turns.file(), 1, 0, 1), {5, 6}), ElementsAre(kMatched, kComplete));
  const Counted<CCTBrowserI> partial = MakeBrowser(turns.file(), 1, 1, 1);
  // Row 1 has two stretches on edge 5, 0.5 to 60 and 70 to 100, yet one step onto the edge
  // completes it.
  EXPECT_EQ(partial->Step(5), kComplete);
  // The stretches 0 to 40 and 40 to 80 on edge 9 meet and are given as one part.
  EXPECT_EQ(MakeBrowser(turns.file(), 1, 2, 1)->GetEdgePart(), (StretchF{0, 80}));
  EXPECT_EQ(MakeBrowser(turns.file(), 0, 1, 1)->Step(2), kMatched);  // never partial on level 0

  const Counted<CCTBrowserI> at = MakeBrowser(turns.file(), 1, 1, 1);
  at->SetStart(3, TurnFlag::kExitFirst);
  // After SetStart the walk takes edge 3 itself as a step, whereas the fresh browser above went
  // straight to edge 5.
  at->Step(3);
  EXPECT_EQ(at->Step(5), kComplete);
  EXPECT_EQ(MakeBrowser(turns.file(), 0, 1, 1)->StepPosition(50), kNoMatch);
  // Positions run from 0 to 100 inclusive; anything beyond throws, even by a thousandth.
  for (const float outside : {100.001f, -0.001f}) {
    EXPECT_THAT([&] { MakeBrowser(turns.file(), 1, 1, 1)->StepPosition(outside); },
                FailsWith(ErrorCode::kBadValue));
  }
  const Counted<CCTBrowserI> positioned = MakeBrowser(turns.file(), 1, 2, 1);
  EXPECT_EQ(positioned->StepPosition(40), kMatched);
  // 100 is a valid position but lies past 80, where the row's part of edge 9 ends, so it is a
  // mismatch and not an error.
  EXPECT_EQ(positioned->StepPosition(100), kNoMatch);
}

TEST(Browser, MovesItsViewDownAndUp) {
  const TurnsFixture turns(Candidates());
  const Counted<CCTBrowserI> browser = MakeBrowser(turns.file(), 1, 0, 1);
  EXPECT_FALSE(browser->Up());
  // Row 0 of level 1 leads to row 1 of level 0. Up fails on the level where the browser was made
  // and Down fails on level 0, and a failed move leaves the view where it was.
  ASSERT_TRUE(browser->Down());
  EXPECT_EQ(browser->GetCurrentLevel(), 0u);
  EXPECT_EQ(browser->GetCurrentRow(), 1u);
  EXPECT_FALSE(browser->Down());
  EXPECT_TRUE(browser->Up());
  EXPECT_EQ(browser->GetCurrentRow(), 0u);
  EXPECT_TRUE(browser->Down());
  EXPECT_EQ(browser->GetBaseRow(), 1u);

  const Counted<CCTBrowserI> copy = browser->Clone();
  // The clone starts from the same view but moves by itself, so the original stays on level 0.
  EXPECT_TRUE(copy->Up());
  EXPECT_EQ(copy->GetCurrentLevel(), 1u);
  EXPECT_EQ(browser->GetCurrentLevel(), 0u);
}

TEST(Browser, StepsOntoTheFirstEdgeOfTheNextCandidateWithoutAWalk) {
  const TurnsFixture turns(Candidates());
  // A rewound browser has not taken its first edge yet. Step(9) passes over row 5, which starts
  // with 7, and lands on the first edge of row 6.
  const Counted<CCTBrowserI> browser = MakeRewoundBrowser(turns.file(), 0, 5, 2);
  EXPECT_EQ(browser->Step(9), kMatched);
  EXPECT_EQ(browser->GetRow(), 6u);
}

TEST(Browser, RefusesAnEmptyRangeAndAMissingRow) {
  const TurnsFixture turns(Candidates());
  EXPECT_THAT([&] { MakeBrowser(turns.file(), 0, 0, 0); }, FailsWith(ErrorCode::kCheckFailed));
  // Level 0 has seven rows, 0 to 6, so row 7 is the first that is missing.
  EXPECT_THAT([&] { MakeBrowser(turns.file(), 0, 7, 1); }, FailsWith(ErrorCode::kCheckFailed));
  // Row 6 goes from 9 to 7, so edge 8 does not fit it, and the next candidate in the range would
  // be the missing row 7.
  EXPECT_THAT([&] { MakeBrowser(turns.file(), 0, 6, 2)->Step(8); },
              FailsWith(ErrorCode::kCheckFailed));
}

TEST(Browser, LooksThroughManyCandidatesForAPosition) {
  kit::TurnsLevel upper;
  // The rows are all alike and cover 10 to 20 on edge 4. Position 50 fits none of them, so the
  // search has to get through the whole range.
  for (int row = 0; row < 20000; ++row) upper.rows.push_back({true, {{3, 0, 100}, {4, 10, 20}}});
  const TurnsFixture turns({.levels = {{.rows = {{true, {1}}}}, upper}});
  const Counted<CCTBrowserI> browser = MakeBrowser(turns.file(), 1, 0, 20000);
  EXPECT_EQ(browser->Step(4), kComplete);
  EXPECT_EQ(browser->StepPosition(50), kNoMatch);
}

// A simple browser gives the part that the full browser over its row gives, before and after it
// has read the row, on level 0 too, whose rows hold no positions.
TEST(Browser, ASimpleBrowserGivesThePartOfTheFullOne) {
  // kNoEdge as the first entry stands for a turn whose first edge is missing; the table below
  // expects the empty part from 0 to 0 for it on both levels.
  const TurnsFixture turns({.levels = {{.rows = {{true, {1, 2}}, {true, {kit::kNoEdge, 2}}}},
                                       {.rows = {{true, {{kit::kNoEdge}, {3, 0, 40}}, 1},
                                                 {false, {{3, 20, 60}, {4}}, 0}}}}});
  const struct {
    uint32_t level;
    uint32_t row;
    StretchF part;
  } kRows[] = {{0, 0, {0, 100}}, {0, 1, {0, 0}}, {1, 0, {0, 0}}, {1, 1, {20, 60}}};
  for (const auto& row : kRows) {
    SCOPED_TRACE(testing::Message() << "level " << row.level << " row " << row.row);
    EXPECT_EQ(MakeBrowser(turns.file(), row.level, row.row, 1)->GetEdgePart(), row.part);
    const Counted<CCTBrowserI> simple = MakeSimpleBrowser(turns.file(), row.level, row.row, 1, 2);
    EXPECT_EQ(simple->GetEdgePart(), row.part);
    // Called for its effect, as it makes the simple browser read its row; the edge itself is
    // dropped.
    simple->GetFirstEdge();
    EXPECT_EQ(simple->GetEdgePart(), row.part);
  }
}

// A block hands out the first of its row objects that nobody holds, so the object that it gives
// shows which rows the browsers still hold.
TEST(Browser, LetGoOfTheirRowsUnlessSomebodyElseHoldsThem) {
  const TurnsFixture turns(Candidates());
  const Counted<CTurnsFileI>& file = turns.file();
  // The pointer serves for comparison only: the reference behind it ends with the call, which
  // leaves the row object free again.
  const auto next_free = [&] { return file->GetComplexTurn(0, 5).get(); };
  Counted<CCTBrowserI> full;
  Counted<CCTBrowserI> simple;
  ReuseBrowser(full, file, 0, 5, 1);
  EXPECT_EQ(ReuseSimpleBrowser(simple, file, 0, 5, 1, 8)->GetFirstEdge(), 7u);  // reads the row
  const CComplexTurnI* beside_both = next_free();

  // A second reference to the same browser. While it exists, ReleaseRows leaves the row of full
  // alone, so the next free object stays the same.
  Counted<CCTBrowserI> holder = full;
  ReleaseRows(full);
  EXPECT_EQ(next_free(), beside_both);
  ReleaseRows(simple);
  const CComplexTurnI* beside_full = next_free();
  // simple had no other holder, so its row object is free now and comes up before the one found
  // earlier.
  EXPECT_NE(beside_full, beside_both);
  holder.Reset();
  ReleaseRows(full);
  EXPECT_NE(next_free(), beside_full);

  CCTBrowserI* const kept = full.get();
  // Letting go of the row keeps the browser itself, and reuse fills the same object again instead
  // of making a new one.
  EXPECT_EQ(ReuseBrowser(full, file, 0, 5, 1).get(), kept);
  EXPECT_EQ(full->Step(8), kComplete);
  // simple was not set up again after its row was released, and it can still finish the turn.
  EXPECT_EQ(simple->Step(8), kComplete);
}

}  // namespace
}  // namespace jvx
