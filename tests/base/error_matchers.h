#pragma once

#include <gmock/gmock.h>

#include <cstdint>
#include <exception>

#include "base/exception.h"

namespace jvx {

// EXPECT_THAT([&] { table.Open(); }, FailsWith(ErrorCode::kNotFound));
MATCHER_P(FailsWith, code, "fails with code " + std::to_string(static_cast<int32_t>(code))) {
  try {
    arg();
  } catch (const std::exception& exception) {
    const ErrorCode actual = ErrorOf(exception).code();
    *result_listener << "fails with code " << static_cast<int32_t>(actual);
    return actual == code;
  }
  *result_listener << "does not fail";
  return false;
}

}  // namespace jvx
