/*
 * Evaluates the operators of the formula language on operand values that are already computed.
 * Arithmetic takes an integer or a real path from the kinds of its two operands. Comparison has
 * two stages: OrderValues yields an ordering, and Satisfies turns that ordering into a truth value
 * for one operator. RealsEqualTo runs the same numeric comparison from a value back to the doubles
 * equal to it, so a change of the tolerance reaches both. No state is kept between calls.
 */
#include "formula/language/operators.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/text/compare.h"
#include "base/utf16.h"

namespace jvx::QFormulaParser {
namespace {

// The operands arrive as raw bits, and `division` decides how they are read. The bits of -6
// divided by 2 give -3 when signed, but 9223372036854775805 when unsigned.
uint64_t DivideIntegers(uint64_t left, uint64_t right, Division division) {
  if (right == 0) return 0;
  if (division == Division::kUnsigned) return left / right;
  const auto divisor = static_cast<int64_t>(right);
  // Dividing the lowest int64_t by -1 is undefined in C++ and traps on x86, so the quotient comes
  // from an unsigned negation instead.
  if (divisor == -1) return 0 - left;  // the lowest integer wraps to itself
  return static_cast<uint64_t>(static_cast<int64_t>(left) / divisor);
}

// Works on unsigned values because signed overflow is undefined in C++, while the low 64 bits of a
// sum, difference or product are the same either way. Division does depend on the sign, hence the
// extra parameter.
uint64_t IntegerArithmetic(TokenCode code, uint64_t left, uint64_t right, Division division) {
  switch (code) {
    case TokenCode::kBitOr:
      return left | right;
    case TokenCode::kBitAnd:
      return left & right;
    case TokenCode::kBitXor:
      return left ^ right;
    case TokenCode::kAdd:
      return left + right;
    case TokenCode::kSubtract:
      return left - right;
    case TokenCode::kMultiply:
      return left * right;
    case TokenCode::kDivide:
      return DivideIntegers(left, right, division);
    default:
      ThrowNotSupportedException();
  }
}

double RealArithmetic(TokenCode code, double left, double right) {
  switch (code) {
    case TokenCode::kAdd:
      return left + right;
    case TokenCode::kSubtract:
      return left - right;
    case TokenCode::kMultiply:
      return left * right;
    case TokenCode::kDivide:
      return right == 0 ? 0 : left / right;
    default:
      ThrowNotSupportedException();
  }
}

// Two integers compare exactly. Once a real is involved both sides become doubles, so an integer
// beyond 2^53 may be rounded. The tolerance scales with the larger magnitude: 0.1 + 0.2 equals
// 0.3, yet 0 and 1e-300 differ. Equality is not transitive, so this must not serve as a sort
// order.
std::partial_ordering CompareNumericTokens(const COperandValue& a, const COperandValue& b) {
  if (a.IsInteger() && b.IsInteger()) return a.integer <=> b.integer;
  const double left = a.GetAsReal();
  const double right = b.GetAsReal();
  constexpr double kRelativeTolerance = 4 * std::numeric_limits<double>::epsilon();
  const double tolerance = std::max(std::abs(left), std::abs(right)) * kRelativeTolerance;
  // An infinity would be within its own tolerance of everything.
  const bool close = std::isfinite(tolerance) && std::abs(left - right) <= tolerance;
  return close ? std::partial_ordering::equivalent : left <=> right;
}

std::strong_ordering CompareStringTokens(std::u16string_view a, std::u16string_view b,
                                         LetterCase letter_case) {
  return (letter_case == LetterCase::kRespected ? a.compare(b) : CompareNoCase(a, b)) <=> 0;
}

}  // namespace

COperandValue ApplyArithmetic(TokenCode code, const COperandValue& left, const COperandValue& right,
                              Division division) {
  // Two integers stay integers, so 7 / 2 gives 3, while one real operand makes both real and 7 /
  // 2.0 gives 3.5.
  if (left.IsInteger() && right.IsInteger()) {
    return COperandValue::Integer(
        static_cast<int64_t>(IntegerArithmetic(code, static_cast<uint64_t>(left.integer),
                                               static_cast<uint64_t>(right.integer), division)));
  }
  ThrowNotSupportedIfFalse(left.IsNumber() && right.IsNumber());
  return COperandValue::Real(RealArithmetic(code, left.GetAsReal(), right.GetAsReal()));
}

COperandValue ApplyUnary(TokenCode code, const COperandValue& operand) {
  const bool negate = code == TokenCode::kNegate;
  if (negate && operand.IsReal()) return COperandValue::Real(-operand.real);
  ThrowNotSupportedIfFalse(operand.IsInteger());
  const auto bits = static_cast<uint64_t>(operand.integer);
  // Negating the unsigned bits lets the lowest integer wrap to itself instead of overflowing.
  return COperandValue::Integer(static_cast<int64_t>(negate ? 0 - bits : ~bits));
}

std::partial_ordering OrderValues(const COperandValue& left, const COperandValue& right,
                                  LetterCase letter_case) {
  if (left.IsNumber() && right.IsNumber()) return CompareNumericTokens(left, right);
  if (left.IsText() && right.IsText())
    return CompareStringTokens(left.text, right.text, letter_case);
  ThrowNotSupportedIfFalse(left.kind == OperandKind::kDateTime && right.kind == left.kind);
  return left.integer <=> right.integer;
}

// Steps through neighbouring doubles and asks CompareNumericTokens about each. For 1.0 this gives
// 13 values: eight below, where doubles lie half as far apart, 1.0 itself and four above.
std::vector<double> RealsEqualTo(double real) {
  const COperandValue centre = COperandValue::Real(real);
  const auto equal = [&](double other) {
    return std::is_eq(CompareNumericTokens(COperandValue::Real(other), centre));
  };
  std::vector<double> reals;
  if (!equal(real)) return reals;
  // The reals within the tolerance are one unbroken run. An infinity is its own neighbour.
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  double low = real;
  // At an infinity std::nextafter returns its argument, so the test against `low` is what ends the
  // walk there.
  for (double next = std::nextafter(low, -kInfinity); next != low && equal(next);
       next = std::nextafter(low, -kInfinity)) {
    low = next;
  }
  reals.push_back(low);
  for (double next = std::nextafter(low, kInfinity); next != reals.back() && equal(next);
       next = std::nextafter(next, kInfinity)) {
    reals.push_back(next);
  }
  return reals;
}

bool CompareConstants(TokenCode code, const COperandValue& left, const COperandValue& right,
                      LetterCase letter_case) {
  ThrowNotSupportedIfFalse(!left.IsText() || code == TokenCode::kEqual ||
                           code == TokenCode::kNotEqual);
  return Satisfies(code, OrderValues(left, right, letter_case));
}

// Only the latest % ever has to take more characters, so the work is at worst the product of the
// two lengths.
bool MatchLikePattern(std::u16string_view pattern, std::u16string_view text) {
  constexpr size_t kNoRun = std::u16string_view::npos;
  // Where to resume after a mismatch: `after_run` is the place just past the latest %, and
  // `run_end` is how far that % has reached in the text.
  size_t after_run = kNoRun;  // in the pattern
  size_t run_end = 0;         // in the text
  size_t p = 0;
  size_t t = 0;
  while (t < text.size()) {
    const bool in_pattern = p < pattern.size();
    const size_t units = CharUnitsAt(text, t);
    if (in_pattern && pattern[p] == u'%') {
      if (++p == pattern.size()) return true;
      after_run = p;
      run_end = t;
    } else if (in_pattern && pattern[p] == u'_') {
      ++p;
      // A surrogate pair counts as one character, so _ passes over both of its units.
      t += units;
    } else if (in_pattern && pattern[p] == text[t] &&
               pattern.substr(p, CharUnitsAt(pattern, p)) == text.substr(t, units)) {
      p += units;
      t += units;
    } else if (after_run != kNoRun) {
      // The latest % takes one more character and the pattern after it is tried again. With %ab on
      // "aab", b fails against the second a, so % takes the first a and ab then matches from index
      // 1.
      p = after_run;
      t = run_end += CharUnitsAt(text, run_end);
    } else {
      return false;
    }
  }
  // The text is used up, so what is left of the pattern may hold nothing but %: a%% matches "a",
  // and a_ does not.
  return pattern.find_first_not_of(u'%', p) == std::u16string_view::npos;
}

}  // namespace jvx::QFormulaParser
