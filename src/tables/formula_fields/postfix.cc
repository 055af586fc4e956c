/*
 * Rewrites a formula into postfix order: operators are padded with spaces, the text is cut at the
 * spaces, and PostfixBuilder gathers words into operands while a stack holds back operators. A + B
 * * C becomes A, B, C, *, +. Only parentheses and operators are understood here; whether an
 * operand is missing or means anything is left to the callers.
 */
#include "tables/formula_fields/postfix.h"

#include <utility>

#include "base/text/compare.h"
#include "base/text/tokens.h"
#include "base/utf16.h"

namespace jvx::QFormulaParser {
namespace {

constexpr std::pair<std::u16string_view, ShapeFunction> kShapeFunctions[] = {
    {u"ShapeLen", ShapeFunction::kLength},         {u"FirstPointX", ShapeFunction::kFirstPointX},
    {u"FirstPointY", ShapeFunction::kFirstPointY}, {u"LastPointX", ShapeFunction::kLastPointX},
    {u"LastPointY", ShapeFunction::kLastPointY},   {u"FromAzimuth", ShapeFunction::kFromAzimuth},
    {u"ToAzimuth", ShapeFunction::kToAzimuth},
};

// The order is the precedence that AddOperator compares. With kOpen lowest, no operator moves past
// an open parenthesis; with kClose next, a ")" moves all operators back to it.
enum class OperatorClass { kOpen, kClose, kSum, kProduct };

std::optional<OperatorClass> ClassOf(char16_t unit) {
  if (unit == u'(') return OperatorClass::kOpen;
  if (unit == u')') return OperatorClass::kClose;
  if (unit == u'+' || unit == u'-') return OperatorClass::kSum;
  if (unit == u'*' || unit == u'/') return OperatorClass::kProduct;
  return std::nullopt;
}

// A very short formula stays whole, which is the only way to write a negative number: -5.
std::u16string PadFormulaOperators(std::u16string_view formula) {
  constexpr size_t kShortestPadded = 3;
  if (CodePointLength(formula) < kShortestPadded) return std::u16string(formula);
  std::u16string padded;
  for (const char16_t unit : formula) {
    if (ClassOf(unit)) {
      padded += {u' ', unit, u' '};
    } else {
      padded += unit;
    }
  }
  return padded;
}

class PostfixBuilder {
 public:
  // False for a surplus ")".
  bool Add(std::u16string_view token) {
    const std::u16string_view previous = std::exchange(last_token_, token);
    // Only a token of one unit can be an operator, so an unpadded -5 is an operand.
    const std::optional<OperatorClass> kind = token.size() == 1 ? ClassOf(token[0]) : std::nullopt;
    // A "(" right after a word belongs to the operand, so COUNT(X) becomes the single entry "COUNT
    // ( X )". After a shape function it only groups, so ShapeLen(A) becomes the entries ShapeLen
    // and A.
    const bool opens_group =
        kind == OperatorClass::kOpen && !operand_.empty() && !FindShapeFunction(previous);
    if (kind && depth_ == 0 && !opens_group) {
      EndOperand();
      return AddOperator(token[0]);
    }
    operand_.append(token) += u' ';
    if (kind == OperatorClass::kOpen) ++depth_;
    // This cannot go below zero, as a ")" at depth 0 has returned above.
    if (kind == OperatorClass::kClose) --depth_;
    return true;
  }

  // An unmatched "(" becomes an entry, to which nothing binds.
  std::vector<std::u16string> Finish() {
    // The last operand must go out before the operators that apply to it.
    EndOperand();
    while (!operators_.empty()) MoveOperator();
    return std::move(entries_);
  }

 private:
  void EndOperand() {
    if (!operand_.empty()) entries_.emplace_back(TrimRight(operand_));
    operand_.clear();
  }

  void MoveOperator() {
    entries_.emplace_back(1, operators_.back());
    operators_.pop_back();
  }

  bool AddOperator(char16_t unit) {
    // A "(" skips the loop, or in A * (B + C) it would push out the * too early. The comparison is
    // strict, so equal classes wait: 10 - 4 - 3 becomes 10, 4, 3, -, - and gives 9.
    if (unit != u'(') {
      while (!operators_.empty() && *ClassOf(unit) < *ClassOf(operators_.back())) MoveOperator();
    }
    if (unit != u')') {
      operators_ += unit;
      return true;
    }
    // The loop has stopped at the matching "(" or has emptied the stack, which means that there
    // was none.
    if (operators_.empty()) return false;
    operators_.pop_back();
    return true;
  }

  std::vector<std::u16string> entries_;
  std::u16string operators_;
  std::u16string operand_;
  size_t depth_ = 0;  // of the parentheses inside the operand
  // A view into the caller's text, which must outlive the builder's use.
  std::u16string_view last_token_;
};

}  // namespace

std::optional<ShapeFunction> FindShapeFunction(std::u16string_view word) {
  for (const auto& [name, function] : kShapeFunctions) {
    if (EqualsNoCase(word, name)) return function;
  }
  return std::nullopt;
}

std::optional<std::vector<std::u16string>> BuildFormulaTokens(std::u16string_view formula) {
  const std::u16string padded = PadFormulaOperators(formula);
  PostfixBuilder builder;
  for (std::u16string_view rest = padded; const auto token = TokenizeNext(rest, u" ");) {
    if (!builder.Add(*token)) return std::nullopt;
  }
  return builder.Finish();
}

}  // namespace jvx::QFormulaParser
