#include "values/value.h"

#include <array>

namespace jvx {
namespace {

constexpr std::array<uint8_t, 12> kDaysInMonth = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr uint32_t kFebruary = 1;

}  // namespace

bool DateValue::IsValid() const {
  if (month >= kDaysInMonth.size()) return false;
  const bool has_leap_day = month == kFebruary && year % 4 == 0;
  return day < kDaysInMonth[month] + (has_leap_day ? 1u : 0u);
}

bool TimeValue::IsValid() const {
  return date.IsValid() && hour < 24 && minute < 60 && milliseconds < 60'000;
}

bool CRDataType::Accept(CRDataTypeVisitor& visitor) const {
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
