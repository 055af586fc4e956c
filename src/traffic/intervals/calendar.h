// The calendar of time-interval sets. Times are OLE dates: days since 30 December 1899, the
// fraction being the time of day. Weekdays count from 1 for Sunday to 7 for Saturday.

#pragma once

#include <cstdint>
#include <limits>
#include <optional>

namespace jvx {

inline constexpr double kTDSecond = 1.0 / 86400;
inline constexpr int32_t kDaysPerWeek = 7;
inline constexpr double kTDMaxTime = std::numeric_limits<double>::max();
// 31 December 9999, the last day that an OLE date can split into parts.
inline constexpr double kTDLatestDate = 2958465.0;

// The open ends of the time windows in which elements are asked for their values: 1 January 1001,
// 00:00, and 31 December 9001, 23:59:59.
inline constexpr double kEarliestTime = -328351.0;
inline constexpr double kLatestTime = 2593953.0 + 86399.0 / 86400;

// Both ends belong to the interval.
struct TDInterval {
  double start = 0;
  double end = 0;

  bool Contains(double time) const { return start <= time && time <= end; }
  bool operator==(const TDInterval&) const = default;
};

inline constexpr TDInterval kTDAllTime = {-kTDMaxTime, kTDMaxTime};
inline constexpr TDInterval kTDNever = {kTDMaxTime, kTDMaxTime};

// The position at which a set is reset. A time that cannot be split has -1 in every field that
// comes from its parts, and is still valid.
struct TDCalendarDate {
  bool valid = false;
  double time = 0;
  int32_t year = 0;
  int32_t month = 0;
  int32_t day_of_year = 0;
  int32_t weekday = 0;
  int32_t day = 0;
  int32_t week_of_month = 0;
  int32_t week_of_year = 0;
  int32_t minute_of_day = 0;
};

bool IsLeapYear(int32_t year);
int32_t DaysInYear(int32_t year);
int32_t DaysInMonth(int32_t year, int32_t month);
int32_t DayOfYear(int32_t year, int32_t month, int32_t day);
int32_t WeekdayOf(int32_t year, int32_t month, int32_t day);
// Weeks start on Sunday; week 1 holds the 1st of the month, or 1 January.
int32_t WeekOfMonth(int32_t year, int32_t month, int32_t day);
int32_t WeekOfYear(int32_t year, int32_t month, int32_t day);

// Midnight of that day; empty for a day that does not exist.
std::optional<double> DateOf(int32_t year, int32_t month, int32_t day);
// 1 January 00:00 and the last second of the year.
TDInterval GetYearSpan(int32_t year);
// The start of the day that holds `time`.
double DayStart(double time);

// At 00:00. Not valid, and all zero, for a day that does not exist.
TDCalendarDate MakeTDCalendarDate(int32_t year, int32_t month, int32_t day);
TDCalendarDate TDCalendarDateFromTime(double time);

}  // namespace jvx
