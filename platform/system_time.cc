#include "platform/system_time.h"

#include <unicode/timezone.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace {

namespace chrono = std::chrono;

constexpr chrono::sys_days kDayZero = chrono::year(1899) / 12 / 30;
constexpr int kLastYear = 9999;
constexpr double kFirstDay = -657434;  // 1 January 100
constexpr double kLastDay = 2958465;   // 31 December 9999
constexpr double kSecondsPerDay = 86400;

}  // namespace

bool SystemTimeToVariantTime(const SYSTEMTIME* time, double* date) {
  if (time->wYear > kLastYear || time->wMonth > 12 || time->wDay > 31) return false;
  const chrono::year_month_day day = chrono::year(time->wYear) / time->wMonth / time->wDay;
  if (!day.ok() || time->wHour > 23 || time->wMinute > 59 || time->wSecond > 59) return false;

  const auto days = static_cast<double>((chrono::sys_days(day) - kDayZero).count());
  const double fraction =
      (time->wHour * 3600 + time->wMinute * 60 + time->wSecond) / kSecondsPerDay;
  *date = days >= 0 ? days + fraction : days - fraction;
  return true;
}

bool VariantTimeToSystemTime(double date, SYSTEMTIME* time) {
  const double days = std::trunc(date);
  if (!(days >= kFirstDay && days <= kLastDay)) return false;

  // The time of day runs forward on a negative day too, and may round up into the next day.
  const chrono::sys_seconds moment =
      kDayZero + chrono::days(static_cast<int32_t>(days)) +
      chrono::seconds(std::llround(std::abs(date - days) * kSecondsPerDay));
  const chrono::sys_days midnight = chrono::floor<chrono::days>(moment);
  const chrono::year_month_day day(midnight);
  if (day.year() > chrono::year(kLastYear)) return false;

  const chrono::hh_mm_ss clock(moment - midnight);
  *time = {.wYear = static_cast<uint16_t>(static_cast<int>(day.year())),
           .wMonth = static_cast<uint16_t>(static_cast<unsigned>(day.month())),
           .wDayOfWeek = static_cast<uint16_t>(chrono::weekday(midnight).c_encoding()),
           .wDay = static_cast<uint16_t>(static_cast<unsigned>(day.day())),
           .wHour = static_cast<uint16_t>(clock.hours().count()),
           .wMinute = static_cast<uint16_t>(clock.minutes().count()),
           .wSecond = static_cast<uint16_t>(clock.seconds().count())};
  return true;
}

std::u16string GetTimeZoneName(bool daylight) {
  const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
  icu::UnicodeString name;
  zone->getDisplayName(daylight, icu::TimeZone::LONG, name);
  return {name.getBuffer(), static_cast<size_t>(name.length())};
}
