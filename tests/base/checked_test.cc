/*
 * Pins the edges of the integer helpers: checked arithmetic and narrowing throw an archive error,
 * truncation answers with an empty result, and saturation clamps, with NaN giving 0.
 */
#include "base/checked.h"

#include <gtest/gtest.h>

#include "base/error_matchers.h"

namespace jvx {
namespace {

TEST(Checked, RefusesWhatWouldWrap) {
  EXPECT_EQ(CheckedAdd<uint32_t>(UINT32_MAX, -1), UINT32_MAX - 1);
  EXPECT_THAT([] { CheckedAdd<uint32_t>(UINT32_MAX, 1); }, FailsWith(ErrorCode::kArchive));
  EXPECT_THAT([] { CheckedMultiply<int32_t>(65536, 32768); }, FailsWith(ErrorCode::kArchive));
  EXPECT_THAT([] { CheckedNarrow<uint32_t>(-1); }, FailsWith(ErrorCode::kArchive));
}

TEST(Checked, TruncatesRightUpToTheEndsOfTheRange) {
  EXPECT_EQ(TruncateToInteger<int32_t>(2147483647.9), INT32_MAX);
  // The fraction is dropped before the range is judged, so this still fits while -2147483649.0
  // below does not.
  EXPECT_EQ(TruncateToInteger<int32_t>(-2147483648.9), INT32_MIN);
  EXPECT_EQ(TruncateToInteger<uint32_t>(-0.9), 0u);
  EXPECT_EQ(TruncateToInteger<int64_t>(-0x1p63), INT64_MIN);
  EXPECT_FALSE(TruncateToInteger<int32_t>(-2147483649.0));
  // One past INT64_MAX, which a double cannot hold exactly: converted to double, that limit rounds
  // up to this very value.
  EXPECT_FALSE(TruncateToInteger<int64_t>(0x1p63));
  EXPECT_FALSE(TruncateToInteger<int32_t>(NAN));

  EXPECT_EQ(SaturateToInteger<int32_t>(1e300), INT32_MAX);
  EXPECT_EQ(SaturateToInteger<uint32_t>(-5), 0u);
  EXPECT_EQ(SaturateToInteger<int64_t>(NAN), 0);
}

}  // namespace
}  // namespace jvx
