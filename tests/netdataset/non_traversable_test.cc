/*
 * Checks how closed parts of a network are kept at three scales: stretches along one edge, whole
 * edges and stretches spread over levels, and elements named by sparse EIDs. Listed turns a set of
 * ranges into plain pairs for matching, and CodeOf turns a thrown ComError into its result code,
 * so that refusals compare like values. The edge tests share the two levels of TwoLevels, whose 10
 * and 4 edges bound the valid ids. Steps within a test build on the state left by the ones before,
 * so their order matters.
 */
#include "netdataset/non_traversable.h"

#include <gmock/gmock.h>

#include <initializer_list>
#include <utility>

#include "host/api/errors.h"
#include "platform/com/com_error.h"

namespace jvx {
namespace {

using ::testing::ElementsAreArray;

std::vector<std::pair<double, double>> Listed(const BarrierRanges& ranges) {
  std::vector<std::pair<double, double>> listed;
  for (const FractionRange& range : ranges.ranges()) listed.emplace_back(range.from, range.to);
  return listed;
}

// S_OK stands for a step that threw nothing. An exception of another type is not caught here and
// fails the test.
HRESULT CodeOf(auto&& step) {
  try {
    step();
  } catch (const ComError& error) {
    return error.result();
  }
  return S_OK;
}

TEST(BarrierRanges, MergesSplitsAndTrims) {
  struct Case {
    std::initializer_list<std::pair<double, double>> added;
    std::initializer_list<std::pair<double, double>> removed;
    std::vector<std::pair<double, double>> left;
  };
  // Ranges come back sorted and merged, whatever the order of adding. In the third case 0.15 to
  // 0.55 reaches into the first and last ranges and covers the middle one, which leaves 0.1 to
  // 0.6. Ranges that touch at 0.5 also join.
  const Case cases[] = {
      {{{0.2, 0.4}, {0.6, 0.8}, {0.3, 0.7}}, {}, {{0.2, 0.8}}},
      {{{0.6, 0.8}, {0.1, 0.2}}, {}, {{0.1, 0.2}, {0.6, 0.8}}},
      {{{0.1, 0.2}, {0.3, 0.4}, {0.5, 0.6}, {0.15, 0.55}}, {}, {{0.1, 0.6}}},
      {{{0.0, 0.5}, {0.5, 1.0}}, {}, {{0.0, 1.0}}},
      {{{0.2, 0.8}}, {{0.4, 0.6}}, {{0.2, 0.4}, {0.6, 0.8}}},
      {{{0.2, 0.4}, {0.6, 0.8}}, {{0.3, 0.7}}, {{0.2, 0.3}, {0.7, 0.8}}},
      {{{0.2, 0.4}, {0.6, 0.8}}, {{0.1, 0.9}}, {}},
  };
  for (const Case& c : cases) {
    BarrierRanges ranges;
    for (const auto& [from, to] : c.added) ranges.Add({from, to});
    for (const auto& [from, to] : c.removed) ranges.Remove({from, to});
    EXPECT_THAT(Listed(ranges), ElementsAreArray(c.left));
  }
}

TEST(BarrierRanges, AnswersTheGapAroundAPosition) {
  BarrierRanges ranges;
  // The two flags are true where the gap reaches the edge's own end, 0 or 1, and false where a
  // barrier bounds it.
  EXPECT_EQ(ranges.QueryGap(0.5), (TraversableGap{0, 1, true, true}));
  ranges.Add({0.1, 0.2});
  ranges.Add({0.7, 0.9});
  EXPECT_EQ(ranges.QueryGap(0.5), (TraversableGap{0.2, 0.7, false, false}));
  EXPECT_EQ(ranges.QueryGap(0.95), (TraversableGap{0.9, 1, false, true}));
  EXPECT_EQ(ranges.QueryGap(0.05), (TraversableGap{0, 0.1, true, false}));
  // A position on the border of a closed range gets an empty gap at itself.
  EXPECT_EQ(ranges.QueryGap(0.7), (TraversableGap{0.7, 0.7, false, false}));
}

std::vector<NonTraversableLevel> TwoLevels() {
  return {{.source_id = 0, .directed_edge_count = 10}, {.source_id = 1, .directed_edge_count = 4}};
}

TEST(NonTraversableEdges, ClosesWholeEdgesAndStretches) {
  CJVXNonTravEdgeColl edges(TwoLevels());
  EXPECT_TRUE(edges.IsTraversable(0, 3));

  edges.AddRange(0, 3, {0.0, 0.5});
  EXPECT_TRUE(edges.IsTraversable(0, 3));
  // The two halves join to 0 to 1, which turns the edge into a wholly closed one: it counts, and
  // it has no ranges any more.
  edges.AddRange(0, 3, {0.5, 1.0});
  EXPECT_FALSE(edges.IsTraversable(0, 3));
  EXPECT_EQ(edges.FindRanges(0, 3), nullptr);
  EXPECT_EQ(edges.GetCount(), 1u);

  // Opening a stretch of a closed edge keeps the rest closed.
  edges.RemoveRange(0, 3, {0.3, 0.5});
  EXPECT_TRUE(edges.IsTraversable(0, 3));
  EXPECT_THAT(Listed(*edges.FindRanges(0, 3)),
              ElementsAreArray(std::vector<std::pair<double, double>>{{0, 0.3}, {0.5, 1}}));

  edges.SetTraversable(1, 2, false);
  edges.SetTraversable(0, 7, false);
  // Edge 3 is closed in part and so is not counted.
  EXPECT_EQ(edges.GetCount(), 2u);
  // The order is by level, not by time of closing.
  EXPECT_EQ(edges.GetAt(0), (LevelEdgePart{0, {.edge = 7}}));
  EXPECT_EQ(edges.GetAt(1), (LevelEdgePart{1, {.edge = 2}}));

  edges.SetAll(false);
  EXPECT_EQ(edges.GetCount(), 14u);
  edges.SetAll(true);
  EXPECT_EQ(edges.GetCount(), 0u);
  EXPECT_TRUE(edges.IsTraversable(0, 7));
}

TEST(NonTraversableEdges, KeepsAStretchAddedWhileAllAreOpen) {
  CJVXNonTravEdgeColl edges(TwoLevels());
  edges.AddRange(0, 1, {0.35, 0.6});
  EXPECT_TRUE(edges.all_traversable());
  EXPECT_EQ(edges.GetCount(), 0u);
  edges.SetTraversable(0, 1, true);
  EXPECT_EQ(edges.QueryWindow(0, 1, 0.1), (TraversableGap{0, 0.35, true, false}));
}

TEST(NonTraversableEdges, RefusesUnknownLevelsAndEdges) {
  CJVXNonTravEdgeColl edges(TwoLevels());
  EXPECT_EQ(CodeOf([&] { edges.SetTraversable(2, 0, false); }), kErrorBadSourceId);
  EXPECT_EQ(CodeOf([&] { edges.SetTraversable(1, 4, false); }), E_INVALIDARG);
  EXPECT_EQ(CodeOf([&] { edges.QueryWindow(0x200, 0, 0.5); }), kErrorBadSourceId);
  EXPECT_EQ(CodeOf([&] { edges.AddRange(0, 10, {0.1, 0.2}); }), E_INVALIDARG);
  EXPECT_EQ(CodeOf([&] { edges.QueryWindow(0, 10, 0.5); }), E_INVALIDARG);
  // Nothing is closed here, so even index 0 is out of range.
  EXPECT_EQ(CodeOf([&] { edges.GetAt(0); }), E_UNEXPECTED);
}

TEST(NonTraversableElements, HoldsSparseEIDsBelowTheLimit) {
  // EIDs of upper levels are large and sparse.
  CJVXNonTravElementColl junctions(0x7FFF0000);
  junctions.SetTraversable(5, true);
  EXPECT_TRUE(junctions.all_traversable());
  junctions.SetTraversable(0x7FFEFFFF, false);
  EXPECT_TRUE(junctions.IsClosed(0x7FFEFFFF));
  EXPECT_FALSE(junctions.IsClosed(5));

  junctions.SetAll(false);
  // Opening one element after closing all leaves 6 closed, though it was never named.
  junctions.SetTraversable(5, true);
  EXPECT_FALSE(junctions.IsClosed(5));
  EXPECT_TRUE(junctions.IsClosed(6));
  // The limit itself is refused, while the EID just below it was accepted above.
  EXPECT_EQ(CodeOf([&] { junctions.SetTraversable(0x7FFF0000, false); }), kErrorBadElementId);
  junctions.SetAll(true);
  EXPECT_FALSE(junctions.IsClosed(6));
}

}  // namespace
}  // namespace jvx
