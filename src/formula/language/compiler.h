#pragma once

#include <optional>
#include <vector>

#include "formula/language/token.h"

namespace jvx::QFormulaParser {

// Puts tokens into postfix order and counts the arguments of each function: `x between 1 and 5`
// becomes `x 1 5 between`, and `x IN (1, 2)` becomes `x 1 2 IN`. Empty for a syntax error.
std::optional<std::vector<CToken>> Compile(std::vector<CToken> tokens);

}  // namespace jvx::QFormulaParser
