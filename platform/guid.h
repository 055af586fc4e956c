#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// A 128-bit identifier. The default value is the null identifier.
struct GUID {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0;
  uint16_t Data3 = 0;
  std::array<uint8_t, 8> Data4 = {};

  friend constexpr auto operator<=>(const GUID&, const GUID&) = default;
};

inline constexpr GUID GUID_NULL;

// Reads "01234567-89AB-CDEF-0123-456789ABCDEF" in either case, with or without braces.
template <typename Char>
constexpr std::optional<GUID> ParseGuid(std::basic_string_view<Char> text) {
  constexpr std::string_view kPattern = "00000000-0000-0000-0000-000000000000";
  if (text.starts_with('{') && text.ends_with('}')) text = text.substr(1, text.size() - 2);
  if (text.size() != kPattern.size()) return std::nullopt;

  std::array<uint64_t, 2> halves = {};
  size_t digits = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const Char c = text[i];
    if ((c == '-') != (kPattern[i] == '-')) return std::nullopt;
    if (c == '-') continue;
    const auto lower = c | 0x20;
    const bool decimal = c >= '0' && c <= '9';
    if (!decimal && (lower < 'a' || lower > 'f')) return std::nullopt;
    uint64_t& half = halves[digits++ / 16];
    half = half << 4 | static_cast<uint64_t>(decimal ? c - '0' : lower - 'a' + 10);
  }

  GUID guid = {static_cast<uint32_t>(halves[0] >> 32), static_cast<uint16_t>(halves[0] >> 16),
               static_cast<uint16_t>(halves[0])};
  for (size_t i = 0; i < guid.Data4.size(); ++i) {
    guid.Data4[i] = static_cast<uint8_t>(halves[1] >> (56 - 8 * i));
  }
  return guid;
}

// An identifier written in the source; a malformed one does not compile.
consteval GUID MakeGuid(std::string_view text) { return ParseGuid(text).value(); }
