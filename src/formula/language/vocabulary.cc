/*
 * Holds the words and signs of the formula language and the rules for which of them may stand next
 * to each other. Two tables map spellings to token properties, and the match functions search them
 * from the top and build a token from the first entry that fits. The tokenizer uses these tokens
 * as its raw material and changes some of them by context. MayFollow then judges neighbours by
 * syntax class alone, so the class given to an entry decides where it is accepted.
 */
#include "formula/language/vocabulary.h"

#include <algorithm>

#include "base/text/compare.h"

namespace jvx::QFormulaParser {
namespace {

using Class = SyntaxClass;
using Code = TokenCode;
using Id = FunctionId;
using Kind = OperandKind;

// One row of the keyword table. Its text is the standard spelling, which the token receives
// however the word was typed.
struct Keyword {
  std::u16string_view text;
  // A higher number binds more tightly: * at 8 goes before + at 7, and `and` at 4 before `or` at
  // 3.
  uint8_t precedence;
  Code code;
  // For arithmetic this is nominal: the rows say kInteger, but ApplyArithmetic gives a real when
  // either operand is one.
  Kind kind;
  Class syntax_class;
};

// The first match wins, so <= comes before <.
constexpr Keyword kKeywords[] = {
    {u"(", 0, Code::kOpen, Kind::kNone, Class::kOpen},
    {u")", 1, Code::kClose, Kind::kNone, Class::kClose},
    {u",", 2, Code::kComma, Kind::kNone, Class::kComma},
    {u"or", 3, Code::kOr, Kind::kBoolean, Class::kLogical},
    {u"and", 4, Code::kAnd, Kind::kBoolean, Class::kLogical},
    {u"not", 5, Code::kNot, Kind::kBoolean, Class::kNot},
    {u"=", 6, Code::kEqual, Kind::kBoolean, Class::kComparison},
    {u"<>", 6, Code::kNotEqual, Kind::kBoolean, Class::kComparison},
    {u"<=", 6, Code::kLessOrEqual, Kind::kBoolean, Class::kComparison},
    {u">=", 6, Code::kGreaterOrEqual, Kind::kBoolean, Class::kComparison},
    {u"<", 6, Code::kLess, Kind::kBoolean, Class::kComparison},
    {u">", 6, Code::kGreater, Kind::kBoolean, Class::kComparison},
    {u"like", 6, Code::kLike, Kind::kBoolean, Class::kComparison},
    {u"between", 6, Code::kBetween, Kind::kBoolean, Class::kComparison},
    {u"is", 6, Code::kIs, Kind::kBoolean, Class::kComparison},
    {u"+", 7, Code::kAdd, Kind::kInteger, Class::kArithmetic},
    {u"-", 7, Code::kSubtract, Kind::kInteger, Class::kArithmetic},
    {u"*", 8, Code::kMultiply, Kind::kInteger, Class::kArithmetic},
    {u"/", 8, Code::kDivide, Kind::kInteger, Class::kArithmetic},
    {u"|", 9, Code::kBitOr, Kind::kInteger, Class::kArithmetic},
    {u"^", 9, Code::kBitXor, Kind::kInteger, Class::kArithmetic},
    {u"&", 10, Code::kBitAnd, Kind::kInteger, Class::kArithmetic},
    {u"~", kUnaryPrecedence, Code::kComplement, Kind::kInteger, Class::kUnary},
    {u"TRUE", 12, Code::kConstant, Kind::kBoolean, Class::kBoolean},
    {u"FALSE", 12, Code::kConstant, Kind::kBoolean, Class::kBoolean},
    {u"NULL", 12, Code::kNull, Kind::kBoolean, Class::kOperand},
    {u"CURRENT_DATE", 12, Code::kCurrentDate, Kind::kDateTime, Class::kOperand},
};

// One row of the function table. Several names may share an id, as UPPER and MakeUpper do, and
// they then behave alike.
struct Function {
  std::u16string_view name;
  Id id;
  Kind result;
};

// Whole names are compared, so the order of the rows does not matter here. NOT IN has no row,
// because the tokenizer makes kNotIn out of `not` and IN.
constexpr Function kFunctions[] = {
    {u"ShiftLeft", Id::kShiftLeft, Kind::kInteger},
    {u"ShiftRight", Id::kShiftRight, Kind::kInteger},
    {u"MinorBits", Id::kMinorBits, Kind::kInteger},
    {u"MajorBits", Id::kMajorBits, Kind::kInteger},
    {u"StrLeft", Id::kStrLeft, Kind::kText},
    {u"StrRight", Id::kStrRight, Kind::kText},
    {u"StrMid", Id::kStrMid, Kind::kText},
    {u"TrimLeadSp", Id::kTrimLeadSp, Kind::kText},
    {u"TrimTailSp", Id::kTrimTailSp, Kind::kText},
    {u"TrimAllSp", Id::kTrimAllSp, Kind::kText},
    {u"MakeUpper", Id::kMakeUpper, Kind::kText},
    {u"MakeLower", Id::kMakeLower, Kind::kText},
    {u"UPPER", Id::kMakeUpper, Kind::kText},
    {u"LOWER", Id::kMakeLower, Kind::kText},
    {u"StrToInt", Id::kStrToInt, Kind::kInteger},
    {u"CharCode", Id::kCharCode, Kind::kInteger},
    {u"FixSL", Id::kFixSL, Kind::kInteger},
    {u"VarSL", Id::kVarSL, Kind::kInteger},
    {u"Sndx", Id::kSndx, Kind::kBinary},
    {u"SndxFix", Id::kSndxFix, Kind::kInteger},
    {u"Hash32", Id::kHash32, Kind::kInteger},
    {u"Hash64", Id::kHash64, Kind::kInteger},
    {u"HashedSndx32", Id::kHashedSndx32, Kind::kInteger},
    {u"HashedSndx64", Id::kHashedSndx64, Kind::kInteger},
    {u"IsEqualUncertain", Id::kIsEqualUncertain, Kind::kBoolean},
    {u"House", Id::kHouse, Kind::kInteger},
    {u"HouseRange", Id::kHouseRange, Kind::kInteger},
    {u"PostalCode", Id::kPostalCode, Kind::kInteger},
    {u"Combine", Id::kCombine, Kind::kInteger},
    {u"ExcludeSpaces", Id::kExcludeSpaces, Kind::kText},
    {u"CHAR_LENGTH", Id::kCharLength, Kind::kInteger},
    {u"CONCAT", Id::kConcat, Kind::kText},
    {u"SUBSTRING", Id::kSubstring, Kind::kText},
    {u"ABS", Id::kAbs, Kind::kReal},
    {u"ACOS", Id::kAcos, Kind::kReal},
    {u"ASIN", Id::kAsin, Kind::kReal},
    {u"ATAN", Id::kAtan, Kind::kReal},
    {u"CEILING", Id::kCeiling, Kind::kInteger},
    {u"COS", Id::kCos, Kind::kReal},
    {u"FLOOR", Id::kFloor, Kind::kInteger},
    {u"LOG", Id::kLog, Kind::kReal},
    {u"LOG10", Id::kLog10, Kind::kReal},
    {u"MOD", Id::kMod, Kind::kInteger},
    {u"POWER", Id::kPower, Kind::kReal},
    {u"ROUND", Id::kRound, Kind::kReal},
    {u"SIGN", Id::kSign, Kind::kInteger},
    {u"SIN", Id::kSin, Kind::kReal},
    {u"TAN", Id::kTan, Kind::kReal},
    {u"TRUNCATE", Id::kTruncate, Kind::kReal},
    {u"IN", Id::kIn, Kind::kBoolean},
};

bool IsOneOf(Class syntax_class, std::initializer_list<Class> classes) {
  return std::ranges::find(classes, syntax_class) != classes.end();
}

// Signs match as a plain prefix, so <= is found in `<=5`. A word must also end where the keyword
// does, which keeps `or` from matching the start of `order`, and its case is ignored.
bool StartsWith(std::u16string_view text, std::u16string_view keyword) {
  if (!IsNameChar(keyword.front())) return text.starts_with(keyword);
  const size_t size = keyword.size();
  // The size is tested before text[size] is read. A text shorter than the keyword fails here,
  // before the comparison.
  const bool ends_there = text.size() == size || (text.size() > size && !IsNameChar(text[size]));
  return ends_there && EqualsNoCase(text.substr(0, size), keyword);
}

}  // namespace

// TRUE and FALSE give tokens with the same code and kind, so the text is what tells them apart. A
// minus comes out as the binary kSubtract, and the tokenizer turns it into a negation where
// needed.
std::optional<CToken> MatchKeyword(std::u16string_view text) {
  for (const Keyword& keyword : kKeywords) {
    if (!StartsWith(text, keyword.text)) continue;
    const Class of = keyword.syntax_class;
    // The role follows from the class: TRUE, FALSE, NULL and CURRENT_DATE are operands, and the
    // other keywords, parentheses and the comma included, are operators.
    return CToken{.role = IsOneOf(of, {Class::kBoolean, Class::kOperand}) ? TokenRole::kOperand
                                                                          : TokenRole::kOperator,
                  .code = keyword.code,
                  .syntax_class = of,
                  .kind = keyword.kind,
                  .precedence = keyword.precedence,
                  .binary = IsOneOf(of, {Class::kLogical, Class::kArithmetic, Class::kComparison}),
                  .text = std::u16string(keyword.text)};
  }
  return std::nullopt;
}

std::optional<CToken> MatchFunction(std::u16string_view name) {
  for (const Function& function : kFunctions) {
    if (name.size() != function.name.size() || !EqualsNoCase(name, function.name)) continue;
    // The code is kName, as for a field, so the role is what sets a function apart. Unlike a
    // keyword, the token keeps the name as it was written.
    return CToken{.role = TokenRole::kFunction,
                  .code = Code::kName,
                  .syntax_class = Class::kOperand,
                  .kind = function.result,
                  .function = function.id,
                  .text = std::u16string(name)};
  }
  return std::nullopt;
}

// Expects classes as they are after the tokenizer has merged `not` into LIKE, BETWEEN, IN and NULL
// and has told the two kinds of minus apart.
bool MayFollow(SyntaxClass first, SyntaxClass second) {
  using enum SyntaxClass;
  switch (first) {
    case kBoolean:
      // A truth value stands alone as a condition: `TRUE and a` passes, while `TRUE = a` does not.
      return IsOneOf(second, {kClose, kLogical, kComma, kEnd});
    case kOperand:
      // An operand may follow an operand because IN is one by class, as in `x IN (1, 2)`. A
      // parenthesis may follow for the sake of function calls.
      return !IsOneOf(second, {kBoolean, kNot, kUnary});
    case kOpen:
      // The closing parenthesis is allowed, so an empty argument list passes here.
      return IsOneOf(second, {kOpen, kClose, kBoolean, kNot, kUnary, kOperand});
    case kClose:
      // An operand is accepted for the same reason as above, as in `(a + b) IN (1, 2)`.
      return !IsOneOf(second, {kOpen, kBoolean, kNot, kUnary});
    case kComma:
    case kLogical:
      return IsOneOf(second, {kOpen, kBoolean, kNot, kUnary, kOperand});
    case kNot:
      // Leaves out kUnary, so `not -a` is refused, while `not (-a)` passes.
      return IsOneOf(second, {kOpen, kBoolean, kNot, kOperand});
    default:
      // Covers unary, arithmetic and comparison operators. `a * -b` passes, `a = TRUE` does not,
      // and `a is NULL` does because NULL has the class kOperand.
      return IsOneOf(second, {kOpen, kUnary, kOperand});
  }
}

}  // namespace jvx::QFormulaParser
