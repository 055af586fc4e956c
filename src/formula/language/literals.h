// Readers of the tokens whose text varies. Each takes its token off the front of `rest`, or leaves
// `rest` alone when no such token starts there.

#pragma once

#include <optional>
#include <string_view>

#include "formula/language/token.h"

namespace jvx::QFormulaParser {

// ASCII digits with at most one point; no sign and no exponent.
std::optional<CToken> ReadNumber(std::u16string_view& rest);
// 'text', in which '' and \' stand for a quote.
std::optional<CToken> ReadString(std::u16string_view& rest);
// date 'Y-M-D' or date 'Y-M-D h:m:s', from the year 1900 on.
std::optional<CToken> ReadDate(std::u16string_view& rest);
// The plain name of a function, a field or a $parameter, or "any text", in which \" is a quote.
std::optional<CToken> ReadName(std::u16string_view& rest);

}  // namespace jvx::QFormulaParser
