#include "base/text/conversion.h"

#include <unicode/ustring.h>

#include "base/text/icu_conversion.h"

namespace jvx {
namespace {

constexpr UChar32 kReplacementCharacter = 0xFFFD;

}  // namespace

int32_t Utf8Decoder::operator()(char16_t* target, int32_t capacity, UErrorCode* status) const {
  int32_t length = 0;
  u_strFromUTF8(target, capacity, &length, source.data(), IcuLength(source.size()), status);
  return length;
}

int32_t Utf32Decoder::operator()(char16_t* target, int32_t capacity, UErrorCode* status) const {
  int32_t length = 0;
  u_strFromUTF32(target, capacity, &length, reinterpret_cast<const UChar32*>(source.data()),
                 IcuLength(source.size()), status);
  return length;
}

Conversion UTF8ToUTF16(std::span<char16_t> target, std::string_view source) {
  // Most stored text is ASCII, which this loop widens without a branch for each byte.
  if (source.size() < target.size()) {
    char16_t all_bits = 0;
    for (size_t i = 0; i < source.size(); ++i) {
      target[i] = static_cast<uint8_t>(source[i]);
      all_bits |= target[i];
    }
    target[source.size()] = 0;
    if (IsAscii(all_bits)) return {ConversionStatus::kConverted, source.size()};
  }
  return ConvertToBuffer(target, source.size(), Utf8Decoder{source});
}

Conversion UTF32ToUTF16(std::span<char16_t> target, std::u32string_view source) {
  return ConvertToBuffer(target, source.size(), Utf32Decoder{source});
}

std::u16string FromUtf8(std::string_view text) {
  const auto decode = [text](char16_t* units, int32_t capacity, UErrorCode* status) {
    int32_t length = 0;
    u_strFromUTF8WithSub(units, capacity, &length, text.data(), IcuLength(text.size()),
                         kReplacementCharacter, nullptr, status);
    return length;
  };
  return ConvertToString<char16_t>(text.size(), decode);
}

std::string ToUtf8(std::u16string_view text) {
  const auto encode = [text](char* bytes, int32_t capacity, UErrorCode* status) {
    int32_t length = 0;
    u_strToUTF8WithSub(bytes, capacity, &length, text.data(), IcuLength(text.size()),
                       kReplacementCharacter, nullptr, status);
    return length;
  };
  return ConvertToString<char>(text.size(), encode);
}

}  // namespace jvx
