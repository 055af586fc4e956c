// The fixed words of the formula language, and which tokens may follow each other.

#pragma once

#include <optional>
#include <string_view>

#include "formula/language/token.h"

namespace jvx::QFormulaParser {

inline constexpr uint8_t kUnaryPrecedence = 11;

constexpr bool IsNameChar(char16_t unit) {
  return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z') ||
         (unit >= u'0' && unit <= u'9') || unit == u'_';
}

// The operator or keyword that starts `text`, which is not empty; it takes as many units as its
// token's text has. A word is a keyword only when it ends there.
std::optional<CToken> MatchKeyword(std::u16string_view text);

std::optional<CToken> MatchFunction(std::u16string_view name);

bool MayFollow(SyntaxClass first, SyntaxClass second);

}  // namespace jvx::QFormulaParser
