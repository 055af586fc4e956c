/*
 * Classifies white space and cuts views off a text without copying it. Tokens are split at whole
 * characters, so half of a surrogate pair does not match a delimiter, while trimming tests single
 * units.
 */
#include "base/text/tokens.h"

#include <unicode/uchar.h>

#include "base/utf16.h"

namespace jvx {
namespace {

bool IsDelimiterAt(std::u16string_view text, size_t position, std::u16string_view delimiters) {
  const std::u16string_view character = text.substr(position, CharUnitsAt(text, position));
  for (size_t i = 0; i < delimiters.size(); i += CharUnitsAt(delimiters, i)) {
    if (delimiters.substr(i, CharUnitsAt(delimiters, i)) == character) return true;
  }
  return false;
}

bool HasCategory(char16_t unit, uint32_t mask) { return (U_GET_GC_MASK(unit) & mask) != 0; }

}  // namespace

bool IsSpaceChar(char16_t unit) {
  // ICU's tests accept the controls 28 to 31, so ASCII is decided here.
  if (IsAscii(unit)) return unit == u' ' || (unit >= u'\t' && unit <= u'\r');
  return u_isspace(unit) || u_isWhitespace(unit);
}

std::u16string_view TrimLeft(std::u16string_view text) {
  while (!text.empty() && IsSpaceChar(text.front())) text.remove_prefix(1);
  return text;
}

std::u16string_view TrimRight(std::u16string_view text) {
  while (!text.empty() && IsSpaceChar(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::u16string_view> TokenizeNext(std::u16string_view& rest,
                                                std::u16string_view delimiters) {
  while (!rest.empty() && IsDelimiterAt(rest, 0, delimiters)) rest.remove_prefix(CharUnitsAt(rest));
  if (rest.empty()) return std::nullopt;

  size_t end = 0;
  while (end < rest.size() && !IsDelimiterAt(rest, end, delimiters)) end += CharUnitsAt(rest, end);
  const std::u16string_view token = rest.substr(0, end);
  rest.remove_prefix(end);
  // Drops one delimiter; the next call skips the others. With ", " as delimiters, "a, b" gives "a"
  // and leaves " b".
  if (!rest.empty()) rest.remove_prefix(CharUnitsAt(rest));
  return token;
}

size_t NextCharCluster(std::u16string_view text) {
  constexpr uint32_t kStandsAlone = U_GC_ZL_MASK | U_GC_ZP_MASK | U_GC_CC_MASK | U_GC_CF_MASK;
  constexpr uint32_t kJoins = U_GC_MN_MASK | U_GC_SK_MASK;

  if (text.empty()) return 0;
  // A surrogate pair is returned without any marks that follow it.
  if (IsSurrogate(text[0]) || HasCategory(text[0], kStandsAlone)) return CharUnitsAt(text);
  // The first unit counts whatever its category, so a caller that advances by the result makes
  // progress. An e followed by U+0301 gives 2.
  size_t end = 1;
  while (end < text.size() && HasCategory(text[end], kJoins)) ++end;
  return end;
}

}  // namespace jvx
