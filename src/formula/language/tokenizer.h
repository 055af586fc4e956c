#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formula/language/token.h"

namespace jvx::QFormulaParser {

// Whether = <> <= >= < > are part of the language. They are not in key formulas.
enum class Comparisons : bool { kRefused, kAllowed };

struct TokenizedFormula {
  std::vector<CToken> tokens;
  // Distinct without regard to case, in order of first appearance.
  std::vector<std::u16string> parameter_names;  // those that start with $
  std::vector<std::u16string> field_names;
};

// Says what CURRENT_DATE is.
using Calendar = DateParts (*)();
DateParts LocalToday();

// Empty when the text holds something that is no token, or tokens that may not follow each other.
// The text ends at its first zero, if it has one.
std::optional<TokenizedFormula> TokenizeFormula(std::u16string_view text, Comparisons comparisons,
                                                Calendar today = LocalToday);

}  // namespace jvx::QFormulaParser
