// The engine's character model: a character is one UTF-16 unit, or a valid surrogate pair.

#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace jvx {

constexpr bool IsHighSurrogate(char16_t unit) { return (unit & 0xFC00) == 0xD800; }
constexpr bool IsLowSurrogate(char16_t unit) { return (unit & 0xFC00) == 0xDC00; }

constexpr bool IsSurrogate(char16_t unit) { return (unit & 0xF800) == 0xD800; }
constexpr bool IsAscii(char16_t unit) { return unit < 0x80; }
constexpr bool IsDigitChar(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

// The units of the character that starts at `position`: 2 for a valid pair, else 1.
constexpr size_t CharUnitsAt(std::u16string_view text, size_t position = 0) {
  const bool is_pair = position + 1 < text.size() && IsHighSurrogate(text[position]) &&
                       IsLowSurrogate(text[position + 1]);
  return is_pair ? 2 : 1;
}

// The number of characters.
constexpr size_t CodePointLength(std::u16string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); i += CharUnitsAt(text, i)) ++count;
  return count;
}

// The units that the first `count` characters take; all of them when the text is shorter.
constexpr size_t UnitsForCodePoints(std::u16string_view text, size_t count) {
  size_t units = 0;
  for (; count > 0 && units < text.size(); --count) units += CharUnitsAt(text, units);
  return units;
}

// The first `count` characters.
constexpr std::u16string_view CutToCodePoints(std::u16string_view text, size_t count) {
  return text.substr(0, UnitsForCodePoints(text, count));
}

// The text before the first zero unit.
constexpr std::u16string_view CutAtTerminator(std::u16string_view text) {
  return text.substr(0, text.find(u'\0'));
}

// The longest start of `text` that has at most `max_units` units and splits no character.
constexpr std::u16string_view CutToUnits(std::u16string_view text, size_t max_units) {
  if (text.size() <= max_units) return text;
  const bool splits_pair =
      max_units > 0 && IsHighSurrogate(text[max_units - 1]) && IsLowSurrogate(text[max_units]);
  return text.substr(0, splits_pair ? max_units - 1 : max_units);
}

// Copies as many whole characters as leave room for a terminator, terminates, and returns the copy.
// An empty target receives nothing. The source may lie inside the target.
inline std::u16string_view CopyCharsBounded(std::span<char16_t> target,
                                            std::u16string_view source) {
  if (target.empty()) return {};
  source = CutToUnits(source, target.size() - 1);
  std::char_traits<char16_t>::move(target.data(), source.data(), source.size());
  target[source.size()] = 0;
  return {target.data(), source.size()};
}

}  // namespace jvx
