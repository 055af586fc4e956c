#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/text/code_page.h"
#include "base/utf16.h"
#include "storage/field/field_format.h"

namespace jvx {

// All texts of a format-1 table.
inline constexpr uint32_t kFormat1CodePage = PackCodePage(1252);

// Converts the texts of one field. Its converter is opened on first use.
class StoredTextReader {
 public:
  explicit StoredTextReader(uint32_t code_page) : code_page_(code_page) {}

  uint32_t code_page() const { return code_page_; }

  // False for an unknown code page.
  bool Open() { return open_ || (open_ = converter_.SetEncoding(code_page_)); }

  // The text up to its first zero, valid until the next call. Requires Open.
  std::u16string_view Read(FieldBytes bytes) {
    // None of the encodings gives more than a unit for a byte.
    if (buffer_.size() <= bytes.size()) buffer_.resize(bytes.size() + 1);
    return ReadInto(bytes, buffer_);
  }
  // The same, written into `target`, which has room for a unit for each byte and a terminator.
  std::u16string_view ReadInto(FieldBytes bytes, std::span<char16_t> target) const {
    return converter_.ToUnicodeToTerminator(AsChars(bytes), target);
  }

 private:
  uint32_t code_page_;
  bool open_ = false;
  CodePageConverter converter_;
  std::u16string buffer_;
};

}  // namespace jvx
