/*
 * Computes index keys from values. KeyOf handles the integer functions itself and sends the others
 * through Characters to TextKey, which works on one UTF-16 unit per character. EncoderOfCode
 * supplies the matching KeyEncoder for a format-1 code.
 */
#include "kit/index/keys.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdlib>

#include "kit/codec/bit_writer.h"

namespace kit {
namespace {

using enum KeyFunction;

// The first UTF-16 unit of each character.
std::u16string Characters(const std::string& utf8, bool upper_case) {
  const auto text = icu::UnicodeString::fromUTF8(utf8);
  std::u16string characters;
  for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
    characters += upper_case ? static_cast<char16_t>(u_toupper(text[i])) : text[i];
  }
  return characters;
}

// Each character adds its low four bits: with a shift of 4, "AB" gives 1 * 16 + 2 = 18. The loop
// stops after the step that passes the limit, so the key itself can exceed it.
uint64_t ShiftKey(const std::u16string& text, uint32_t shift, uint32_t limit) {
  uint64_t key = 0;
  for (size_t i = 0; i < text.size() && key <= limit; ++i) key = (key << shift % 64) + text[i] % 16;
  return key;
}

uint64_t TextKey(const KeyEncoder& encoder, const std::u16string& text) {
  if (encoder.function == kFixedShift) return ShiftKey(text, encoder.shift, encoder.limit);
  if (encoder.function == kVariableShift) {
    const size_t n = text.size();
    return ShiftKey(text, n <= 4 ? 4 : n <= 6 ? 3 : n <= 8 ? 2 : 1, encoder.limit);
  }
  uint32_t key = 0;
  if (encoder.function == kCharCode) {
    // At most four bytes fit the 32-bit key. "AB" gives 65 * 256 + 66 = 16706.
    for (const char16_t c : text.substr(0, std::min(encoder.characters, 4u))) {
      key = key * 256 + c % 256;
    }
  } else {
    // A digit takes four bits and another character eight, so "K1A" gives (75 * 16 + 1) * 256 + 65
    // = 307521. Five letters overflow 32 bits, which pushes the first one out.
    for (const char16_t c : text.substr(0, 5)) {
      key = c >= '0' && c <= '9' ? key * 16 + (c - '0') : key * 256 + c;
    }
  }
  return key;
}

}  // namespace

std::optional<KeyEncoder> EncoderOfCode(uint32_t code) {
  constexpr uint32_t kFixed[][2] = {{1, 100000}, {1, 10000}, {2, 100000}, {2, 25000},  {2, 10000},
                                    {3, 100000}, {3, 25000}, {3, 15000},  {4, 100000}, {4, 25000}};
  constexpr uint32_t kVariable[] = {100000, 50000, 25000, 15000, 10000};
  if (code <= 1) return KeyEncoder{kInteger};
  if (code == 2) return KeyEncoder{kCharCode};
  if (code >= 20 && code <= 29) {
    const auto [shift, limit] = kFixed[code - 20];
    return KeyEncoder{.function = kFixedShift, .shift = shift, .limit = limit};
  }
  if (code >= 30 && code <= 34) {
    return KeyEncoder{.function = kVariableShift, .limit = kVariable[code - 30]};
  }
  if (code == 41) return KeyEncoder{.function = kPostalCode, .upper_case = true};
  if (code == 44 || code == 45) return KeyEncoder{kSoundex};
  return std::nullopt;
}

uint64_t KeyOf(const KeyEncoder& encoder, const Value& value) {
  // Relies on the order of KeyFunction, where the functions without computed keys come last.
  Require(encoder.function < kSoundex, "give the index a function for these keys");
  const auto* integer = value.As<int64_t>();
  const auto* text = value.As<std::string>();
  if (encoder.function == kInteger || encoder.function == kLeadingInteger) {
    if (integer) return static_cast<uint64_t>(*integer);
    if (const auto* real = value.As<double>()) {
      // Going through a signed integer cuts the fraction, -2.9 to -2, and avoids converting a
      // negative real straight to an unsigned type, which is undefined.
      return static_cast<uint64_t>(static_cast<int64_t>(*real));
    }
    Require(text != nullptr, "the value has no key");
    // "12 Main" gives 12 and a text without a leading number gives 0. Numbers beyond 32 bits are
    // clamped, so 3000000000 becomes 2147483647.
    const int64_t leading = std::strtoll(text->c_str(), nullptr, 10);
    return static_cast<uint64_t>(std::clamp<int64_t>(leading, INT32_MIN, INT32_MAX));
  }
  Require(text || integer, "the value has no key");
  return TextKey(encoder, Characters(text ? *text : std::to_string(*integer), encoder.upper_case));
}

}  // namespace kit
