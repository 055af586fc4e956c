#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "kit/network/files/time_tables.h"
#include "traffic/intervals/calendar.h"
#include "traffic/intervals/time_lookup.h"
#include "traffic/seconds_oracle.h"

// The rules of the calendar that a week of the year or of the month reaches across a year's or a
// month's end by, against an oracle that counts the days with the standard calendar.

namespace jvx {
namespace {

namespace chrono = std::chrono;
using kit::RuleCode;
using kit::RuleKind;
using kit::TimeRule;

constexpr chrono::sys_days kDayZero = chrono::year(1899) / 12 / 30;

TDSeconds SecondsAt(chrono::sys_days day) { return (day - kDayZero).count() * kTDSecondsPerDay; }

int32_t YearOf(chrono::sys_days day) {
  return static_cast<int32_t>(chrono::year_month_day(day).year());
}

// 1 Sunday to 7 Saturday.
int32_t WeekdayOf(chrono::sys_days day) {
  return static_cast<int32_t>(chrono::weekday(day).c_encoding()) + 1;
}

chrono::sys_days NewYear(int32_t year) { return chrono::year(year) / 1 / 1; }

// The first day of week `week` of the year, weeks starting on Sunday and week 1 holding 1
// January; 1 January of the next year for a week past the year's last.
chrono::sys_days StartOfWeek(int32_t year, int32_t week) {
  const chrono::sys_days new_year = NewYear(year);
  if (week == 1) return new_year;
  const chrono::sys_days sunday =
      new_year - chrono::days(WeekdayOf(new_year) - 1) + chrono::days(7 * (week - 1));
  return std::min(sunday, NewYear(year + 1));
}

// The days from 2015 to 2035 and their weeks of the year, which the oracle asks millions of times.
class WeeksOfTheYear {
 public:
  WeeksOfTheYear() {
    for (chrono::sys_days day = first_; day < NewYear(2036); day += chrono::days(1)) {
      const chrono::sys_days new_year = NewYear(YearOf(day));
      weeks_.push_back(
          static_cast<int32_t>((day - new_year).count() + WeekdayOf(new_year) - 1) / 7 + 1);
    }
  }

  int32_t At(TDSeconds time) const {
    return weeks_.at(static_cast<size_t>(DayStart(time) / kTDSecondsPerDay - first_day_));
  }

 private:
  chrono::sys_days first_ = NewYear(2015);
  int64_t first_day_ = (first_ - kDayZero).count();
  std::vector<int32_t> weeks_;
};

const OracleGrid kMidnights = {
    .period = kTDSecondsPerDay, .offsets = {0}, .reach = 380 * kTDSecondsPerDay};

// Weeks `from` to `to` of the year, every pair: a range whose `to` is earlier passes the new year
// and holds weeks 53 (and 54) of the year it starts in. Each is asked at the first and last second
// of its intervals and at the seconds beside them, in a year that starts on a Sunday (2023: week 53
// is one day) and in a leap year that starts on a Saturday (2028: week 1 is one day, and 31
// December is week 54).
TEST(CalendarRules, WeeksOfTheYearHoldAsAnOracleInWholeSecondsSays) {
  const WeeksOfTheYear weeks;
  for (int32_t from = 1; from <= 53; ++from) {
    for (int32_t to = 1; to <= 53; ++to) {
      SCOPED_TRACE(testing::Message() << "weeks " << from << " to " << to);
      const TDRecord record = {RuleCode({.kind = RuleKind::kWeekOfYear, .week = uint32_t(from)}),
                               RuleCode({.kind = RuleKind::kWeekOfYear, .week = uint32_t(to)}), 1};
      const SecondsOracle oracle(
          [&weeks, from, to](TDSeconds t) {
            const int32_t week = weeks.At(t);
            return from <= to ? from <= week && week <= to : week >= from || week <= to;
          },
          [&weeks, from](TDSeconds t) { return weeks.At(t) == from && weeks.At(t - 1) != from; },
          kMidnights);
      for (const int32_t year : {2023, 2028}) {
        for (const int32_t week : {from, to + 1}) {
          const TDSeconds bound = SecondsAt(StartOfWeek(year, week));
          ExpectAsTheOracle({record}, oracle, bound - 1);
          ExpectAsTheOracle({record}, oracle, bound);
        }
      }
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace jvx
