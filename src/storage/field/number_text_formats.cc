/*
 * Turns numbers stored as text into integer, fixed-point or floating-point holders. Each fill
 * passes its bytes through ReadNumberText, which decodes, cuts and trims them, then parses the
 * result and compares it with the field's null value. An unknown code page makes a fill return
 * false, whereas text that is no number gives null.
 */
#include "storage/field/number_text_formats.h"

#include <algorithm>
#include <limits>

#include "base/text/number_text.h"
#include "base/text/tokens.h"
#include "storage/field/fill.h"

namespace jvx {
namespace {

// No answer when the code page is unknown; an empty text stands for null.
std::optional<std::u16string_view> ReadNumberText(StoredTextReader& reader, FieldBytes bytes,
                                                  uint32_t width) {
  // Tested before the reader is opened, so empty bytes mean null even under an unknown code page.
  if (bytes.empty()) return u"";
  if (!reader.Open()) return std::nullopt;
  return Trim(CutToUnits(reader.Read(bytes), width));
}

// In two's complement.
std::optional<uint32_t> ParseSaturating(std::u16string_view text) {
  const bool negative = text.starts_with(u'-');
  if (negative || text.starts_with(u'+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;

  // The negative side reaches one further, so "-3000000000" stops at 2147483648 and comes out as
  // 0x80000000, while "3000000000" stops at 2147483647.
  const int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + (negative ? 1 : 0);
  int64_t magnitude = 0;
  for (const char16_t unit : text) {
    if (!IsDigitChar(unit)) return std::nullopt;
    // Clamping at each digit keeps the product far inside 64 bits, however long the text is. The
    // loop still runs to the end, so a stray character after the limit makes the whole text no
    // number.
    magnitude = std::min(10 * magnitude + (unit - u'0'), limit);
  }
  return static_cast<uint32_t>(negative ? -magnitude : magnitude);
}

// Turns the mark into empty bytes, which ReadNumberText answers as null without decoding them.
FieldBytes WithoutNullMark(FieldBytes bytes) {
  return bytes.size() == 1 && bytes[0] == 1 ? FieldBytes() : bytes;
}

}  // namespace

template <typename Holder>
bool CFFormatSTR2INT::Fill(FieldBytes bytes, Holder& holder) {
  const auto text = ReadNumberText(reader_, bytes, params_.width);
  return text && FillNumber(holder, UnlessNull(ParseSaturating(*text), params_.null_value));
}

bool CFFormatSTR2INT::FillUInt32(FieldBytes bytes, CUINT32TypeImpl& holder) {
  return Fill(bytes, holder);
}

bool CFFormatSTR2INT::FillInt32(FieldBytes bytes, CINT32TypeImpl& holder) {
  return Fill(bytes, holder);
}

bool CFFormatSTR2FLOAT::FillFixedPt(FieldBytes bytes, CFixedPtTypeImpl& holder) {
  const auto text = ReadNumberText(reader_, bytes, params_.width);
  if (!text) return false;
  // SetFromText writes to the holder before the null value is compared, so a match must be
  // followed by a FillNumber without a number. When the field has no null value, comparing with
  // the empty optional is true and the number stays.
  const bool has_value =
      !text->empty() &&
      holder.SetFromText(params_.decimals, *text, CFixedPtTypeImpl::Parsing::kStrict) &&
      holder.GetValue().ToDouble() != params_.null_value;
  return has_value || FillNumber(holder, std::optional<FixedPt>());
}

bool CFFormatSTR2FLOAT::FillFloat64(FieldBytes bytes, CFLOAT64TypeImpl& holder) {
  const auto text = ReadNumberText(reader_, bytes, params_.width);
  if (!text) return false;
  std::optional<double> number;
  if (!text->empty()) {
    const ParsedDouble parsed = ParseDoubleLocale(*text);
    // The parse must reach the end of the text: "12x" stops short of its three characters and
    // becomes null.
    if (parsed.stop == text->size()) number = parsed.value;
  }
  return FillNumber(holder, UnlessNull(number, params_.null_value));
}

bool CFFormatSTR2FLOAT2::FillFixedPt(FieldBytes bytes, CFixedPtTypeImpl& holder) {
  return CFFormatSTR2FLOAT::FillFixedPt(WithoutNullMark(bytes), holder);
}

bool CFFormatSTR2FLOAT2::FillFloat64(FieldBytes bytes, CFLOAT64TypeImpl& holder) {
  return CFFormatSTR2FLOAT::FillFloat64(WithoutNullMark(bytes), holder);
}

}  // namespace jvx
