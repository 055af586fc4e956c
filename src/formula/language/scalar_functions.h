// The scalar functions of conditions, UPPER to TRUNCATE. They see a null as 0 or the empty text.

#pragma once

#include <string>
#include <string_view>

#include "formula/language/formula_parser.h"

namespace jvx::QFormulaParser {

// A signature has one letter for each argument: t a text, n a number, i an integer, b a binary
// value. Throws CNotSupportedException when the number of arguments differs; false when a kind
// does.
bool MatchesSignature(Operands arguments, std::string_view signature);

// Throws CNotSupportedException for IN and the functions of key formulas.
std::string_view ScalarSignature(FunctionId function);

// Throws CNotSupportedException unless the arguments match the function's signature and those that
// must fit 32 bits do. MOD by 0 gives 0. A text result is a part of an argument or of `buffer`.
COperandValue ApplyScalarFunction(FunctionId function, Operands arguments, std::u16string& buffer);

}  // namespace jvx::QFormulaParser
