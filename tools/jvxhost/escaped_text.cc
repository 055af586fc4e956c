#include "tools/jvxhost/escaped_text.h"

#include <unicode/utf8.h>

#include <array>
#include <cstdint>
#include <cstdio>

#include "platform/path.h"

namespace jvxhost {
namespace {

void AppendEscaped(std::string& text, uint8_t byte) {
  std::array<char, 8> escape;
  std::snprintf(escape.data(), escape.size(), "\\x%02X", byte);
  text += escape.data();
}

// Calls `step` with the bytes of each character and the character, negative where the bytes are no
// UTF-8; `step` answers the bytes that it took, which may be fewer.
template <typename Step>
void EachCharacter(std::string_view bytes, Step&& step) {
  const auto* units = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto length = static_cast<int32_t>(bytes.size());
  for (int32_t next = 0; next < length;) {
    const int32_t start = next;
    UChar32 character;
    U8_NEXT(units, next, length, character);
    next = start + static_cast<int32_t>(step(bytes.substr(static_cast<size_t>(start),
                                                          static_cast<size_t>(next - start)),
                                             character)
                                            .size());
  }
}

}  // namespace

bool IsControlCharacter(UChar32 character) {
  return character < 0x20 || (character >= 0x7F && character <= 0x9F);
}

std::string EscapedText(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  EachCharacter(bytes, [&](std::string_view units, UChar32 character) {
    if (character < 0) {
      // U8_NEXT passes over the longest start of a sequence; each of its bytes is shown.
      AppendEscaped(text, static_cast<uint8_t>(units.front()));
      return units.substr(0, 1);
    }
    if (character == '\\' || IsControlCharacter(character)) {
      for (const char unit : units) AppendEscaped(text, static_cast<uint8_t>(unit));
    } else {
      text += units;
    }
    return units;
  });
  return text;
}

std::string BlankedControls(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  EachCharacter(bytes, [&](std::string_view units, UChar32 character) {
    if (IsControlCharacter(character)) {
      text += ' ';
    } else {
      text += units;
    }
    return units;
  });
  return text;
}

std::string EscapedText(std::u16string_view text) { return EscapedText(ToPosixName(text)); }

}  // namespace jvxhost
