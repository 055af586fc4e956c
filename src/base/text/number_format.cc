#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "base/power.h"
#include "base/text/number_text.h"
#include "base/text/thread_locale.h"

namespace jvx {
namespace {

constexpr int32_t kDefaultPrecision = 6;
// The digits after the first that DoubleToText writes before it trims.
constexpr int32_t kDoubleTextPrecision = 13;

// The shortest decimal digits that read back as a given double. Place 0 holds the units, place 1
// the tens and place -1 the tenths.
class Decimal {
 public:
  explicit Decimal(double magnitude) {
    char* const first = digits_.data();
    char* const end =
        std::to_chars(first, first + digits_.size(), magnitude, std::chars_format::scientific).ptr;
    char* const letter = std::find(first, end, 'e');
    std::from_chars(letter + (letter[1] == '+' ? 2 : 1), end, top_place_);
    count_ = std::remove(first, letter, '.') - first;
  }

  int32_t top_place() const { return top_place_; }

  char16_t DigitAt(int64_t place) const {
    const int64_t index = top_place_ - place;
    return index >= 0 && index < count_ ? digits_[index] : u'0';
  }

  // Drops the digits below `place`. Halves go to the even neighbour.
  void RoundTo(int64_t place) {
    int64_t kept = top_place_ - place + 1;
    if (kept >= count_) return;
    const char16_t dropped = DigitAt(place - 1);
    const bool is_half = dropped == u'5' && kept + 1 == count_;
    const bool up = is_half ? DigitAt(place) % 2 != 0 : dropped >= u'5';
    if (up) {
      while (kept > 0 && digits_[kept - 1] == '9') --kept;
      if (kept == 0) {
        digits_[kept++] = '0';
        ++top_place_;
      }
      ++digits_[kept - 1];
    }
    count_ = kept;
  }

 private:
  std::array<char, 32> digits_;
  int64_t count_;
  int32_t top_place_ = 0;
};

// The digits from `top_place` down, with the decimal symbol after `units_place`.
std::u16string WriteDigits(const Decimal& number, int64_t top_place, int64_t units_place,
                           int32_t precision, const NumberSymbols& symbols) {
  std::u16string text;
  for (int64_t place = top_place; place >= units_place - precision; --place) {
    if (place == units_place - 1) text += symbols.decimal;
    text += number.DigitAt(place);
  }
  return text;
}

std::u16string WriteScientific(Decimal number, int32_t precision, char16_t letter,
                               const NumberSymbols& symbols) {
  number.RoundTo(int64_t{number.top_place()} - precision);
  const int32_t exponent = number.top_place();
  std::u16string text = WriteDigits(number, exponent, exponent, precision, symbols) + letter;
  if (exponent < 0) text += symbols.minus;
  return text + IntegerToText(std::abs(exponent));
}

bool IsGeneral(const DoubleFormat& format) {
  return format.conversion == u'g' || format.conversion == u'G';
}

bool IsFixed(double magnitude, const DoubleFormat& format) {
  if (!IsGeneral(format)) return format.conversion == u'f';
  return magnitude == 0 ||
         (magnitude > 0.0001 && magnitude < RaiseToIntPower(10, format.precision));
}

std::u16string WriteFixed(Decimal number, bool negative, const DoubleFormat& format,
                          const NumberSymbols& symbols) {
  number.RoundTo(-format.precision);
  // Without a fraction the sign stands outside the width.
  const int64_t padded_digits =
      int64_t{format.width} -
      (format.precision == 0 ? 0 : int64_t{format.precision} + 1 + negative);
  const int64_t digits = std::max(number.top_place(), 0) + 1;
  const size_t padding = std::max<int64_t>(padded_digits - digits, 0);

  std::u16string text = WriteDigits(number, digits - 1, 0, format.precision, symbols);
  if (IsGeneral(format)) text = TrimTrailingZeros(std::move(text));
  if (format.zero_padded) text.insert(0, padding, u'0');
  if (negative) text.insert(0, symbols.minus);
  if (!format.zero_padded) text.insert(0, padding, u' ');
  return text;
}

}  // namespace

std::u16string FormatDouble(double value, const DoubleFormat& format) {
  const NumberSymbols& symbols = GetLocaleNumberSymbols();
  DoubleFormat settled = format;
  if (settled.precision < 0) settled.precision = kDefaultPrecision;
  const double magnitude = std::abs(value);
  const bool negative = std::signbit(value);

  std::u16string text;
  if (std::isnan(value)) {
    text = symbols.not_a_number;
  } else if (std::isfinite(value) && IsFixed(magnitude, settled)) {
    text = WriteFixed(Decimal(magnitude), negative, settled, symbols);
  } else {
    const char16_t letter = format.conversion == u'E' || format.conversion == u'G' ? u'E' : u'e';
    if (negative) text = symbols.minus;
    text += std::isinf(value)
                ? symbols.infinity
                : WriteScientific(Decimal(magnitude), settled.precision, letter, symbols);
  }
  if (std::cmp_less(text.size(), format.width)) text.insert(0, format.width - text.size(), u' ');
  return text;
}

std::u16string DoubleToText(double value) {
  constexpr std::u16string_view kZeroExponent = u"e0";
  std::u16string text =
      FormatDouble(value, {.conversion = u'e', .precision = kDoubleTextPrecision});
  if (text.ends_with(kZeroExponent)) text.resize(text.size() - kZeroExponent.size());
  return TrimTrailingZeros(std::move(text));
}

std::u16string TrimTrailingZeros(std::u16string text) {
  const std::u16string& decimal = GetLocaleNumberSymbols().decimal;
  const size_t mantissa_end = std::min(text.find_first_of(u"eE"), text.size());
  const size_t symbol = text.find(decimal);
  if (symbol >= mantissa_end) return text;

  size_t end = text.find_last_not_of(u'0', mantissa_end - 1) + 1;
  if (end == symbol + decimal.size()) end = symbol;
  text.replace(end, mantissa_end - end, end == 0 ? u"0" : u"");
  return text;
}

std::u16string IntegerToText(uint64_t value, bool negative) {
  std::array<char, std::numeric_limits<uint64_t>::digits10 + 2> text = {'-'};
  char* const end =
      std::to_chars(text.data() + negative, text.data() + text.size(), negative ? 0 - value : value)
          .ptr;
  return {text.data(), end};
}

}  // namespace jvx
