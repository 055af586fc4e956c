#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "storage/field/field_format.h"
#include "storage/field/format_params.h"
#include "storage/field/stored_text.h"

namespace jvx {

// The format of texts. A stored text, or the digits of a stored number, is case-mapped under the
// thread's locale, cut to the field's length and padded up to it. Lengths count character clusters.
class CFieldFormatString2 : public CFieldFormat {
 public:
  CFieldFormatString2(const TextParams& params, uint32_t table_code_page)
      : params_(params), reader_(params.code_page.value_or(table_code_page)) {}

  bool FillChar64(FieldBytes bytes, CChar64TypeImpl& holder) final;
  bool FillString(FieldBytes bytes, CStringTypeImpl& holder) final;

 protected:
  bool cut_to_length_ = true;

 private:
  template <typename Holder>
  bool Fill(FieldBytes bytes, Holder& holder);
  bool SetUp();
  std::u16string_view ReadShortText(uint32_t stored);

  // Each step's result lies in a buffer of its own, or in that of the step before. A text is
  // converted into `target` when one is given, else into the reader's buffer. The three are
  // inline, so that the common text, which needs neither the digits, nor a case nor a length
  // fitted, pays for no calls.
  [[gnu::always_inline]] std::optional<std::u16string_view> ReadText(
      FieldBytes bytes, std::span<char16_t> target = {}) {
    if (params_.integer_mode) return ReadDigits(bytes);
    const std::u16string_view text =
        target.empty() ? reader_.Read(bytes) : reader_.ReadInto(bytes, target);
    if (null_text_ && text == *null_text_) return std::nullopt;
    return text;
  }
  std::u16string_view MapCase(std::u16string_view text) {
    return params_.case_mode == CaseMode::kKeep || text.empty() ? text : MappedCase(text);
  }
  std::u16string_view FitToLength(std::u16string_view text) {
    return pad_.empty() && text.size() <= params_.max_length ? text : FittedToLength(text);
  }
  std::optional<std::u16string_view> ReadDigits(FieldBytes bytes);
  std::u16string_view MappedCase(std::u16string_view text);
  std::u16string_view FittedToLength(std::u16string_view text);

  TextParams params_;
  StoredTextReader reader_;
  bool set_up_ = false;
  std::optional<std::u16string> null_text_;
  std::u16string pad_;  // one character, or none for no padding
  std::u16string digits_;
  std::u16string mapped_;
  std::u16string padded_;
};

// Format 1 has one code page, and keeps all digits of a number that is longer than its field.
class CFieldFormatString final : public CFieldFormatString2 {
 public:
  explicit CFieldFormatString(const TextParams& params)
      : CFieldFormatString2(params, kFormat1CodePage) {
    cut_to_length_ = !params.integer_mode;
  }
};

}  // namespace jvx
