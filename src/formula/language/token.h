#pragma once

#include <cstdint>
#include <string>

#include "formula/language/value.h"

namespace jvx::QFormulaParser {

enum class TokenRole : uint8_t { kOperator, kOperand, kFunction };

enum class TokenCode : uint8_t {
  kNull = 2,
  kNotNull = 3,
  kOpen = 4,
  kClose = 5,
  kNot = 6,
  kAnd = 7,
  kOr = 8,
  kComplement = 9,
  kBitOr = 10,
  kBitAnd = 11,
  kBitXor = 12,
  kAdd = 13,
  kSubtract = 14,
  kNegate = 15,
  kMultiply = 16,
  kDivide = 17,
  kEqual = 18,
  kNotEqual = 19,
  kGreaterOrEqual = 20,
  kLessOrEqual = 21,
  kGreater = 22,
  kLess = 23,
  kComma = 24,
  kName = 25,  // of a field, a parameter or a function
  kConstant = 27,
  kLike = 28,
  kNotLike = 29,
  kBetween = 30,
  kNotBetween = 31,
  kIs = 32,
  kCurrentDate = 33,  // the tokenizer turns it into a constant
  kNone = 34,
};

constexpr bool IsBetween(TokenCode code) {
  return code == TokenCode::kBetween || code == TokenCode::kNotBetween;
}

// The comparison that says the same of its operands in the other order.
constexpr TokenCode Mirrored(TokenCode code) {
  switch (code) {
    case TokenCode::kLess:
      return TokenCode::kGreater;
    case TokenCode::kLessOrEqual:
      return TokenCode::kGreaterOrEqual;
    case TokenCode::kGreater:
      return TokenCode::kLess;
    case TokenCode::kGreaterOrEqual:
      return TokenCode::kLessOrEqual;
    default:
      return code;
  }
}

// Decides which tokens may follow each other, and which step of the evaluator runs an operator.
enum class SyntaxClass : uint8_t {
  kBoolean,  // TRUE and FALSE
  kOperand,  // any other constant, NULL, a name, a function
  kOpen,
  kClose,
  kComma,
  kNot,
  kLogical,
  kUnary,
  kArithmetic,
  kComparison,
  kEnd,
};

enum class FunctionId : uint8_t {
  // The functions of key formulas.
  kShiftLeft = 0,
  kShiftRight,
  kMinorBits,
  kMajorBits,
  kStrLeft,
  kStrRight,
  kStrMid,
  kTrimLeadSp,
  kTrimTailSp,
  kTrimAllSp,
  kMakeUpper,  // these two serve conditions as well
  kMakeLower,
  kStrToInt,
  kCharCode,
  kFixSL,
  kVarSL,
  kSndx,
  kSndxFix,
  kHash32,
  kHash64,
  kHashedSndx32,
  kHashedSndx64,
  kIsEqualUncertain,
  kHouse,
  kHouseRange,
  kPostalCode,
  kCombine,
  kExcludeSpaces,
  // The functions of conditions.
  kIn = 28,
  kNotIn,
  kCharLength,
  kConcat,
  kSubstring,
  kAbs,
  kAcos,
  kAsin,
  kAtan,
  kCeiling,
  kCos,
  kFloor,
  kLog,
  kLog10,
  kMod,
  kPower,
  kRound,
  kSign,
  kSin,
  kTan,
  kTruncate,
};

// A list function follows its first operand: x IN (1, 2).
constexpr bool IsListFunction(FunctionId id) {
  return id == FunctionId::kIn || id == FunctionId::kNotIn;
}

struct CToken {
  bool IsName() const { return role == TokenRole::kOperand && code == TokenCode::kName; }
  bool IsParameter() const { return IsName() && text.starts_with(u'$'); }
  bool IsField() const { return IsName() && !text.starts_with(u'$'); }
  bool IsNullConstant() const { return code == TokenCode::kNull || code == TokenCode::kNotNull; }

  TokenRole role = TokenRole::kOperator;
  TokenCode code = TokenCode::kNone;
  SyntaxClass syntax_class = SyntaxClass::kEnd;
  OperandKind kind = OperandKind::kNone;  // of a constant, or of the result
  uint8_t precedence = 0;
  bool binary = false;
  FunctionId function = {};
  uint32_t argument_count = 0;  // of a function, once compiled; of IN, the length of its list
  uint32_t name_index = 0;      // of a name: its place among the fields or the parameters
  int64_t date = 0;             // of a date constant
  // A keyword in its standard spelling, a name as it was first written, the digits of a number,
  // the value of a string, or a whole date literal.
  std::u16string text = {};
};

}  // namespace jvx::QFormulaParser
