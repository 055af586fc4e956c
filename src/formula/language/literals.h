// Readers of the tokens whose text varies. Each takes its token off the front of `rest`, or leaves
// `rest` alone when no such token starts there.

#pragma once

#include <optional>
#include <string_view>

#include "formula/language/token.h"

namespace jvx::QFormulaParser {

// ASCII digits with at most one point; no sign and no exponent.
std::optional<CToken> ReadNumber(std::u16string_view& rest);
// Whether the digits of an integer constant name a value of the signed 64-bit integers that the
// language computes with. They are read with wrap-around, so a larger number would stand for
// another one. 9223372036854775808 fits only when `negated`, as the least integer.
bool FitsInteger(std::u16string_view digits, bool negated);
// 'text', in which '' and \' stand for a quote.
std::optional<CToken> ReadString(std::u16string_view& rest);
// date 'Y-M-D' or date 'Y-M-D h:m:s', from the year 1900 on.
std::optional<CToken> ReadDate(std::u16string_view& rest);
// The plain name of a function, a field or a $parameter, or "any text", in which \" is a quote.
std::optional<CToken> ReadName(std::u16string_view& rest);

}  // namespace jvx::QFormulaParser
