// The verdicts that a forward star keeps for the directed edges it has met.

#include "netdataset/forward_star/restriction_memo.h"

#include <gmock/gmock.h>

#include <optional>
#include <utility>
#include <vector>

namespace jvx {
namespace {

TEST(RestrictionMemo, KeepsEachDirectionAndNoOtherEdgesVerdict) {
  std::vector<RestrictionMemo::Source> sources;
  sources.emplace_back(1, 20'000'000);
  sources.emplace_back(2, 8);
  RestrictionMemo memo(std::move(sources));
  RestrictionMemo::Source& source = *memo.Find(1);
  constexpr DirectedEdge kEven = 2 * 7, kOdd = kEven + 1;
  source.Learn(kOdd, 1);
  EXPECT_EQ(source.Find(kEven), std::nullopt);
  EXPECT_EQ(source.Find(kOdd), 1);
  source.Learn(kEven, 0);
  EXPECT_EQ(source.Find(kEven), 0);
  EXPECT_EQ(source.Find(kOdd), 1);
  source.Learn(kOdd, 0);
  EXPECT_EQ(source.Find(kOdd), 0);

  // A far edge of the same slot takes it over, and neither answers for the other.
  const DirectedEdge far = kEven + 2 * (1u << 20);
  EXPECT_EQ(source.Find(far), std::nullopt);
  source.Learn(far + 1, 1);
  EXPECT_EQ(source.Find(far), std::nullopt);
  EXPECT_EQ(source.Find(far + 1), 1);
  EXPECT_EQ(source.Find(kEven), std::nullopt);
  EXPECT_EQ(source.Find(kOdd), std::nullopt);

  EXPECT_EQ(memo.Find(2)->Find(far + 1), std::nullopt);
  EXPECT_EQ(memo.Find(3), nullptr);
  memo.Clear();
  EXPECT_EQ(source.Find(far + 1), std::nullopt);
}

}  // namespace
}  // namespace jvx
