/*
 * Checks how CEIDEvaluator packs a turn record into one integer, with the row in the high bits and
 * a code for its three levels in the low ones. The constructor takes the row count of each level,
 * which fixes both the width of the code and the range of valid rows. A record lists its to, via
 * and from levels, then its data level and its row.
 */
#include "turns/eid_evaluator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "base/error_matchers.h"

namespace jvx {
namespace {

TEST(TurnEID, IsTheRowOnOneLevel) {
  const CEIDEvaluator eids({4});
  EXPECT_EQ(eids.GetCodeBits(), 0u);
  EXPECT_EQ(eids.GetMaxEID(), 3);
  EXPECT_EQ(eids.Decode(3), (TurnRecord{0, 0, 0, 0, 3}));
  EXPECT_EQ(eids.Encode({0, 0, 0, 0, 2}), 2);
  EXPECT_TRUE(eids.IsValid(3));
  EXPECT_FALSE(eids.IsValid(4));
  EXPECT_FALSE(eids.IsValid(-1));
}

TEST(TurnEID, PacksThreeLevelsBelowTheRow) {
  const CEIDEvaluator two({10, 3});
  EXPECT_EQ(two.GetCodeBits(), 4u);
  // With two levels the code is from + 2 * to + 4 * via, here 1 + 2 + 0 = 3, and 5 << 4 | 3 is
  // 0x53.
  EXPECT_EQ(two.Encode({1, 0, 1, 1, 5}), 0x53);
  EXPECT_EQ(two.Decode(0x53), (TurnRecord{1, 0, 1, 1, 5}));
  EXPECT_EQ(two.Decode(9), (TurnRecord{0, 0, 1, 1, 0}));
  EXPECT_FALSE(two.IsValid(9));  // encodes as 1
  EXPECT_TRUE(two.IsValid(1));
  // Row 9 exists on level 0 alone, so it goes with code 0: 9 << 4 = 144. The largest on level 1 is
  // 2 << 4 | 7 = 39.
  EXPECT_EQ(two.GetMaxEID(), 144);
  EXPECT_TRUE(two.IsValid(2 << 4 | 7));
  EXPECT_FALSE(two.IsValid(3 << 4 | 7));  // level 1 has three rows
  EXPECT_TRUE(two.IsValid(9 << 4));

  // The bit length of N^3: 4, 5, 7, 7, 8 and 10 bits.
  const std::vector<uint32_t> bits = {4, 5, 7, 7, 8, 10};
  const std::vector<uint32_t> levels = {2, 3, 4, 5, 6, 8};
  for (size_t i = 0; i < levels.size(); ++i) {
    // Each level has one row and the codes below carry row 0, so validity depends on the code
    // alone.
    const CEIDEvaluator eids(std::vector<uint32_t>(levels[i], 1));
    EXPECT_EQ(eids.GetCodeBits(), bits[i]);
    const uint32_t n = levels[i];
    for (uint32_t code = 0; code < 1u << bits[i]; ++code) {  // the table and the division agree
      const TurnRecord turn = eids.Decode(static_cast<int32_t>(code));
      EXPECT_EQ(turn.from_level, code % n);
      EXPECT_EQ(turn.to_level, code / n % n);
      EXPECT_EQ(turn.via_level, code / (n * n) % n);
      EXPECT_EQ(eids.IsValid(static_cast<int32_t>(code)), code < n * n * n);
    }
  }
}

TEST(TurnEID, LeavesOutALevelWithoutTurns) {
  const CEIDEvaluator eids({2, 0, 1});
  const auto eid = [&](uint32_t to, uint32_t via, uint32_t from) {
    return eids.Encode({to, via, from, 0, 0});
  };
  EXPECT_TRUE(eids.IsValid(eid(0, 0, 0)));
  EXPECT_FALSE(eids.IsValid(eid(1, 0, 0)));
  // The highest of the three levels decides whose rows count: level 2 has one, so the empty level
  // 1 in the middle does no harm.
  EXPECT_TRUE(eids.IsValid(eid(2, 1, 0)));
  // The last row, 2^27, shifted by the four code bits would be 2^31, one more than an int32_t
  // holds.
  EXPECT_THAT([] { CEIDEvaluator({(1u << 27) + 1, 1}); }, FailsWith(ErrorCode::kCheckFailed));
}

}  // namespace
}  // namespace jvx
