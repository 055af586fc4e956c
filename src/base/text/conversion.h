// Conversions between the Unicode forms, and the result that all text conversions share.

#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

namespace jvx {

enum class ConversionStatus : uint8_t {
  kFailed = 0,    // the target holds a '?' for each element of the source
  kTooSmall = 1,  // the target holds the start of the text
  kConverted = 2,
};

// A conversion into a buffer always terminates it, so a buffer of n takes n - 1 elements. Zeros in
// the source are converted like any other character.
struct Conversion {
  ConversionStatus status;
  size_t size;  // elements in the target, without the terminator
};

// Narrow text travels as std::string_view; this views any array of bytes as one.
template <typename Bytes>
std::string_view AsChars(const Bytes& bytes) {
  static_assert(sizeof(*std::data(bytes)) == 1);
  return {reinterpret_cast<const char*>(std::data(bytes)), std::size(bytes)};
}

// An ill-formed source fails.
Conversion UTF8ToUTF16(std::span<char16_t> target, std::string_view source);
Conversion UTF32ToUTF16(std::span<char16_t> target, std::u32string_view source);

// Ill-formed characters become U+FFFD.
std::u16string FromUtf8(std::string_view text);
std::string ToUtf8(std::u16string_view text);

}  // namespace jvx
