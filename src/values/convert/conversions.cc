/*
 * Turns values into display text, formula text, floats and dates. A visit leaves its answer in
 * result_, which Convert hands out and resets, so a kind without a visit method comes back empty.
 * The buffer variant builds on the string conversion and the float one on the double conversion;
 * the date functions stand apart and pass through DateParts.
 */
#include "values/convert/conversions.h"

#include <algorithm>
#include <cmath>

#include "base/ole_date.h"
#include "base/text/date_text.h"
#include "base/text/number_text.h"
#include "base/text/thread_locale.h"
#include "base/utf16.h"

namespace jvx {
namespace {

// Doubles of this size are written without an exponent.
constexpr double kSmallestPlainDouble = 0.001;
constexpr double kPastLargestPlainDouble = 1e10;
constexpr int32_t kPlainDoubleDecimals = 13;

}  // namespace

// Nulls are answered before the visit, so the visit methods below can read the stored value
// without testing for null.
std::optional<std::u16string> CRDType2CString::Convert(const CRDataType& value) {
  return value.IsNull() ? std::u16string() : ValueConversion::Convert(value);
}

void CRDType2CString::VisitTime(const CRTimeType& value) {
  // A time whose date is the default DateValue counts as a time of day alone and is written
  // without a date.
  const bool has_date = value.GetValue().date != DateValue();
  result_ = FormatDateText(has_date ? u"%c" : u"%X", value.GetValue());
}

void CRDType2CString::VisitDate(const CRDateType& value) {
  result_ = FormatDateText(u"%x", {value.GetValue()});
}

void CRDType2CString::VisitFixedPt(const CRFixedPtType& value) {
  result_ = TrimTrailingZeros(FixedPtToText(value.GetValue()));
}

void CRDType2CString::VisitUINT32(const CRUINT32Type& value) {
  result_ = IntegerToText(value.GetValue());
}

void CRDType2CString::VisitINT32(const CRINT32Type& value) {
  result_ = IntegerToText(value.GetValue());
}

void CRDType2CString::VisitFLOAT64(const CRFLOAT64Type& value) {
  const double size = std::abs(value.GetValue());
  // Zero lies below the lower bound, and NaN fails both comparisons, so these go to DoubleToText
  // too. 1234.5 is written with 13 decimals and then trimmed back to its one.
  if (size >= kSmallestPlainDouble && size < kPastLargestPlainDouble) {
    result_ =
        TrimTrailingZeros(FormatDouble(value.GetValue(), {.precision = kPlainDoubleDecimals}));
  } else {
    result_ = DoubleToText(value.GetValue());
  }
}

std::optional<std::u16string_view> CRDType2TSTR::Convert(const CRDataType& value) const {
  // Only a null string stops here; other null values go on and yield an empty text.
  if (value.GetType() == ValueKind::kString && value.IsNull()) return std::nullopt;
  const std::optional<std::u16string> text = CRDType2CString().Convert(value);
  if (!text) return std::nullopt;
  return CopyCharsBounded(buffer_, *text);
}

std::optional<std::u16string> FormatDateText(std::u16string_view pattern, const TimeValue& time) {
  std::u16string text = FormatDate(pattern, DatePartsOf(time));
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<DateValue> ParseDateText(std::u16string_view text) {
  const std::optional<double> date = ParseOleDate(text, GetThreadLocaleId());
  const std::optional<DateParts> parts = date ? OleDateToParts(*date) : std::nullopt;
  if (!parts) return std::nullopt;
  // DateValue counts months and days from 0, DateParts from 1: 15 March becomes month 2, day 14.
  return DateValue{parts->year, static_cast<uint32_t>(parts->month - 1),
                   static_cast<uint32_t>(parts->day - 1)};
}

std::optional<float> CFloat32Visitor::Convert(const CRDataType& value) const {
  // The double visitor would accept fixed-point numbers, so they must be turned away before it
  // runs.
  if (value.GetType() == ValueKind::kFixedPt) return std::nullopt;
  const std::optional<double> number = QHelperVisitors::CFloat64Visitor().Convert(value);
  if (!number) return std::nullopt;
  return static_cast<float>(*number);
}

namespace QHelperVisitors {

void CFloat64Visitor::VisitString(const CRStringType& value) {
  result_ = ParseDoubleAnySeparator(value.text());
}

void CStringVisitor::VisitFixedPt(const CRFixedPtType& value) {
  const auto decimals = static_cast<int32_t>(value.GetDecimals());
  // A number with 0 decimals is still written with one.
  result_ = FormatDouble(value.GetValue().ToDouble(), {.precision = std::max(decimals, 1)});
}

void CStringVisitor::VisitUINT32(const CRUINT32Type& value) {
  result_ = IntegerToText(value.GetValue());
}

void CStringVisitor::VisitINT32(const CRINT32Type& value) {
  result_ = IntegerToText(value.GetValue());
}

void CStringVisitor::VisitFLOAT64(const CRFLOAT64Type& value) {
  result_ = FormatDouble(value.GetValue(), {});
}

}  // namespace QHelperVisitors
}  // namespace jvx
