#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jvx::QFormulaParser {

enum class ShapeFunction {
  kLength,
  kFirstPointX,
  kFirstPointY,
  kLastPointX,
  kLastPointY,
  kFromAzimuth,
  kToAzimuth,
};

std::optional<ShapeFunction> FindShapeFunction(std::u16string_view word);

// The operands and operators of a formula in postfix order. Empty for a surplus ")".
//
// Operators of one class group to the right, so that 8 / 4 / 2 is 4: stored descriptions were
// written for that. An operand is a run of words, with any parenthesised group that follows one of
// them. A shape function is an entry of its own, before its argument.
std::optional<std::vector<std::u16string>> BuildFormulaTokens(std::u16string_view formula);

}  // namespace jvx::QFormulaParser
