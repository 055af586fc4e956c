#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/text/conversion.h"
#include "base/text/named_converter.h"

namespace jvx {

// The packed code by which a table names the encoding of its texts: one of these five, or a
// Windows code page number in the upper 16 bits.
inline constexpr uint32_t kPackedUtf8 = 0x1FF;
inline constexpr uint32_t kPackedUtf16Be = 0x2FF;
inline constexpr uint32_t kPackedUtf16Le = 0x3FF;
inline constexpr uint32_t kPackedUtf32Be = 0x4FF;
inline constexpr uint32_t kPackedUtf32Le = 0x5FF;
constexpr uint32_t PackCodePage(uint16_t code_page) { return uint32_t{code_page} << 16; }

// Turns stored text into UTF-16; AsChars gives the view of the bytes. UTF-8 until an encoding is
// set. Ill-formed UTF-8 or UTF-32 becomes a row of '?', which counts as converted.
// For one thread at a time, even where const.
class CodePageConverter {
 public:
  CodePageConverter() = default;
  // Throws CNotSupportedException for an unknown code.
  explicit CodePageConverter(uint32_t packed_code);

  // False for an unknown code. The first encoding stays: later calls change nothing.
  bool SetEncoding(uint32_t packed_code);
  uint32_t packed_code() const { return packed_code_; }

  // Does not allocate when the text fits. The status is never kFailed for a target with any room.
  Conversion ToUnicode(std::string_view bytes, std::span<char16_t> target) const;
  // The text up to its first zero unit, written into `target`, which has room for a unit for each
  // byte and a terminator.
  std::u16string_view ToUnicodeToTerminator(std::string_view bytes,
                                            std::span<char16_t> target) const {
    return form_ == Form::kCodePage ? code_page_.ToUCharsToTerminator(target, bytes)
                                    : UnicodeToTerminator(bytes, target);
  }
  // The whole text, in place of what `text` held. Allocates only to grow it.
  void AssignUnicode(std::string_view bytes, std::u16string& text) const;
  std::u16string ToUnicode(std::string_view bytes) const;

  // The size of the target that `bytes` need, terminator included. Empty for ill-formed text.
  std::optional<size_t> MeasureUnicodeLength(std::string_view bytes) const;

 private:
  enum class Form : uint8_t { kUtf8, kUtf16, kUtf32, kCodePage };

  std::u32string_view ReadUtf32(std::string_view bytes) const;
  std::u16string_view UnicodeToTerminator(std::string_view bytes, std::span<char16_t> target) const;

  uint32_t packed_code_ = kPackedUtf8;
  Form form_ = Form::kUtf8;
  bool big_endian_ = false;
  bool encoding_set_ = false;
  CStlocConv code_page_;
  mutable std::u32string code_points_;  // stored UTF-32, aligned and in the machine's byte order
};

}  // namespace jvx
