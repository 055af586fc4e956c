// What the operators of the formula language compute. All throw CNotSupportedException for an
// operator or a kind of operand that they do not take, and none looks at the null flag.

#pragma once

#include <compare>
#include <string_view>
#include <vector>

#include "base/exception.h"
#include "formula/language/token.h"

namespace jvx::QFormulaParser {

// Conditions divide integers as signed numbers. Stored index keys were computed without sign.
enum class Division : bool { kUnsigned, kSigned };

enum class LetterCase : bool { kIgnored, kRespected };

// | & ^ + - * / on two numbers. Integers wrap, and a division by zero gives 0.
COperandValue ApplyArithmetic(TokenCode code, const COperandValue& left, const COperandValue& right,
                              Division division);

// ~ and the unary minus.
COperandValue ApplyUnary(TokenCode code, const COperandValue& operand);

// Orders two numbers, two date-times or two texts. Finite reals are equal within a relative
// tolerance of four epsilons; NaN is unordered. Texts go by UTF-16 units.
std::partial_ordering OrderValues(const COperandValue& left, const COperandValue& right,
                                  LetterCase letter_case);

// Every real that OrderValues finds equal to `real`, in ascending order: `real` and the few
// neighbours within its tolerance, at most eight units in the last place on either side. Empty
// for NaN.
std::vector<double> RealsEqualTo(double real);

// Whether one of = <> < <= > >= holds. None does, not even <>, for unordered values.
inline bool Satisfies(TokenCode code, std::partial_ordering order) {
  switch (code) {
    case TokenCode::kEqual:
      return std::is_eq(order);
    case TokenCode::kNotEqual:
      return std::is_lt(order) || std::is_gt(order);
    case TokenCode::kGreaterOrEqual:
      return std::is_gteq(order);
    case TokenCode::kLessOrEqual:
      return std::is_lteq(order);
    case TokenCode::kGreater:
      return std::is_gt(order);
    case TokenCode::kLess:
      return std::is_lt(order);
    default:
      ThrowNotSupportedException();
  }
}

// A comparison that involves no record: texts take only = and <>.
bool CompareConstants(TokenCode code, const COperandValue& left, const COperandValue& right,
                      LetterCase letter_case);

// Whether the whole text matches: % is any run of characters and _ is one character. Case always
// counts, and there is no escape.
bool MatchLikePattern(std::u16string_view pattern, std::u16string_view text);

}  // namespace jvx::QFormulaParser
