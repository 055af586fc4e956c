// The engine's character model: a character is one UTF-16 unit, or a valid surrogate pair.

#pragma once

#include <cstddef>
#include <string_view>

namespace jvx {

constexpr bool IsHighSurrogate(char16_t unit) { return (unit & 0xFC00) == 0xD800; }
constexpr bool IsLowSurrogate(char16_t unit) { return (unit & 0xFC00) == 0xDC00; }

// The longest start of `text` that has at most `max_units` units and splits no character.
constexpr std::u16string_view CutToUnits(std::u16string_view text, size_t max_units) {
  if (text.size() <= max_units) return text;
  const bool splits_pair =
      max_units > 0 && IsHighSurrogate(text[max_units - 1]) && IsLowSurrogate(text[max_units]);
  return text.substr(0, splits_pair ? max_units - 1 : max_units);
}

}  // namespace jvx
