/*
 * Turns the text of a formula into a list of tokens in one pass from left to right. Tokens whose
 * meaning depends on what stands before them, such as a minus or a `not`, are settled as they are
 * appended. The finished list is then checked for order, and last its names are gathered. That
 * step keeps pointers into the list, so it must run once the list no longer grows.
 */
#include "formula/language/tokenizer.h"

#include <algorithm>
#include <map>
#include <utility>

#include "base/text/compare.h"
#include "base/text/tokens.h"
#include "base/utf16.h"
#include "formula/language/literals.h"
#include "formula/language/vocabulary.h"
#include "platform/system_time.h"

namespace jvx::QFormulaParser {
namespace {

// Keywords are tried first, or words such as `or` would be read as names.
std::optional<CToken> ReadToken(std::u16string_view& rest) {
  if (std::optional<CToken> keyword = MatchKeyword(rest)) {
    // MatchKeyword takes its text by value and cannot advance `rest`. The standard spelling is as
    // long as the one that was matched, so its size serves here.
    rest.remove_prefix(keyword->text.size());
    return keyword;
  }
  for (const auto read : {ReadNumber, ReadString, ReadDate, ReadName}) {
    if (std::optional<CToken> token = read(rest)) return token;
  }
  return std::nullopt;
}

bool IsComparisonSign(TokenCode code) {
  // Depends on the six signs having consecutive codes. LIKE, BETWEEN and IS lie outside the range,
  // so they remain accepted where comparisons are refused.
  return code >= TokenCode::kEqual && code <= TokenCode::kLess;
}

// Turns a token that can take in the `not` before it into its negation.
bool Negate(CToken& token) {
  if (token.code == TokenCode::kLike) {
    token.code = TokenCode::kNotLike;
  } else if (token.code == TokenCode::kBetween) {
    token.code = TokenCode::kNotBetween;
  } else if (token.code == TokenCode::kNull) {
    token.code = TokenCode::kNotNull;
  } else if (token.role == TokenRole::kFunction && token.function == FunctionId::kIn) {
    token.function = FunctionId::kNotIn;
  } else {
    return false;
  }
  return true;
}

void Append(std::vector<CToken>& tokens, CToken token) {
  const CToken* previous = tokens.empty() ? nullptr : &tokens.back();
  // A minus subtracts after an operand, a function or a closing parenthesis, and negates
  // elsewhere. In `3 - -x` the first one subtracts and the second negates.
  const bool follows_value =
      previous && (previous->role != TokenRole::kOperator || previous->code == TokenCode::kClose);
  if (token.code == TokenCode::kSubtract && !follows_value) {
    token.code = TokenCode::kNegate;
    token.syntax_class = SyntaxClass::kUnary;
    token.precedence = kUnaryPrecedence;
    token.binary = false;
  }
  // Merges two tokens into one, so `x not like y` holds a single kNotLike, and `is not null`
  // becomes IS and kNotNull. Before anything else, as in `not (a)`, the `not` stays. `previous`
  // must not be used after this line, since the list changes.
  if (previous && previous->code == TokenCode::kNot && Negate(token)) tokens.pop_back();
  tokens.push_back(std::move(token));
}

bool YieldsSeveralKeys(const CToken& token) {
  return token.role == TokenRole::kFunction &&
         (token.function == FunctionId::kHouseRange || token.function == FunctionId::kCombine);
}

// Checks each token against its successor, the last one against kEnd. An empty list passes, so an
// empty text gives a formula without tokens.
bool IsWellOrdered(const std::vector<CToken>& tokens) {
  for (size_t i = 0; i < tokens.size(); ++i) {
    const SyntaxClass next = i + 1 < tokens.size() ? tokens[i + 1].syntax_class : SyntaxClass::kEnd;
    if (!MayFollow(tokens[i].syntax_class, next)) return false;
    // Functions share the class kOperand with names, so MayFollow alone would accept `ABS + 1`.
    const bool is_function = tokens[i].role == TokenRole::kFunction;
    if (is_function && next != SyntaxClass::kOpen && next != SyntaxClass::kEnd) return false;
  }
  return std::ranges::count_if(tokens, YieldsSeveralKeys) <= 1;
}

// Fills the name lists, and gives every occurrence of a name the spelling of the first.
void CollectNames(TokenizedFormula& formula) {
  // The keys are views of the text of first occurrences, which are left in place. A later
  // occurrence is overwritten as a whole and takes over the index too: `Price > 1 and PRICE < 9`
  // gives one field name, Price, and index 0 twice.
  std::map<std::u16string_view, const CToken*, LessNoCase> first_uses;
  for (CToken& token : formula.tokens) {
    if (!token.IsName()) continue;
    if (const auto [first, is_new] = first_uses.try_emplace(token.text, &token); !is_new) {
      token = *first->second;
      continue;
    }
    auto& names = token.IsParameter() ? formula.parameter_names : formula.field_names;
    // Parameters and fields are numbered separately, each from 0.
    token.name_index = static_cast<uint32_t>(names.size());
    names.push_back(token.text);
  }
}

}  // namespace

DateParts LocalToday() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return {.year = now.wYear, .month = now.wMonth, .day = now.wDay};
}

std::optional<TokenizedFormula> TokenizeFormula(std::u16string_view text, Comparisons comparisons,
                                                Calendar today) {
  TokenizedFormula formula;
  for (auto rest = TrimLeft(CutAtTerminator(text)); !rest.empty(); rest = TrimLeft(rest)) {
    std::optional<CToken> token = ReadToken(rest);
    if (!token) return std::nullopt;
    if (comparisons == Comparisons::kRefused && IsComparisonSign(token->code)) return std::nullopt;
    if (token->code == TokenCode::kCurrentDate) {
      // The date is fixed here, so a formula kept past midnight still means the day on which it
      // was tokenized.
      token->code = TokenCode::kConstant;
      token->date = MakeDateTime(today()).integer;
    }
    Append(formula.tokens, std::move(*token));
  }
  if (!IsWellOrdered(formula.tokens)) return std::nullopt;
  CollectNames(formula);
  return formula;
}

}  // namespace jvx::QFormulaParser
