#include "base/ole_date.h"

#include <chrono>
#include <utility>

#include "base/exception.h"
#include "platform/com/variant.h"
#include "platform/system_time.h"

namespace jvx {

std::optional<double> OleDateFromParts(const DateParts& parts) {
  // A field that does not fit becomes one that no date has.
  const auto narrow = [](int32_t field) {
    return static_cast<uint16_t>(std::in_range<uint16_t>(field) ? field : UINT16_MAX);
  };
  const SYSTEMTIME time = {.wYear = narrow(parts.year),
                           .wMonth = narrow(parts.month),
                           .wDay = narrow(parts.day),
                           .wHour = narrow(parts.hour),
                           .wMinute = narrow(parts.minute),
                           .wSecond = narrow(parts.second)};
  double date = 0;
  if (!SystemTimeToVariantTime(&time, &date)) return std::nullopt;
  return date;
}

std::optional<DateParts> OleDateToParts(double date) {
  SYSTEMTIME time;
  if (!VariantTimeToSystemTime(date, &time)) return std::nullopt;
  const std::chrono::year year(time.wYear);
  const std::chrono::days days_into_year =
      std::chrono::sys_days(year / time.wMonth / time.wDay) - std::chrono::sys_days(year / 1 / 1);
  return DateParts{.year = time.wYear,
                   .month = time.wMonth,
                   .day = time.wDay,
                   .hour = time.wHour,
                   .minute = time.wMinute,
                   .second = time.wSecond,
                   .weekday = time.wDayOfWeek + 1,
                   .day_of_year = static_cast<int32_t>(days_into_year.count()) + 1};
}

std::optional<double> ParseOleDate(std::u16string_view text, LCID locale) {
  double date = 0;
  const HRESULT result = VarDateFromStr(text, locale, 0, &date);
  if (result == DISP_E_TYPEMISMATCH || result == DISP_E_OVERFLOW) return std::nullopt;
  ThrowMemoryExceptionIfFalse(result != E_OUTOFMEMORY);
  ThrowNotSupportedIfFalse(SUCCEEDED(result));
  return date;
}

}  // namespace jvx
