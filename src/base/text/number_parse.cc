#include <unicode/uchar.h>

#include <algorithm>
#include <charconv>
#include <limits>

#include "base/text/number_text.h"
#include "base/text/thread_locale.h"
#include "base/text/tokens.h"
#include "base/thread_variable.h"
#include "base/utf16.h"

namespace jvx {
namespace {

// What a number may be written with, besides '.', 'e' and the ASCII signs.
struct Spelling {
  std::u16string_view decimal = {};
  std::u16string_view plus = {};
  std::u16string_view minus = {};
  std::u16string_view exponent = {};
  bool allows_comma = false;
};

Spelling LocaleSpelling(bool allows_comma) {
  const NumberSymbols& symbols = GetLocaleNumberSymbols();
  return {symbols.decimal, symbols.plus, symbols.minus, symbols.exponent, allows_comma};
}

// Removes `symbol` from the front of `rest`, if it is there.
bool Take(std::u16string_view& rest, std::u16string_view symbol) {
  if (symbol.empty() || !rest.starts_with(symbol)) return false;
  rest.remove_prefix(symbol.size());
  return true;
}

// True for a minus.
bool TakeSign(std::u16string_view& rest, const Spelling& spelling) {
  if (Take(rest, u"+") || Take(rest, spelling.plus)) return false;
  return Take(rest, u"-") || Take(rest, spelling.minus);
}

std::u16string_view TakeDigits(std::u16string_view& rest) {
  const std::u16string_view digits(rest.begin(), std::ranges::find_if_not(rest, IsDigitChar));
  rest.remove_prefix(digits.size());
  return digits;
}

// 0, and nothing taken, unless digits follow the letter.
int64_t TakeExponent(std::u16string_view& rest, const Spelling& spelling) {
  constexpr int64_t kFarOutOfRange = int64_t{1} << 40;
  std::u16string_view ahead = rest;
  if (!Take(ahead, spelling.exponent) && !Take(ahead, u"e") && !Take(ahead, u"E")) return 0;
  const bool negative = TakeSign(ahead, spelling);
  const std::u16string_view digits = TakeDigits(ahead);
  if (digits.empty()) return 0;

  rest = ahead;
  int64_t exponent = 0;
  for (char16_t digit : digits) exponent = std::min(exponent * 10 + (digit - u'0'), kFarOutOfRange);
  return negative ? -exponent : exponent;
}

double ValueOf(std::u16string_view whole, std::u16string_view fraction, int64_t exponent) {
  // Kept, so that reading a column of numbers does not allocate.
  static const CThreadVariable<std::string> kScratch;
  std::string& text = kScratch.GetInstance();
  text.clear();
  for (const std::u16string_view digits : {whole, fraction}) {
    for (const char16_t digit : digits) {
      if (digit != u'0' || !text.empty()) text += static_cast<char>(digit);
    }
  }
  if (text.empty()) return 0;
  exponent -= std::ssize(fraction);
  const bool is_large = std::ssize(text) + exponent > 0;
  text.append("e").append(std::to_string(exponent));

  double value = 0;
  if (std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc())
    return value;
  return is_large ? std::numeric_limits<double>::infinity() : 0;
}

ParsedDouble Parse(std::u16string_view text, const Spelling& spelling) {
  std::u16string_view rest = TrimLeft(text);
  const size_t start = text.size() - rest.size();
  const bool negative = TakeSign(rest, spelling);
  const std::u16string_view whole = TakeDigits(rest);
  const bool has_fraction = Take(rest, u".") || Take(rest, spelling.decimal) ||
                            (spelling.allows_comma && Take(rest, u","));
  const std::u16string_view fraction = has_fraction ? TakeDigits(rest) : u"";
  if (whole.empty() && fraction.empty()) return {0, start};

  const double magnitude = ValueOf(whole, fraction, TakeExponent(rest, spelling));
  return {negative ? -magnitude : magnitude, text.size() - rest.size()};
}

std::optional<double> ParseWhole(std::u16string_view text) {
  const ParsedDouble number = Parse(text, LocaleSpelling(/*allows_comma=*/true));
  if (number.stop != text.size()) return std::nullopt;
  return number.value;
}

}  // namespace

ParsedDouble ParseDoubleLocale(std::u16string_view text) {
  return Parse(text, LocaleSpelling(/*allows_comma=*/false));
}

std::optional<double> TryParseDouble(std::u16string_view text) {
  constexpr size_t kTooLong = 2048;
  return text.size() < kTooLong ? ParseWhole(text) : std::nullopt;
}

double ParseDoubleAnySeparator(std::u16string_view text) { return ParseWhole(text).value_or(0); }

double TextToDouble(std::u16string_view text) { return Parse(text, {}).value; }

namespace {

struct IntegerText {
  bool negative = false;
  uint64_t magnitude = 0;  // wrapped around where it is past the range
  bool past_range = false;
};

IntegerText ReadInteger(std::u16string_view text) {
  text = TrimLeft(text);
  IntegerText integer = {.negative = TakeSign(text, {})};
  for (size_t i = 0; i < text.size(); i += CharUnitsAt(text, i)) {
    const UChar32 character =
        CharUnitsAt(text, i) == 2 ? U16_GET_SUPPLEMENTARY(text[i], text[i + 1]) : text[i];
    if (!u_isdigit(character)) break;
    const uint64_t digit = static_cast<uint64_t>(u_charDigitValue(character));
    integer.past_range |= integer.magnitude > (UINT64_MAX - digit) / 10;
    integer.magnitude = integer.magnitude * 10 + digit;
  }
  return integer;
}

}  // namespace

int64_t TextToInt64(std::u16string_view text) {
  const IntegerText integer = ReadInteger(text);
  return static_cast<int64_t>(integer.negative ? 0 - integer.magnitude : integer.magnitude);
}

int64_t TextToInt64Clamped(std::u16string_view text) {
  const IntegerText integer = ReadInteger(text);
  const uint64_t largest = uint64_t{INT64_MAX} + integer.negative;
  if (integer.past_range || integer.magnitude > largest) {
    return integer.negative ? INT64_MIN : INT64_MAX;
  }
  return static_cast<int64_t>(integer.negative ? 0 - integer.magnitude : integer.magnitude);
}

}  // namespace jvx
