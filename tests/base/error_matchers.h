#pragma once

#include <gmock/gmock.h>

#include <cstdint>
#include <exception>
#include <type_traits>

#include "base/exception.h"
#include "platform/com/com_error.h"

namespace jvx {

// EXPECT_THAT([&] { table.Open(); }, FailsWith(ErrorCode::kNotFound));
// An HRESULT is that of a ComError: EXPECT_THAT([&] { Bind(edge); }, FailsWith(E_NOINTERFACE));
MATCHER_P(FailsWith, code, "fails with code " + std::to_string(static_cast<int32_t>(code))) {
  try {
    arg();
  } catch (const std::exception& exception) {
    if constexpr (std::is_same_v<code_type, HRESULT>) {
      const auto* error = dynamic_cast<const ComError*>(&exception);
      if (!error) {
        *result_listener << "fails with no HRESULT: " << exception.what();
        return false;
      }
      *result_listener << "fails with code " << error->result();
      return error->result() == code;
    } else {
      const ErrorCode actual = ErrorOf(exception).code();
      *result_listener << "fails with code " << static_cast<int32_t>(actual);
      return actual == code;
    }
  }
  *result_listener << "does not fail";
  return false;
}

// EXPECT_THAT([&] { index.Load(); }, FailsNaming(u"Z:\\maps\\a.jvi")): the error's first text,
// which names the file whose data failed, whatever the code.
MATCHER_P(FailsNaming, first_text, "fails naming " + testing::PrintToString(first_text)) {
  try {
    arg();
  } catch (const std::exception& exception) {
    const CIMExceptionImpl error = ErrorOf(exception);
    *result_listener << "fails with code " << static_cast<int32_t>(error.code()) << " naming "
                     << testing::PrintToString(std::u16string(error.first_text()));
    return error.first_text() == first_text;
  }
  *result_listener << "does not fail";
  return false;
}

}  // namespace jvx
