/*
 * Checks random ids, random boxes and row digests by their properties rather than by fixed values.
 * Ids and boxes must stay within the bounds asked for, and equal calls must draw equal ids.
 * DigestOf feeds rows to a Digest, whose text must ignore the order of the rows but not how values
 * are grouped into them.
 */
#include "tools/jvxbench/workload.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

namespace jvxbench {
namespace {

using ::testing::Each;
using ::testing::Ge;
using ::testing::Le;

TEST(Workload, DrawsIdsWithinTheirRange) {
  struct Case {
    uint32_t first, last;
  };
  for (const Case range : {Case{0, 0}, Case{0, 9}, Case{7, 8}, Case{0, UINT32_MAX}}) {
    const std::vector<uint32_t> ids = RandomIds(1000, range.first, range.last);
    EXPECT_THAT(ids, Each(Ge(range.first))) << range.last;
    EXPECT_THAT(ids, Each(Le(range.last))) << range.last;
    // Only the range 7 to 8 gets here. The remainder is 0 when `first` was drawn either never or
    // 1000 times, so one check rules out both one-sided results.
    if (range.last - range.first == 1) {
      // Both ends are drawn.
      EXPECT_NE(std::count(ids.begin(), ids.end(), range.first) % 1000, 0);
    }
  }
  EXPECT_EQ(RandomIds(50, 0, 1'000'000), RandomIds(50, 0, 1'000'000));
}

TEST(Workload, DrawsBoxesOfAHundredthInsideTheExtent) {
  // The last extent is a point, whose boxes must have width and height 0.
  for (const Box extent : {Box{0, 0, 100, 100}, Box{-213, -97, 19357, 12988}, Box{5, 5, 5, 5}}) {
    for (const Box& box : RandomBoxes(500, extent)) {
      EXPECT_GE(box.xmin, extent.xmin);
      EXPECT_GE(box.ymin, extent.ymin);
      EXPECT_LE(box.xmax, extent.xmax + 1e-9);
      EXPECT_LE(box.ymax, extent.ymax + 1e-9);
      EXPECT_NEAR(box.xmax - box.xmin, (extent.xmax - extent.xmin) / 100, 1e-9);
      EXPECT_NEAR(box.ymax - box.ymin, (extent.ymax - extent.ymin) / 100, 1e-9);
    }
  }
}

std::string DigestOf(const std::vector<std::vector<std::variant<double, std::string>>>& rows) {
  Digest digest;
  for (const auto& row : rows) {
    for (const auto& value : row) {
      if (const auto* number = std::get_if<double>(&value)) {
        digest.AddNumber(*number);
      } else {
        digest.AddText(std::get<std::string>(value));
      }
    }
    digest.EndRow();
  }
  return digest.Text();
}

TEST(Workload, DigestsRowsInAnyOrderButValuesInTheirs) {
  const std::string digest = DigestOf({{1.0, "Oak Street"}, {2.0, "Elm Road"}});
  EXPECT_EQ(DigestOf({{2.0, "Elm Road"}, {1.0, "Oak Street"}}), digest);
  // 1.0004 digests like 1.0, while 1.001 below does not: numbers count to a limited precision.
  EXPECT_EQ(DigestOf({{1.0004, "Oak Street"}, {2.0, "Elm Road"}}), digest);

  EXPECT_NE(DigestOf({{1.0, "Elm Road"}, {2.0, "Oak Street"}}), digest);
  EXPECT_NE(DigestOf({{1.0, "Oak Street"}, {2.0, "Elm Road"}, {2.0, "Elm Road"}}), digest);
  // The same four values in one row: only the calls of EndRow tell them apart.
  EXPECT_NE(DigestOf({{1.0, "Oak Street", 2.0, "Elm Road"}}), digest);
  EXPECT_NE(DigestOf({{1.001, "Oak Street"}, {2.0, "Elm Road"}}), digest);
  EXPECT_NE(DigestOf({{"1", "Oak Street"}, {2.0, "Elm Road"}}), digest);
}

}  // namespace
}  // namespace jvxbench
