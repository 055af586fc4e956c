/*
 * Turns constants and record values into forms that compare directly: upper-case texts, doubles
 * and dates as tuples. Constants are read without state, while the texts of records go through
 * Normalize into their operand's buffer, which the returned view shows. Input that does not
 * convert gives an empty answer.
 */
#include "query/condition/operands.h"

#include "base/text/case_mapping.h"
#include "base/text/number_text.h"
#include "base/text/tokens.h"
#include "query/condition/wildcard.h"
#include "values/convert/conversions.h"

namespace jvx {
namespace {

std::optional<DateOperand::Constant> Ordered(const std::optional<DateValue>& date) {
  if (!date) return std::nullopt;
  // Tuples compare from the left, so {2000, 2, 1} follows {2000, 1, 31}; a time of day takes no
  // part.
  return DateOperand::Constant(date->year, date->month, date->day);
}

}  // namespace

std::optional<std::u16string> TextOperand::ReadConstant(std::u16string_view text) {
  return ToUpper(TrimLeftSpaces(TrimRightSpaces(text)));
}

std::u16string_view TextOperand::Normalize(std::u16string_view text) {
  constexpr size_t kMaxGrowth = 3;  // Unicode's bound for case mapping
  text = Trim(text);
  // The buffer only grows and stays above the bound: 4 units need at most 12, so a size of 12 or
  // less becomes 13. The value() below relies on this.
  if (buffer_.size() <= text.size() * kMaxGrowth) buffer_.resize(text.size() * kMaxGrowth + 1);
  return ToUpperBuffer(buffer_, text).value();
}

std::optional<std::u16string_view> StringOperand::Read(const CRDataType& value) {
  const auto* string = value.AsIf<CRStringType>();
  if (!string || string->text().size() > kMaxConditionTextUnits) return std::nullopt;
  return Normalize(string->text());
}

std::optional<std::u16string_view> ValueTextOperand::Read(const CRDataType& value) {
  switch (value.GetType()) {
    case ValueKind::kString:
      return Normalize(value.As<CRStringType>().text());
    case ValueKind::kShape32:
    case ValueKind::kShapeF64:
    case ValueKind::kVoid:
      return std::nullopt;
    default:
      const std::optional<std::u16string> text = CRDType2CString().Convert(value);
      if (!text) return std::nullopt;
      // `text` ends with this call, but Normalize writes into the operand's buffer, so the view
      // outlives it.
      return Normalize(*text);
  }
}

std::optional<double> NumberOperand::ReadConstant(std::u16string_view text) {
  const ParsedDouble number = ParseDoubleLocale(text);
  // The whole text has to be a number: "12x" stops at 2 of 3 units and does not read.
  if (number.stop != text.size()) return std::nullopt;
  return number.value;
}

std::optional<double> NumberOperand::Read(const CRDataType& value) {
  return CRDType2Float().Convert(value);
}

std::optional<DateOperand::Constant> DateOperand::ReadConstant(std::u16string_view text) {
  return Ordered(ParseDateText(text));
}

std::optional<DateOperand::Constant> DateOperand::Read(const CRDataType& value) {
  return Ordered(CRDType2Date().Convert(value));
}

}  // namespace jvx
