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

}  // namespace

bool IsControlCharacter(UChar32 character) {
  return character < 0x20 || (character >= 0x7F && character <= 0x9F);
}

std::string EscapedText(std::string_view bytes) {
  const auto* units = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto length = static_cast<int32_t>(bytes.size());
  std::string text;
  text.reserve(bytes.size());
  for (int32_t next = 0; next < length;) {
    const int32_t start = next;
    UChar32 character;
    U8_NEXT(units, next, length, character);
    if (character < 0) {
      // U8_NEXT passes over the longest start of a sequence; each of its bytes is shown.
      next = start + 1;
      AppendEscaped(text, units[start]);
    } else if (character == '\\' || IsControlCharacter(character)) {
      for (int32_t at = start; at < next; ++at) AppendEscaped(text, units[at]);
    } else {
      text.append(bytes.substr(static_cast<size_t>(start), static_cast<size_t>(next - start)));
    }
  }
  return text;
}

std::string EscapedText(std::u16string_view text) { return EscapedText(ToPosixName(text)); }

}  // namespace jvxhost
