// The calendar of time-interval sets. The sets count in whole seconds on a straight line from 30
// December 1899, 00:00, so that the bounds that two sets reach by different steps compare equal
// where they name the same second. Callers hand in and take out OLE dates: days since that day,
// the fraction being the time of day. Weekdays count from 1 for Sunday to 7 for Saturday.

#pragma once

#include <cstdint>
#include <optional>

namespace jvx {

// Whole seconds since 30 December 1899, 00:00, negative before it.
using TDSeconds = int64_t;

inline constexpr TDSeconds kTDSecondsPerMinute = 60;
inline constexpr TDSeconds kTDSecondsPerDay = 86400;
inline constexpr int32_t kDaysPerWeek = 7;
inline constexpr TDSeconds kTDSecondsPerWeek = kDaysPerWeek * kTDSecondsPerDay;
// The open ends of time, which OLE dates give as the largest doubles. They lie far beyond any date
// that splits into parts, and far enough from the ends of the type that a set's steps do not wrap.
inline constexpr TDSeconds kTDEndOfTime = TDSeconds{1} << 62;
// 31 December 9999, 00:00, the last time that splits into parts.
inline constexpr double kTDLatestDate = 2958465.0;

// The open ends of the time windows in which elements are asked for their values: 1 January 1001,
// 00:00, and 31 December 9001, 23:59:59.
inline constexpr double kEarliestTime = -328351.0;
inline constexpr double kLatestTime = 2593953.0 + 86399.0 / 86400;

// The second that holds an OLE date, rounded to the nearest as OLE dates split into parts. The
// largest doubles, and all beyond any date, give the ends of time.
TDSeconds SecondsOf(double time);
// The OLE date of that second, as OLE dates are made from parts; the ends of time give the largest
// doubles.
double OleTimeOf(TDSeconds seconds);

// Both ends belong to the interval.
struct TDInterval {
  TDSeconds start = 0;
  TDSeconds end = 0;

  bool Contains(TDSeconds time) const { return start <= time && time <= end; }
  bool operator==(const TDInterval&) const = default;
};

inline constexpr TDInterval kTDAllTime = {-kTDEndOfTime, kTDEndOfTime};
inline constexpr TDInterval kTDNever = {kTDEndOfTime, kTDEndOfTime};

// The position at which a set is reset. A time after 31 December 9999, 00:00, or one that cannot
// be split, has -1 in every field that comes from its parts, and is still valid.
struct TDCalendarDate {
  bool valid = false;
  TDSeconds time = 0;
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

// Midnight of that day; empty for a day that does not exist, or one outside the years 0 to 9999.
std::optional<TDSeconds> MidnightOf(int32_t year, int32_t month, int32_t day);
// The same as an OLE date.
std::optional<double> DateOf(int32_t year, int32_t month, int32_t day);
// 1 January 00:00 and the last second of the year.
TDInterval GetYearSpan(int32_t year);
// The start of the day that holds `time`.
TDSeconds DayStart(TDSeconds time);

// At 00:00. Not valid, and all zero, for a day that does not exist.
TDCalendarDate MakeTDCalendarDate(int32_t year, int32_t month, int32_t day);
TDCalendarDate TDCalendarDateAt(TDSeconds time);
TDCalendarDate TDCalendarDateFromTime(double time);

}  // namespace jvx
