// Cuts texts at white space, delimiters and character clusters. Results are views of the argument.

#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace jvx {

// Unicode space and white space, but not the separator controls 28 to 31.
bool IsSpaceChar(char16_t unit);

std::u16string_view TrimLeft(std::u16string_view text);
std::u16string_view TrimRight(std::u16string_view text);
inline std::u16string_view Trim(std::u16string_view text) { return TrimLeft(TrimRight(text)); }

// The same for blanks only.
constexpr std::u16string_view TrimLeftSpaces(std::u16string_view text) {
  while (text.starts_with(u' ')) text.remove_prefix(1);
  return text;
}
constexpr std::u16string_view TrimRightSpaces(std::u16string_view text) {
  while (text.ends_with(u' ')) text.remove_suffix(1);
  return text;
}

// Takes the next token and the delimiter after it off the front of `rest`. Tokens are never empty.
//
//   while (const auto name = TokenizeNext(list, u", ")) ...
std::optional<std::u16string_view> TokenizeNext(std::u16string_view& rest,
                                                std::u16string_view delimiters);

// The units of the cluster that starts `text`: a character with the marks that follow it.
size_t NextCharCluster(std::u16string_view text);

}  // namespace jvx
