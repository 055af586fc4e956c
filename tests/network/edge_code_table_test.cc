// A table of a few bits an edge, direct-mapped by edge.

#include "network/edge_code_table.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace jvx {
namespace {

TEST(EdgeCodeTable, NeverAnswersForAnotherEdgeOfTheSameSlot) {
  EdgeCodeTable<5> table(1'000'000, 64);
  ASSERT_EQ(table.slot_count(), 64u);
  // Each pair shares a slot; the last two differ only in their top bit.
  const std::vector<std::pair<EdgeId, EdgeId>> pairs = {
      {5, 5 + 64}, {0, 64 * 1000}, {63, 0xFFFFFFFF}, {0x7FFFFFC1, 0xFFFFFFC1}};
  for (const auto& [first, second] : pairs) {
    table.Store(first, 0x11);
    EXPECT_EQ(table.Find(second), 0u) << second;
    table.Store(second, 0x1F);
    EXPECT_EQ(table.Find(first), 0u) << first;
    EXPECT_EQ(table.Find(second), 0x1Fu) << second;
  }
  // An empty slot answers for no edge, the one numbered 0 included.
  EXPECT_EQ(table.Find(1), 0u);
  EXPECT_EQ(table.Find(0), 0u);
  table.Clear();
  EXPECT_EQ(table.Find(0xFFFFFFFF), 0u);
}

TEST(EdgeCodeTable, HoldsEveryEdgeOfASmallLevelAndNoMoreSlots) {
  EdgeCodeTable<4> table(100, 1u << 17);
  EXPECT_EQ(table.slot_count(), 128u);
  for (EdgeId edge = 0; edge < 100; ++edge) table.Store(edge, edge % 15 + 1);
  for (EdgeId edge = 0; edge < 100; ++edge) EXPECT_EQ(table.Find(edge), edge % 15 + 1) << edge;
  EXPECT_EQ(EdgeCodeTable<4>(0, 1u << 17).slot_count(), 16u);
  EXPECT_EQ(EdgeCodeTable<4>(0xFFFFFFFF, 1u << 17).slot_count(), 1u << 17);
}

TEST(EdgeCodeTable, HandsItsSlotsOnWhenMovedAndHoldsNothingAfter) {
  EdgeCodeTable<5> first(1000, 64);
  first.Store(7, 3);
  EdgeCodeTable<5> second(std::move(first));
  EXPECT_EQ(second.Find(7), 3u);
  // NOLINTNEXTLINE(bugprone-use-after-move): what a table moved from answers is the point.
  EXPECT_EQ(first.Find(7), 0u);
  first.Store(9, 4);
  EXPECT_EQ(second.Find(9), 0u);
  EdgeCodeTable<5> third(1000, 64);
  third = std::move(second);
  EXPECT_EQ(third.Find(7), 3u);
  // NOLINTNEXTLINE(bugprone-use-after-move)
  EXPECT_EQ(second.Find(7), 0u);
}

}  // namespace
}  // namespace jvx
