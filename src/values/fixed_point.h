// Decimal numbers that are kept exactly: their arithmetic and their text.

#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace jvx {

inline constexpr uint32_t kMaxFixedPtDecimals = 18;

inline constexpr auto kPowersOfTen = [] {
  std::array<int64_t, kMaxFixedPtDecimals + 1> powers = {1};
  for (size_t n = 1; n < powers.size(); ++n) powers[n] = powers[n - 1] * 10;
  return powers;
}();

constexpr int64_t Pow10Int64(uint32_t n) {
  assert(n <= kMaxFixedPtDecimals);
  return kPowersOfTen[n];
}

// The number raw / 10^decimals.
struct FixedPt {
  int64_t raw = 0;
  uint32_t decimals = 0;  // at most kMaxFixedPtDecimals

  int64_t scale() const { return Pow10Int64(decimals); }
  double ToDouble() const { return static_cast<double>(raw) / static_cast<double>(scale()); }

  // Compares the form, not the number: 1.0 differs from 1.00.
  bool operator==(const FixedPt&) const = default;
};

// a / b to the nearest integer, halves away from zero. `b` is not 0.
int64_t RoundDivInt64(int64_t a, int64_t b);

// The same number with other decimals, rounded. Empty when it does not fit.
std::optional<FixedPt> RescaleFixedPt(FixedPt value, uint32_t decimals);

struct FixedPtParseFlags {
  bool keep_fewer_decimals = false;  // than wanted, rather than pad with zeros
  bool lenient = false;              // end the number at a foreign character, rather than fail
  bool keep_more_decimals = false;   // than wanted, rather than drop them
};

// Reads a sign, digits of any script, and '.', ',' or the thread's decimal symbol. Extra decimals
// are cut, not rounded. A text without digits is 0. Empty when the number does not fit.
std::optional<FixedPt> ParseFixedPtPlain(std::u16string_view text, uint32_t wanted_decimals,
                                         FixedPtParseFlags flags);
// The same with an optional exponent, after which extra decimals are rounded.
std::optional<FixedPt> ParseFixedPtText(std::u16string_view text, uint32_t wanted_decimals,
                                        FixedPtParseFlags flags);

// Writes every decimal, after the thread's decimal symbol.
std::u16string FixedPtToText(FixedPt value);

}  // namespace jvx
