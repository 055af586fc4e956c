/*
 * Evaluates the scalar functions on arguments that are already computed. ApplyScalarFunction first
 * checks the arguments against the signature of the function, and the code after that check relies
 * on their number and kinds. It then hands the work to a helper for text, rounding or plain
 * mathematics. Text that has to be built goes into the caller's buffer and the result is a view of
 * it, so the buffer must outlive the result and stay unchanged while the result is in use.
 */
#include "formula/language/scalar_functions.h"

#include <algorithm>
#include <cmath>

#include "base/checked.h"
#include "base/power.h"
#include "base/text/case_mapping.h"
#include "base/utf16.h"

namespace jvx::QFormulaParser {
namespace {

using enum FunctionId;

bool IsOfKind(const COperandValue& value, char letter) {
  switch (letter) {
    case 't':
      return value.IsText();
    case 'n':
      return value.IsNumber();
    case 'i':
      return value.IsInteger();
    default:
      return value.kind == OperandKind::kBinary;
  }
}

// The result is a view of `buffer`. `text` must not lie in that buffer, because the resize can
// move its storage.
std::u16string_view MapCase(FunctionId function, std::u16string_view text, std::u16string& buffer) {
  constexpr size_t kMostUnitsForOne = 3;
  // Leaves room for three units per unit of text and one more, so 4 units need 13. A buffer that
  // is already larger keeps its size.
  buffer.resize(std::max(buffer.size(), text.size() * kMostUnitsForOne + 1));
  const std::optional<std::u16string_view> mapped =
      function == kMakeUpper ? ToUpperBuffer(buffer, text) : ToLowerBuffer(buffer, text);
  ThrowNotSupportedIfFalse(mapped.has_value());
  return *mapped;
}

// `start` counts from 1. A start of 0 selects from the first character, and one beyond the end
// from the last.
std::u16string_view Substring(std::u16string_view text, size_t start, size_t length) {
  // With 5 characters, a start of 2 skips 1 and a start of 9 skips 4. The lower bound of 1 keeps
  // the unsigned subtraction from wrapping when the start is 0 or the text is empty.
  const size_t skipped = std::max<size_t>(std::min(start, CodePointLength(text)), 1) - 1;
  return CutToCodePoints(text.substr(UnitsForCodePoints(text, skipped)), length);
}

// Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3. A NaN takes the second
// branch and stays NaN.
double RoundHalfAway(double x) { return x >= 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5); }

// Keeps `digits` digits after the point, or cuts -`digits` before it. When the value times
// 10^digits leaves the range of doubles, the value has no digit that fine and stays as it is; when
// 10^-digits does, no double reaches that place and the value comes to 0.
double CutToDigits(FunctionId function, double x, int32_t digits) {
  const auto cut = [function](double y) {
    return function == kRound ? RoundHalfAway(y) : std::trunc(y);
  };
  // The factor is a positive power of ten for either sign of `digits`. Rounding 1234.567 to 2
  // digits gives 123457 / 100 = 1234.57, and to -2 digits 12 * 100 = 1200. The lower bound is
  // there because the absolute value of INT32_MIN does not fit an int32_t.
  const double factor = RaiseToIntPower(10, std::abs(std::max(digits, -INT32_MAX)));
  if (digits >= 0) {
    const double scaled = x * factor;
    return std::isfinite(scaled) ? cut(scaled) / factor : x;
  }
  // Multiplying by 0.0 instead of returning 0 keeps a NaN a NaN and preserves the sign of x.
  return std::isfinite(factor) ? cut(x / factor) * factor : x * 0.0;
}

// A divisor of -1 leaves no remainder, and answering it here avoids the overflow of the lowest
// integer % -1. The sign follows the dividend, so -7 and 3 give -1.
int64_t Remainder(int64_t dividend, int64_t divisor) {
  return divisor == 0 || divisor == -1 ? 0 : dividend % divisor;
}

COperandValue ApplyToNumber(FunctionId function, double x) {
  switch (function) {
    case kCeiling:
      // A plain cast of a double outside the range of int64_t would be undefined, hence the helper
      // here and for kFloor.
      return COperandValue::Integer(SaturateToInteger<int64_t>(std::ceil(x)));
    case kFloor:
      return COperandValue::Integer(SaturateToInteger<int64_t>(std::floor(x)));
    case kSign:
      // Both comparisons are false for 0 and for NaN, so either gives 0.
      return COperandValue::Integer((x > 0) - (x < 0));
    case kAbs:
      return COperandValue::Real(std::abs(x));
    case kAcos:
      return COperandValue::Real(std::acos(x));
    case kAsin:
      return COperandValue::Real(std::asin(x));
    case kAtan:
      return COperandValue::Real(std::atan(x));
    case kCos:
      return COperandValue::Real(std::cos(x));
    case kSin:
      return COperandValue::Real(std::sin(x));
    case kTan:
      return COperandValue::Real(std::tan(x));
    case kLog:
      return COperandValue::Real(std::log(x));
    case kLog10:
      return COperandValue::Real(std::log10(x));
    default:
      ThrowNotSupportedException();
  }
}

}  // namespace

bool MatchesSignature(Operands arguments, std::string_view signature) {
  // std::ranges::equal would answer false for a different length, so the count needs this test of
  // its own to become an exception.
  ThrowNotSupportedIfFalse(arguments.size() == signature.size());
  return std::ranges::equal(arguments, signature, [](const Operand* argument, char letter) {
    return IsOfKind(*argument, letter);
  });
}

std::string_view ScalarSignature(FunctionId function) {
  switch (function) {
    case kMakeUpper:
    case kMakeLower:
    case kCharLength:
      return "t";
    case kConcat:
      return "tt";
    case kSubstring:
      return "tnn";
    case kMod:
      return "ii";
    case kPower:
    case kRound:
    case kTruncate:
      return "ni";
    default:
      // Relies on the order of FunctionId: the ids from kAbs on take one number unless a case
      // above says otherwise. A new id placed there with other arguments needs its own case.
      ThrowNotSupportedIfFalse(function >= kAbs);
      return "n";
  }
}

COperandValue ApplyScalarFunction(FunctionId function, Operands arguments, std::u16string& buffer) {
  ThrowNotSupportedIfFalse(MatchesSignature(arguments, ScalarSignature(function)));
  // The signatures have at least one letter, so both ends exist once the check has passed. With a
  // single argument they are the same value.
  const COperandValue& first = *arguments.front();
  const COperandValue& last = *arguments.back();
  switch (function) {
    case kMakeUpper:
    case kMakeLower:
      return COperandValue::Text(MapCase(function, first.text, buffer));
    case kCharLength:
      return COperandValue::Integer(std::ssize(first.text));
    case kConcat:
      // The assignment overwrites `buffer` before the second text is read, so that text must not
      // lie in it.
      return COperandValue::Text(buffer.assign(first.text).append(last.text));
    case kSubstring:
      // Start and length may be reals and lose their fraction. A negative one does not fit 32
      // unsigned bits and throws.
      return COperandValue::Text(
          Substring(first.text, GetUInt32Arg(*arguments[1]), GetUInt32Arg(last)));
    case kMod:
      return COperandValue::Integer(Remainder(first.integer, last.integer));
    case kPower:
      return COperandValue::Real(
          RaiseToIntPower(first.GetAsReal(), static_cast<int32_t>(last.integer)));
    case kRound:
    case kTruncate:
      return COperandValue::Real(CutToDigits(function, first.GetAsReal(), GetInt32Arg(last)));
    default:
      return ApplyToNumber(function, first.GetAsReal());
  }
}

}  // namespace jvx::QFormulaParser
