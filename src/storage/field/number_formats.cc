#include "storage/field/number_formats.h"

#include "base/checked.h"
#include "base/power.h"
#include "storage/field/fill.h"

namespace jvx {
namespace {

constexpr int32_t kFirstYear = 1900;

// No bytes, and so a null value, unless they are those of exactly one Number.
template <typename Number>
FieldBytes Exactly(FieldBytes bytes) {
  return bytes.size() == sizeof(Number) ? bytes : FieldBytes();
}

// The day and the month are counted from 1, and the year stands above them.
constexpr uint32_t kDayBits = 5;
constexpr uint32_t kMonthBits = 4;

DateValue UnpackDate(uint32_t packed) {
  constexpr uint32_t kDayMask = (1u << kDayBits) - 1;
  constexpr uint32_t kMonthMask = (1u << kMonthBits) - 1;
  return {.year = static_cast<int32_t>(packed) >> (kDayBits + kMonthBits),
          .month = (packed >> kDayBits & kMonthMask) - 1,
          .day = (packed & kDayMask) - 1};
}

}  // namespace

bool CFieldFormatINT32::FillUInt32(FieldBytes bytes, CUINT32TypeImpl& holder) {
  return FillNumber(holder, UnlessNull(LeadingNumber<uint32_t>(bytes), null_value_));
}

bool CFieldFormatINT32::FillInt32(FieldBytes bytes, CINT32TypeImpl& holder) {
  return FillNumber(holder, UnlessNull(LeadingNumber<uint32_t>(bytes), null_value_));
}

bool CFieldFormatINT32_2::FillFixedPt(FieldBytes bytes, CFixedPtTypeImpl& holder) {
  std::optional<int64_t> number = LeadingNumber<int64_t>(Exactly<int64_t>(bytes));
  if (!number) number = LeadingNumber<int32_t>(Exactly<int32_t>(bytes));
  const bool is_null = !number || (null_value_ && *number == static_cast<int32_t>(*null_value_));
  return FillNumber(holder, is_null ? std::nullopt : std::optional(FixedPt{.raw = *number}));
}

bool CFieldFormatINT32_2::FillUInt32(FieldBytes bytes, CUINT32TypeImpl& holder) {
  return CFieldFormatINT32::FillUInt32(Exactly<uint32_t>(bytes), holder);
}

bool CFieldFormatINT32_2::FillInt32(FieldBytes bytes, CINT32TypeImpl& holder) {
  return CFieldFormatINT32::FillInt32(Exactly<int32_t>(bytes), holder);
}

bool CFieldFormatINT2Date2::FillDate(FieldBytes bytes, CDateTypeImpl& holder) {
  if (const auto packed = UnlessNull(LeadingNumber<uint32_t>(bytes), null_value_)) {
    const DateValue date = UnpackDate(*packed);
    if (date.year >= kFirstYear && holder.SetDate(date)) return true;
  }
  holder.SetDate({});
  holder.SetNull();
  return true;
}

CFieldFormatFLOAT64::CFieldFormatFLOAT64(const FloatParams& params)
    : null_value_(params.null_value),
      decimals_(params.decimals),
      scale_(RaiseToIntPower(10, static_cast<int32_t>(decimals_))) {}

bool CFieldFormatFLOAT64::FillFixedPt(FieldBytes bytes, CFixedPtTypeImpl& holder) {
  std::optional<FixedPt> value;
  if (const auto number = UnlessNull(LeadingNumber<double>(bytes), null_value_)) {
    if (decimals_ > kMaxFixedPtDecimals) return false;
    const double scaled = *number * scale_;
    if (const auto raw = TruncateToInteger<int64_t>(scaled >= 0 ? scaled + 0.5 : scaled - 0.5)) {
      value = FixedPt{*raw, decimals_};
    }
  }
  return FillNumber(holder, value);
}

bool CFieldFormatFLOAT64::FillFloat64(FieldBytes bytes, CFLOAT64TypeImpl& holder) {
  return FillNumber(holder, UnlessNull(LeadingNumber<double>(bytes), null_value_));
}

bool CFieldFormatFLOAT64_2::FillFixedPt(FieldBytes bytes, CFixedPtTypeImpl& holder) {
  return CFieldFormatFLOAT64::FillFixedPt(Exactly<double>(bytes), holder);
}

bool CFieldFormatFLOAT64_2::FillFloat64(FieldBytes bytes, CFLOAT64TypeImpl& holder) {
  return CFieldFormatFLOAT64::FillFloat64(Exactly<double>(bytes), holder);
}

}  // namespace jvx
