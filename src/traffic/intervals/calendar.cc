/*
 * Converts between OLE dates, whole seconds from 30 December 1899 and calendar parts. SecondsOf
 * brings a date onto the straight line of seconds, and OleTimeOf takes it back. TDCalendarDateAt
 * splits a second into year, month and day, from which CalendarDate derives the weekday, week and
 * minute fields; MidnightOf goes the other way after checking that the day exists. The functions
 * share no changing state, so they can be called in any order.
 */
#include "traffic/intervals/calendar.h"

#include <array>
#include <chrono>
#include <cmath>
#include <limits>

namespace jvx {
namespace {

namespace chrono = std::chrono;

constexpr chrono::sys_days kDayZero = chrono::year(1899) / 12 / 30;
// The days that split into parts, as OLE dates split: 1 January 100 to 31 December 9999.
constexpr TDSeconds kFirstSplitTime = -657434 * kTDSecondsPerDay;
constexpr TDSeconds kLastSplitTime = static_cast<TDSeconds>(kTDLatestDate) * kTDSecondsPerDay;
// Days beyond which an OLE date is taken as an open end; far beyond the last that splits.
constexpr double kOpenEndDays = 1e12;

// Rounds toward the start of time.
TDSeconds DaysOf(TDSeconds time) {
  // Plain division would round toward zero and put the last seconds before day zero on day 0. Here
  // -1 and -86400 both give day -1, and -86401 gives -2.
  return time >= 0 ? time / kTDSecondsPerDay : -((-time - 1) / kTDSecondsPerDay) - 1;
}

constexpr std::array<int32_t, 12> kDaysBeforeMonth = {0,   31,  59,  90,  120, 151,
                                                      181, 212, 243, 273, 304, 334};
constexpr std::array<int32_t, 12> kDaysOfMonth = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Counts the days of the year in weeks that start on Sunday, week 1 holding day 1.
int32_t WeekOfDays(int32_t first_weekday, int32_t day) {
  if (first_weekday == 1) return (day - 1) / 7 + 1;
  // If day 1 is a Saturday (7), the first Sunday is day 2: day 1 is week 1, days 2 to 8 are week 2
  // and day 9 opens week 3.
  const int32_t first_sunday = 9 - first_weekday;
  return day < first_sunday ? 1 : (day - first_sunday) / 7 + 2;
}

}  // namespace

bool IsLeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32_t DaysInYear(int32_t year) { return IsLeapYear(year) ? 366 : 365; }

int32_t DaysInMonth(int32_t year, int32_t month) {
  if (month < 1 || month > 12) return 0;
  return kDaysOfMonth[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

int32_t DayOfYear(int32_t year, int32_t month, int32_t day) {
  // The month indexes the table unchecked, so it must be 1 to 12.
  return kDaysBeforeMonth[month - 1] + day + (month > 2 && IsLeapYear(year) ? 1 : 0);
}

int32_t WeekdayOf(int32_t year, int32_t month, int32_t day) {
  const int64_t y = year - 1;
  // Day 1 is 1 January of year 1, a Monday, which gives 1 % 7 + 1 = 2.
  const int64_t days = DayOfYear(year, month, day) + 365 * y + y / 4 - y / 100 + y / 400;
  return static_cast<int32_t>(days % 7) + 1;
}

int32_t WeekOfMonth(int32_t year, int32_t month, int32_t day) {
  return WeekOfDays(WeekdayOf(year, month, 1), day);
}

int32_t WeekOfYear(int32_t year, int32_t month, int32_t day) {
  return WeekOfDays(WeekdayOf(year, 1, 1), DayOfYear(year, month, day));
}

TDSeconds SecondsOf(double time) {
  if (std::isnan(time) || time >= kOpenEndDays) return kTDEndOfTime;
  if (time <= -kOpenEndDays) return -kTDEndOfTime;
  // The time of day runs forward on a negative day too.
  const double days = std::trunc(time);
  // -1.25 is 06:00 on 29 December 1899: day -1 gives -86400, the fraction adds 21600, and the
  // result is -64800.
  return static_cast<TDSeconds>(days) * kTDSecondsPerDay +
         std::llround(std::abs(time - days) * double{kTDSecondsPerDay});
}

double OleTimeOf(TDSeconds seconds) {
  if (seconds >= kTDEndOfTime) return std::numeric_limits<double>::max();
  if (seconds <= -kTDEndOfTime) return -std::numeric_limits<double>::max();
  const TDSeconds days = DaysOf(seconds);
  const double day = static_cast<double>(days);
  const double fraction =
      static_cast<double>(seconds - days * kTDSecondsPerDay) / double{kTDSecondsPerDay};
  // Mirrors SecondsOf: -64800 lies on day -1 with 0.25 of it gone, so the fraction is subtracted
  // to give -1.25.
  return days >= 0 ? day + fraction : day - fraction;
}

std::optional<TDSeconds> MidnightOf(int32_t year, int32_t month, int32_t day) {
  // The ranges are checked on the plain integers because chrono's month and day need not keep
  // values above 255. 30 February passes here and is refused by ok().
  if (year < 0 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) {
    return std::nullopt;
  }
  const chrono::year_month_day date = chrono::year(year) / month / day;
  if (!date.ok()) return std::nullopt;
  return (chrono::sys_days(date) - kDayZero).count() * kTDSecondsPerDay;
}

std::optional<double> DateOf(int32_t year, int32_t month, int32_t day) {
  const std::optional<TDSeconds> midnight = MidnightOf(year, month, day);
  if (!midnight) return std::nullopt;
  return static_cast<double>(*midnight) / kTDSecondsPerDay;  // whole days: exact
}

TDInterval GetYearSpan(int32_t year) {
  const TDSeconds start = MidnightOf(year, 1, 1).value_or(0);
  return {start, start + DaysInYear(year) * kTDSecondsPerDay - 1};
}

TDSeconds DayStart(TDSeconds time) { return DaysOf(time) * kTDSecondsPerDay; }

namespace {

// The weekday of a day counted from 30 December 1899, a Saturday.
int32_t WeekdayOfDay(TDSeconds days) { return static_cast<int32_t>(((days + 6) % 7 + 7) % 7) + 1; }

// The date at `time`, which lies on that day.
TDCalendarDate CalendarDate(TDSeconds time, int32_t year, int32_t month, int32_t day) {
  // Stepping back day - 1 days reaches the 1st, whose weekday fixes the weeks of the month; 1
  // January is found likewise. For 30 December 1899, day 0, the 1st is day -29, a Friday, so the
  // first Sunday is the 3rd and the 30th falls in week 5.
  const TDSeconds days = DaysOf(time);
  const int32_t day_of_year = DayOfYear(year, month, day);
  return {.valid = true,
          .time = time,
          .year = year,
          .month = month,
          .day_of_year = day_of_year,
          .weekday = WeekdayOfDay(days),
          .day = day,
          .week_of_month = WeekOfDays(WeekdayOfDay(days - (day - 1)), day),
          .week_of_year = WeekOfDays(WeekdayOfDay(days - (day_of_year - 1)), day_of_year),
          .minute_of_day =
              static_cast<int32_t>((time - days * kTDSecondsPerDay) / kTDSecondsPerMinute)};
}

}  // namespace

TDCalendarDate MakeTDCalendarDate(int32_t year, int32_t month, int32_t day) {
  const std::optional<TDSeconds> time = MidnightOf(year, month, day);
  if (!time) return {};
  return CalendarDate(*time, year, month, day);
}

TDCalendarDate TDCalendarDateAt(TDSeconds time) {
  if (time < kFirstSplitTime || time > kLastSplitTime) {
    // The time itself is kept, so a set can still be reset at an open end; weekday, day of year
    // and both weeks stay 0.
    return {.valid = true, .time = time, .year = -1, .month = -1, .day = -1, .minute_of_day = -1};
  }
  const chrono::year_month_day parts(kDayZero + chrono::days(DaysOf(time)));
  return CalendarDate(time, static_cast<int32_t>(parts.year()),
                      static_cast<int32_t>(static_cast<unsigned>(parts.month())),
                      static_cast<int32_t>(static_cast<unsigned>(parts.day())));
}

TDCalendarDate TDCalendarDateFromTime(double time) { return TDCalendarDateAt(SecondsOf(time)); }

}  // namespace jvx
