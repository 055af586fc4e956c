// printf-like formatting of UTF-16 text under the thread's locale.
//
// A conversion is %[flags][width][.precision][size]letter; `*` takes a width or a precision from
// the arguments. Of the flags only 0 has an effect.
//
//   d i u x X o   the low 32 bits of an integer, or all 64 with the size I64 or ll; ASCII digits
//   e E f g G     a floating-point number, see FormatDouble
//   s S           a text: UTF-16, or narrow in the thread's code page. Null gives "(null)".
//   c C           one character: c and hc narrow, C and lc a UTF-16 unit
//   p             a pointer
//
// Arguments carry their types, so a missing or unsuitable one throws ErrorCode::kBadValue.

#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "base/utf16.h"

namespace jvx {

// One argument of a format. It borrows its text.
struct FormatArgument {
  FormatArgument(std::integral auto number) : value(static_cast<uint64_t>(number)) {}
  FormatArgument(double number) : value(number) {}
  FormatArgument(std::nullptr_t) : value(static_cast<const void*>(nullptr)) {}
  FormatArgument(const void* pointer) : value(pointer) {}
  FormatArgument(const char16_t* text) : FormatArgument(nullptr) {
    if (text) value = std::u16string_view(text);
  }
  FormatArgument(const char* text) : FormatArgument(nullptr) {
    if (text) value = std::string_view(text);
  }
  FormatArgument(std::u16string_view text) : value(text) {}
  FormatArgument(std::string_view text) : value(text) {}

  std::variant<uint64_t, double, const void*, std::u16string_view, std::string_view> value;
};

std::u16string FormatV(std::u16string_view format, std::initializer_list<FormatArgument> arguments);

template <typename... Args>
std::u16string FormatText(std::u16string_view format, const Args&... args) {
  return FormatV(format, {FormatArgument(args)...});
}

// The same, cut to the target and terminated. Returns the text in the target.
template <typename... Args>
std::u16string_view FormatToBuffer(std::span<char16_t> target, std::u16string_view format,
                                   const Args&... args) {
  return CopyCharsBounded(target, FormatText(format, args...));
}

}  // namespace jvx
