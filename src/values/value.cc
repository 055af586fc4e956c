/*
 * Checks dates and times, turns them into calendar parts, and sends a value to the visitor method
 * for its kind. Validity is judged on months and days that count from 0; DatePartsOf shifts them
 * to count from 1 and does not ask whether the date is valid.
 */
#include "values/value.h"

#include <array>
#include <utility>

namespace jvx {
namespace {

constexpr std::array<uint8_t, 12> kDaysInMonth = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr uint32_t kFebruary = 1;

}  // namespace

bool DateValue::IsValid() const {
  // Must come first, as the month is the index into the table below.
  if (month >= kDaysInMonth.size()) return false;
  const bool has_leap_day = month == kFebruary && year % 4 == 0;
  // For 29 February the day is 28: below 29 in 2008, so valid, but not below 28 in 2009.
  return day < kDaysInMonth[month] + (has_leap_day ? 1u : 0u);
}

bool TimeValue::IsValid() const {
  // The milliseconds include the seconds of the minute, so they run to 59,999.
  return date.IsValid() && hour < 24 && minute < 60 && milliseconds < 60'000;
}

DateParts DatePartsOf(const TimeValue& time) {
  // Past the largest part a field counts as -1, which no calendar has.
  const auto part = [](uint32_t field, int32_t offset) {
    return std::in_range<int32_t>(field) ? static_cast<int32_t>(field) + offset : -1;
  };
  // Milliseconds are divided down to whole seconds without rounding: 45,678 gives 45.
  return {.year = time.date.year,
          .month = part(time.date.month, 1),
          .day = part(time.date.day, 1),
          .hour = part(time.hour, 0),
          .minute = part(time.minute, 0),
          .second = part(time.milliseconds / TimeValue::kMillisecondsPerSecond, 0)};
}

bool CRDataType::Accept(CRDataTypeVisitor& visitor) const {
  // A refused visitor gets no call at all. True does not mean that the visitor handled the value,
  // since its default methods do nothing.
  if (visitor.GetVersion() < kVisitorVersion) return false;
  switch (kind_) {
    case ValueKind::kFloat64:
      visitor.VisitFLOAT64(As<CRFLOAT64Type>());
      break;
    case ValueKind::kInt32:
      visitor.VisitINT32(As<CRINT32Type>());
      break;
    case ValueKind::kString:
      visitor.VisitString(As<CRStringType>());
      break;
    case ValueKind::kShape32:
      visitor.VisitShape32(As<CRShape32IType>());
      break;
    case ValueKind::kShapeF64:
      visitor.VisitShapeF64(As<CRShapeF64IType>());
      break;
    case ValueKind::kUInt32:
      visitor.VisitUINT32(As<CRUINT32Type>());
      break;
    case ValueKind::kVoid:
      visitor.VisitVoid(As<CRVoidType>());
      break;
    case ValueKind::kFixedPt:
      visitor.VisitFixedPt(As<CRFixedPtType>());
      break;
    case ValueKind::kDate:
      visitor.VisitDate(As<CRDateType>());
      break;
    case ValueKind::kTime:
      visitor.VisitTime(As<CRTimeType>());
      break;
  }
  return true;
}

}  // namespace jvx
