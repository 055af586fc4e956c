#include "traffic/intervals/calendar.h"

#include <array>
#include <cmath>

#include "base/ole_date.h"

namespace jvx {
namespace {

constexpr std::array<int32_t, 12> kDaysBeforeMonth = {0,   31,  59,  90,  120, 151,
                                                      181, 212, 243, 273, 304, 334};
constexpr std::array<int32_t, 12> kDaysOfMonth = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Counts the days of the year in weeks that start on Sunday, week 1 holding day 1.
int32_t WeekOfDays(int32_t first_weekday, int32_t day) {
  if (first_weekday == 1) return (day - 1) / 7 + 1;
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
  return kDaysBeforeMonth[month - 1] + day + (month > 2 && IsLeapYear(year) ? 1 : 0);
}

int32_t WeekdayOf(int32_t year, int32_t month, int32_t day) {
  const int64_t y = year - 1;
  const int64_t days = DayOfYear(year, month, day) + 365 * y + y / 4 - y / 100 + y / 400;
  return static_cast<int32_t>(days % 7) + 1;
}

int32_t WeekOfMonth(int32_t year, int32_t month, int32_t day) {
  return WeekOfDays(WeekdayOf(year, month, 1), day);
}

int32_t WeekOfYear(int32_t year, int32_t month, int32_t day) {
  return WeekOfDays(WeekdayOf(year, 1, 1), DayOfYear(year, month, day));
}

std::optional<double> DateOf(int32_t year, int32_t month, int32_t day) {
  return OleDateFromParts({.year = year, .month = month, .day = day});
}

TDInterval GetYearSpan(int32_t year) {
  const double start = DateOf(year, 1, 1).value_or(0);
  return {start, start + DaysInYear(year) - kTDSecond};
}

double DayStart(double time) { return std::trunc(time); }

TDCalendarDate MakeTDCalendarDate(int32_t year, int32_t month, int32_t day) {
  const std::optional<double> time = DateOf(year, month, day);
  if (!time) return {};
  return {.valid = true,
          .time = *time,
          .year = year,
          .month = month,
          .day_of_year = DayOfYear(year, month, day),
          .weekday = WeekdayOf(year, month, day),
          .day = day,
          .week_of_month = WeekOfMonth(year, month, day),
          .week_of_year = WeekOfYear(year, month, day),
          .minute_of_day = 0};
}

TDCalendarDate TDCalendarDateFromTime(double time) {
  const std::optional<DateParts> parts =
      time <= kTDLatestDate ? OleDateToParts(time) : std::nullopt;
  if (!parts) {
    return {.valid = true, .time = time, .year = -1, .month = -1, .day = -1, .minute_of_day = -1};
  }
  TDCalendarDate date = MakeTDCalendarDate(parts->year, parts->month, parts->day);
  date.time = time;
  date.minute_of_day = parts->hour * 60 + parts->minute;
  return date;
}

}  // namespace jvx
