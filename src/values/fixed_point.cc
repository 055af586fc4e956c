/*
 * Parses, rescales and prints decimals held as a 64-bit integer and a count of decimals. The
 * parsers collect digits in an unsigned magnitude and apply the sign last, so the whole int64_t
 * range can be read. A text with an exponent has its mantissa read by ParseFixedPtPlain with all
 * its decimals, then shifted by ApplyExponent, and is rounded to the wanted decimals only at the
 * end. Numbers that do not fit come back empty rather than wrapped.
 */
#include "values/fixed_point.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <limits>

#include "base/text/number_text.h"
#include "base/text/thread_locale.h"
#include "base/text/tokens.h"

namespace jvx {
namespace {

constexpr int32_t kMinExponent = -307;
constexpr int32_t kMaxExponent = 308;

uint64_t Magnitude(int64_t value) {
  // Negating after the cast keeps the lowest int64_t defined: it gives 2^63, which int64_t cannot
  // hold. WithSign turns that back into the lowest value.
  return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

int64_t WithSign(uint64_t magnitude, bool negative) {
  return static_cast<int64_t>(negative ? 0 - magnitude : magnitude);
}

std::optional<int64_t> TimesPowerOfTen(int64_t value, uint32_t power) {
  int64_t product;
  // The power is tested first, because Pow10Int64 indexes a table that ends at
  // kMaxFixedPtDecimals.
  if (power > kMaxFixedPtDecimals || __builtin_mul_overflow(value, Pow10Int64(power), &product)) {
    return std::nullopt;
  }
  return product;
}

char16_t DecimalSeparator() { return GetLocaleNumberSymbols().decimal.front(); }

// The Take functions remove what they recognise from the front of `text`.

// True for a minus.
bool TakeSign(std::u16string_view& text) {
  const bool negative = text.starts_with(u'-');
  if (negative || text.starts_with(u'+')) text.remove_prefix(1);
  return negative;
}

bool TakeSeparator(std::u16string_view& text) {
  if (text.empty()) return false;
  if (text[0] != u'.' && text[0] != u',' && text[0] != DecimalSeparator()) return false;
  text.remove_prefix(1);
  return true;
}

std::optional<uint32_t> TakeDigit(std::u16string_view& text) {
  if (text.empty()) return std::nullopt;
  size_t units = 0;
  UChar32 character;
  // Reads a surrogate pair as one character, so digits outside the basic plane count too; `units`
  // is then 2. The text is shortened only once the character has proved to be a digit.
  U16_NEXT(text.data(), units, text.size(), character);
  const int32_t digit = character < 0x80 ? character - u'0' : u_charDigitValue(character);
  if (digit < 0 || digit > 9) return std::nullopt;
  text.remove_prefix(units);
  return digit;
}

// False when the number outgrows 64 bits.
bool AppendDigit(uint64_t& number, uint32_t digit) {
  return !__builtin_mul_overflow(number, 10, &number) &&
         !__builtin_add_overflow(number, digit, &number);
}

std::optional<int32_t> ParseExponent(std::u16string_view text, bool lenient) {
  std::u16string_view rest = TrimLeft(text);
  const bool negative = TakeSign(rest);
  int32_t exponent = 0;
  while (const auto digit = TakeDigit(rest)) {
    exponent = exponent * 10 + static_cast<int32_t>(*digit);
    // Tested after each digit, so the exponent stays below 3100 and cannot overflow however long
    // the text is.
    if (exponent > (negative ? -kMinExponent : kMaxExponent)) return std::nullopt;
    // Moves on only after a digit. A sign or blank with no digit behind it therefore stays in
    // `text` and fails a strict parse, while nothing at all after the letter is an exponent of 0.
    text = rest;
  }
  if (!lenient && !text.empty()) return std::nullopt;
  return negative ? -exponent : exponent;
}

// Moves the separator where it can, and changes the digits only for the remainder.
std::optional<FixedPt> ApplyExponent(FixedPt mantissa, int32_t exponent) {
  const auto places = static_cast<uint32_t>(Magnitude(exponent));
  if (exponent >= 0) {
    // 1.25 with exponent 3 is raw 125 with 2 decimals: the separator moves 2 places, and the last
    // place multiplies raw to 1250 with 0 decimals.
    const uint32_t moved = std::min(places, mantissa.decimals);
    const std::optional<int64_t> raw = TimesPowerOfTen(mantissa.raw, places - moved);
    if (!raw) return std::nullopt;
    return FixedPt{*raw, mantissa.decimals - moved};
  }
  if (places > kMaxFixedPtDecimals) return FixedPt{0, mantissa.decimals};
  // 1.25 with exponent -17 can gain only 16 decimals before it reaches 18, so the last place
  // divides raw: 125 / 10 rounds to 13. The test above keeps the power within the table.
  const uint32_t moved = std::min(places, kMaxFixedPtDecimals - mantissa.decimals);
  return FixedPt{RoundDivInt64(mantissa.raw, Pow10Int64(places - moved)),
                 mantissa.decimals + moved};
}

}  // namespace

int64_t RoundDivInt64(int64_t a, int64_t b) {
  const uint64_t divisor = Magnitude(b);
  const uint64_t remainder = Magnitude(a) % divisor;
  // Rounding on magnitudes treats both signs alike: for -25 / 10 the remainder 5 is not less than
  // 10 - 5, so 2 becomes 3 and the result is -3.
  const uint64_t quotient = Magnitude(a) / divisor + (remainder >= divisor - remainder ? 1 : 0);
  return WithSign(quotient, (a < 0) != (b < 0));
}

std::optional<FixedPt> RescaleFixedPt(FixedPt value, uint32_t decimals) {
  if (decimals > kMaxFixedPtDecimals) return std::nullopt;
  // Fewer decimals only shrink raw, so this branch always fits; 1.25 at one decimal becomes 1.3.
  // More decimals multiply raw and can fail.
  if (decimals < value.decimals) {
    return FixedPt{RoundDivInt64(value.raw, Pow10Int64(value.decimals - decimals)), decimals};
  }
  const std::optional<int64_t> raw = TimesPowerOfTen(value.raw, decimals - value.decimals);
  if (!raw) return std::nullopt;
  return FixedPt{*raw, decimals};
}

std::optional<FixedPt> ParseFixedPtPlain(std::u16string_view text, uint32_t wanted_decimals,
                                         FixedPtParseFlags flags) {
  const bool negative = TakeSign(text);
  uint64_t magnitude = 0;
  uint32_t decimals = 0;
  while (const auto digit = TakeDigit(text)) {
    if (!AppendDigit(magnitude, *digit)) return std::nullopt;
  }
  // The first separator always starts the decimals, so "1,234" is 1.234 and not a thousand; a
  // second one is foreign text.
  if (TakeSeparator(text)) {
    while (const auto digit = TakeDigit(text)) {
      // The digit is already taken, so surplus decimals are dropped without counting as foreign
      // text. With 2 wanted, "12,345" gives raw 1234.
      if (decimals == wanted_decimals && !flags.keep_more_decimals) continue;
      if (++decimals > kMaxFixedPtDecimals || !AppendDigit(magnitude, *digit)) return std::nullopt;
    }
  }
  if (!text.empty() && !flags.lenient) return std::nullopt;

  using Limits = std::numeric_limits<int64_t>;
  // A negative number may reach 2^63, a positive one only 2^63 - 1.
  if (magnitude > Magnitude(negative ? Limits::min() : Limits::max())) return std::nullopt;
  const FixedPt value{WithSign(magnitude, negative), decimals};
  const bool pad = decimals < wanted_decimals && !flags.keep_fewer_decimals;
  return pad ? RescaleFixedPt(value, wanted_decimals) : value;
}

std::optional<FixedPt> ParseFixedPtText(std::u16string_view text, uint32_t wanted_decimals,
                                        FixedPtParseFlags flags) {
  size_t mark = text.find(u'E');
  if (mark == text.npos) mark = text.find(u'e');
  if (mark == text.npos) return ParseFixedPtPlain(text, wanted_decimals, flags);

  // Keeps each decimal of the mantissa, since the exponent may move it before the separator. With
  // 0 wanted, "1.25E1" becomes 12.5 and then rounds to 13, whereas a plain "12.5" is cut to 12.
  const std::optional<FixedPt> mantissa = ParseFixedPtPlain(
      text.substr(0, mark), 0, {.keep_fewer_decimals = true, .keep_more_decimals = true});
  // A lenient parse ends before it reaches the letter, and a strict one fails.
  if (!mantissa) return ParseFixedPtPlain(text, wanted_decimals, flags);

  const std::optional<int32_t> exponent = ParseExponent(text.substr(mark + 1), flags.lenient);
  if (!exponent) return std::nullopt;
  const std::optional<FixedPt> value = ApplyExponent(*mantissa, *exponent);
  if (!value) return std::nullopt;
  const bool keep =
      value->decimals < wanted_decimals ? flags.keep_fewer_decimals : flags.keep_more_decimals;
  return keep ? value : RescaleFixedPt(*value, wanted_decimals);
}

std::u16string FixedPtToText(FixedPt value) {
  std::u16string text = IntegerToText(Magnitude(value.raw));
  if (value.decimals > 0) {
    // Pads until one digit stands before the separator: raw 5 with 2 decimals goes from "5" to
    // "005" to "0.05". The minus comes last so that it is not counted as a digit.
    if (text.size() <= value.decimals) text.insert(0, value.decimals + 1 - text.size(), u'0');
    text.insert(text.size() - value.decimals, 1, DecimalSeparator());
  }
  if (value.raw < 0) text.insert(0, 1, u'-');
  return text;
}

}  // namespace jvx
