// Numbers as text, with ASCII digits, no grouping, and the symbols that the thread's locale gives
// those digits.

#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace jvx {

struct DoubleFormat {
  static constexpr int32_t kUnset = -1;

  // 'f' fixed; 'e' or 'E' scientific, as in 1.25e5; 'g' or 'G' whichever suits the size.
  char16_t conversion = u'f';
  int32_t precision = kUnset;  // digits after the decimal symbol; 6 when unset
  int32_t width = kUnset;
  bool zero_padded = false;
};

// Rounds the shortest decimal form of the value, halves to even. Unlike printf, it never shows the
// binary error: 0.1 has only zeros after the 1, and 2.675 rounds to 2.68.
std::u16string FormatDouble(double value, const DoubleFormat& format);

// Scientific with 14 digits, less trailing zeros and an exponent of 0: 1.25e5, 1e-7, 3.
std::u16string DoubleToText(double value);

// Removes the zeros that end a fraction, and a decimal symbol left bare. An exponent stays.
std::u16string TrimTrailingZeros(std::u16string text);

// The same in every locale. A negative `value` is in two's complement.
std::u16string IntegerToText(uint64_t value, bool negative);
std::u16string IntegerToText(std::integral auto value) {
  return IntegerToText(static_cast<uint64_t>(value), std::cmp_less(value, 0));
}

struct ParsedDouble {
  double value = 0;
  size_t stop = 0;  // the units that were read
};

// Reads the number that starts the text, after any white space. Its separator is the locale's or
// '.'.
ParsedDouble ParseDoubleLocale(std::u16string_view text);

// A text that is one number, with '.', ',' or the locale's separator. Empty when anything follows
// the number, or the text has 2048 units or more. An empty text is 0.
std::optional<double> TryParseDouble(std::u16string_view text);
// The same for any length, and 0 when anything follows the number.
double ParseDoubleAnySeparator(std::u16string_view text);

// The number that starts the text, with '.' in every locale. 0 when there is none.
double TextToDouble(std::u16string_view text);
// The integer that starts the text, in the digits of any script. Wraps around; 0 when there is
// none.
int64_t TextToInt64(std::u16string_view text);
// The same, but stops at the ends of the range.
int64_t TextToInt64Clamped(std::u16string_view text);
// As the C library's _wtol: white space, a sign and ASCII digits. Stops at the ends of the range;
// 0 when there are no digits.
int32_t TextToInt32(std::u16string_view text);

}  // namespace jvx
