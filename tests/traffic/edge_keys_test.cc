// The feed's names of directed edges on every level.

#include "traffic/live/edge_keys.h"

#include <gmock/gmock.h>

namespace jvx {
namespace {

TEST(EdgeKeys, PackTheLevelIntoTheLowBits) {
  struct Case {
    DirectedEdge edge;
    uint32_t level;
    uint32_t key;
  };
  for (const Case& expected : {Case{10, 0, 10}, Case{11, 0, 10}, Case{10, 1, 83}, Case{10, 2, 167},
                               Case{0, 1, 3}, Case{0, 5, 63}}) {
    SCOPED_TRACE(expected.key);
    EXPECT_EQ(EdgeKeyOf(expected.edge, expected.level), expected.key);
    EXPECT_EQ(DecodeEdgeKey(expected.key), (DecodedEdgeKey{expected.level, expected.edge / 2}));
    EXPECT_EQ(IsHyperEdgeKey(expected.key), expected.level > 0);
  }
  EXPECT_EQ(DirectionOf(10), 1u);
  EXPECT_EQ(DirectedEdgeOf({1, 5}, DirectionOf(11)), 11u);
  // All ones would be a level beyond any shift.
  EXPECT_EQ(DecodeEdgeKey(0xFFFFFFFF).edge, 0u);
}

}  // namespace
}  // namespace jvx
