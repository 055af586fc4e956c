// Case mapping under the thread's locale. It may change the length of a text.

#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace jvx {

std::u16string ToLower(std::u16string_view text);
std::u16string ToUpper(std::u16string_view text);
std::u16string ToTitle(std::u16string_view text);
// The same in every locale, for keys that threads share.
std::u16string ToUpperInvariant(std::u16string_view text);

// These terminate the target and return the text in it. When it is too small they leave the start
// of the result there and return nothing. The source may be the target. ASCII text is mapped to
// upper and lower case without allocating.
std::optional<std::u16string_view> ToLowerBuffer(std::span<char16_t> target,
                                                 std::u16string_view source);
std::optional<std::u16string_view> ToUpperBuffer(std::span<char16_t> target,
                                                 std::u16string_view source);
std::optional<std::u16string_view> ToTitleBuffer(std::span<char16_t> target,
                                                 std::u16string_view source);

// Keeps the length: a longer result is cut, and zeros follow a shorter one.
void UpperCaseInPlace(std::span<char16_t> text);

}  // namespace jvx
