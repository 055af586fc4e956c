/*
 * Questions put to the index of a level: turns by key and partner edge, rows listed under an edge,
 * and turns of the level above by position. The levels are built by hand, encoded and opened
 * through TurnsFixture, with small blocks where a search has to cross from one to the next. Small
 * helpers turn the answers into optionals, so that a key that is absent stays distinct from a key
 * with nothing under it. The last test covers the reuse of browser objects.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "base/error_matchers.h"
#include "turns/turns_fixture.h"

namespace jvx {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Optional;

// The viewed rows of the browsers that a question has filled in; nothing when it answered false.
std::optional<std::vector<uint32_t>> RowsOf(bool answered, const CCTBrowserCollection& browsers) {
  // The collection comes in by reference, so a call that fills it can stand in the same argument
  // list: it has finished before this body reads the rows.
  if (!answered) return std::nullopt;
  std::vector<uint32_t> rows;
  for (const Counted<CCTBrowserI>& browser : browsers) rows.push_back(*browser->GetCurrentRow());
  return rows;
}

// Ten rows of two edges: row r turns from edge 10 + r onto edge 2r.
kit::TurnsLevel Pairs(uint32_t first_key_step = 2) {
  // For r = 4 the row is {14, 8} and its pair has key 8, partner 14 and a true flag, as 4 % 3 is
  // 1. Keys rise with r, which the index requires of a block.
  kit::TurnsLevel level;
  for (uint32_t r = 0; r < 10; ++r) {
    level.rows.push_back({true, {10 + r, first_key_step * r}});
    level.pairs.push_back({first_key_step * r, 10 + r, r % 3 != 0, true, r});
  }
  return level;
}

std::optional<uint32_t> FindPair(CTurnsIndexI& index, DirectedEdge key, DirectedEdge partner,
                                 TurnFlag flag = TurnFlag::kExitFirst) {
  // There are three outcomes: nullopt when no record has this key and flag, kNoTurnRow when some
  // do but none has the partner, and otherwise the row of the turn.
  CTurnsCursor cursor;
  if (!index.FindTurn(key, flag, cursor)) return std::nullopt;
  const CTurnsCursor::Found found = cursor.GetBrowser(partner);
  if (found.kind == CTurnsCursor::Kind::kNone) return kNoTurnRow;
  return found.browser->GetRow();
}

TEST(TurnIndex, FindsPairsByKeyAndFlagAcrossBlocks) {
  const TurnsFixture turns({.levels = {Pairs()}, .records_per_block = 3});
  CTurnsIndexI& index = turns.index();
  for (uint32_t r = 0; r < 10; ++r) {
    const TurnFlag flag = r % 3 != 0 ? TurnFlag::kExitFirst : TurnFlag::kEntryFirst;
    const TurnFlag other = r % 3 != 0 ? TurnFlag::kEntryFirst : TurnFlag::kExitFirst;
    EXPECT_EQ(FindPair(index, 2 * r, 10 + r, flag), r);
    EXPECT_EQ(FindPair(index, 2 * r, 10 + r, other), std::nullopt);
    EXPECT_EQ(FindPair(index, 2 * r, 11 + r, flag), kNoTurnRow);
    // With three records to a block the keys fall into 0-4, 6-10, 12-16 and 18. Key 5 thus lies
    // between two blocks, key 3 inside one and key 19 past the last.
    EXPECT_EQ(FindPair(index, 2 * r + 1, 10 + r, flag), std::nullopt);  // between keys and blocks
  }
  EXPECT_EQ(FindPair(index, 19, 0), std::nullopt);
  EXPECT_EQ(FindPair(index, 0, 10, TurnFlag::kEntryFirst), 0u);  // block 0 remembered
}

TEST(TurnIndex, FindsTheSameWithAndWithoutAKeyIndex) {
  // The keys of one block span 16384 and 16385 values.
  for (const uint32_t span : {16384u, 16385u}) {
    kit::TurnsLevel level;
    level.rows = {{true, {7, 0}}, {true, {8, 0}}, {true, {9, span - 1}}};
    // Key 0 occurs twice, so finding partner 8 means going on past the first record of that key.
    // Key span - 2 is within the block's range but absent.
    level.pairs = {{0, 7, true, true, 0}, {0, 8, true, true, 1}, {span - 1, 9, true, true, 2}};
    const TurnsFixture turns({.levels = {level}});
    EXPECT_EQ(FindPair(turns.index(), 0, 8), 1u) << span;
    EXPECT_EQ(FindPair(turns.index(), span - 1, 9), 2u) << span;
    EXPECT_EQ(FindPair(turns.index(), span - 2, 9), std::nullopt) << span;
  }
}

TEST(TurnIndex, RefusesBlocksThatBreakTheirOrder) {
  kit::TurnsLevel unsorted = Pairs();
  // Keys 6 and 8 change places. The lookup below asks for key 4, whose own record is intact, and
  // must still fail, so the order is checked beyond the record sought.
  std::swap(unsorted.pairs[3].key, unsorted.pairs[4].key);
  kit::TurnsLevel too_many = Pairs();
  too_many.pairs[2].count = 65536;
  for (const kit::TurnsLevel& level : {unsorted, too_many}) {
    const TurnsFixture turns({.levels = {level}});
    ASSERT_TRUE(turns);
    EXPECT_THAT([&] { FindPair(turns.index(), 4, 12); }, FailsWith(ErrorCode::kCheckFailed));
  }
  kit::TurnsLevel overrun = Pairs();
  // The list holds two rows but claims three.
  overrun.lists = {{4, {1, 2}, 3}};
  CCTBrowserCollection found;
  EXPECT_THAT([&] { TurnsFixture({.levels = {overrun}}).index().FindFourth(4, found); },
              FailsWith(ErrorCode::kCheckFailed));

  kit::TurnsLevel most = Pairs();
  // The largest count accepted, one below the value refused above.
  most.pairs[2].count = 65535;
  EXPECT_EQ(FindPair(TurnsFixture({.levels = {most}}).index(), 4, 12), 2u);
}

TEST(TurnIndex, ListsTheRowsOfAnEdgeInBothLayouts) {
  kit::TurnsLevel level = Pairs();
  // Rows come back in stored order, 2, 5, 1, not sorted. Key 14 is present with an empty list,
  // which is a true answer, unlike the missing key 11.
  level.lists = {{10, {0}}, {12, {2, 5, 1}}, {14, {}}};
  for (const auto version : {kit::TurnsVersion::kCurrent, kit::TurnsVersion::kOlder}) {
    const TurnsFixture turns({.version = version, .levels = {level}, .records_per_block = 2});
    CCTBrowserCollection found;  // each question empties it first
    const auto rows = [&](DirectedEdge key) {
      return RowsOf(turns.index().FindFourth(key, found), found);
    };
    EXPECT_THAT(rows(12), Optional(ElementsAre(2, 5, 1)));
    EXPECT_THAT(rows(10), Optional(ElementsAre(0)));
    EXPECT_THAT(rows(14), Optional(IsEmpty()));
    EXPECT_EQ(rows(11), std::nullopt);
  }
}

// Level 1 has a turn of two pieces of edge 3, which lies on edge 5 of level 0 from 10 to 50.
kit::TurnsFile WithSingleElements() {
  return {.levels = {{.rows = {{true, {5, 5}}, {true, {5}}}},
                     {.rows = {{true, {{3, 10, 30}, {3, 30, 50}}, 0}, {true, {{4, 20, 60}}, 1}},
                      .first_elements = {{3, 10, 50, true, 0}},
                      .second_elements = {{4, 20, 60, true, 1}}}}};
}

TEST(TurnIndex, FindsTheTurnsOfTheLevelAboveByPosition) {
  const TurnsFixture turns(WithSingleElements());
  CCTBrowserCollection found;
  const auto at = [&](DirectedEdge key, float position, SingleElementKind kind) {
    return RowsOf(turns.index(0).FindSingleElement(key, position, kind, found), found);
  };
  // Position 30 is the seam of the two pieces, yet the turn is found once, through its single span
  // from 10 to 50. The question goes to level 0 although the elements are stored with level 1.
  EXPECT_THAT(at(3, 30, SingleElementKind::kStart), Optional(ElementsAre(0)));
  EXPECT_EQ(found.front()->GetCurrentLevel(), 0u);
  // The end of a span is excluded with a small margin: 49.99995 is below 50 but already counts as
  // past it. A failed question also empties the browsers of the one before.
  EXPECT_EQ(at(3, 49.99995f, SingleElementKind::kStart), std::nullopt);
  EXPECT_THAT(found, IsEmpty());
  EXPECT_EQ(at(3, 30, SingleElementKind::kEnd), std::nullopt);
  EXPECT_THAT(at(4, 30, SingleElementKind::kStart), Optional(ElementsAre(1)));
  EXPECT_EQ(at(4, 60, SingleElementKind::kStart), std::nullopt);
  // There is no level above level 1 to search.
  EXPECT_FALSE(turns.index(1).FindSingleElement(3, 30, SingleElementKind::kStart, found));

  const auto single = [&](DirectedEdge key, SingleElementKind kind) {
    return RowsOf(turns.index(1).GetBrowsers(key, kind, found), found);
  };
  // GetBrowsers reads the elements of its own level and takes no position. For kStart it finds
  // edge 4 from second_elements but not edge 3 from first_elements, whereas FindSingleElement
  // found both.
  EXPECT_THAT(single(4, SingleElementKind::kStart), Optional(ElementsAre(1)));
  EXPECT_EQ(single(4, SingleElementKind::kEnd), std::nullopt);
  EXPECT_EQ(single(3, SingleElementKind::kStart), std::nullopt);
}

TEST(TurnIndex, HandsOutOneRowAtATime) {
  const TurnsFixture turns({.levels = {Pairs()}});
  EXPECT_EQ(turns.index().GetElementBrowser(9)->GetRow(), 9u);
  EXPECT_FALSE(turns.index().GetElementBrowser(10));
}

TEST(TurnIndex, SetsUpABrowserAgainOnlyOnceItsHolderHasLetItGo) {
  const TurnsFixture turns({.levels = {Pairs()}});
  CTurnsIndexI& index = turns.index();
  const Counted<CCTBrowserI> held = index.GetElementBrowser(9);
  // The temporary holder is gone at the end of this statement, so the pointer serves for comparing
  // addresses and must not be dereferenced.
  CCTBrowserI* const released = index.GetElementBrowser(3).get();
  EXPECT_NE(released, held.get());
  const Counted<CCTBrowserI> again = index.GetElementBrowser(4);
  EXPECT_EQ(again.get(), released);
  EXPECT_EQ(again->GetRow(), 4u);
  EXPECT_EQ(held->GetRow(), 9u);
  // Row 9 starts with edge 10 + 9 = 19, so setting up the other browser has left the held one
  // untouched.
  EXPECT_EQ(held->GetFirstEdge(), 19u);
}

}  // namespace
}  // namespace jvx
