#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "kit/network/files/time_tables.h"
#include "traffic/intervals/calendar.h"
#include "traffic/intervals/simple_set.h"
#include "traffic/intervals/time_lookup.h"
#include "traffic/seconds_oracle.h"

// The rules of the calendar that a week of the year or of the month reaches across a year's or a
// month's end by, against an oracle that counts the days with the standard calendar.

namespace jvx {
namespace {

namespace chrono = std::chrono;
using kit::RuleCode;
using kit::RuleKind;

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

// Whether weeks `from` to `to` of the year hold `week`. A range to 53, the last week that a rule
// can name, runs to the end of the year: week 54 too.
bool HoldsWeek(int32_t from, int32_t to, int32_t week) {
  const int32_t last = to == 53 ? 54 : to;
  return from <= to ? from <= week && week <= last : week >= from || week <= to;
}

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
          [&weeks, from, to](TDSeconds t) { return HoldsWeek(from, to, weeks.At(t)); },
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

// Monday to Friday of each week in a range of weeks, those that pass the new year among them: the
// weekdays of weeks 53 and 1 that the new year cuts hold too. A range within one year is cut at its
// ends, so that the weekdays of a week that the new year cuts come in two pieces.
TEST(CalendarRules, WeekdaysInWeeksOfTheYearHoldAsAnOracleInWholeSecondsSays) {
  const WeeksOfTheYear weeks;
  for (const auto& range : {std::pair{52, 2}, std::pair{53, 1}, std::pair{40, 10}, std::pair{1, 53},
                            std::pair{2, 52}}) {
    const int32_t from = range.first;
    const int32_t to = range.second;
    SCOPED_TRACE(testing::Message() << "weekdays of weeks " << from << " to " << to);
    const TDRecord record = {
        RuleCode(
            {.kind = RuleKind::kWeekOfYear, .week = uint32_t(from), .weekday = 2, .flag = true}),
        RuleCode({.kind = RuleKind::kWeekOfYear, .week = uint32_t(to), .weekday = 6}), 1};
    const SecondsOracle oracle(
        [&weeks, from, to](TDSeconds t) {
          const int32_t weekday =
              WeekdayOf(chrono::sys_days(kDayZero + chrono::days(DayStart(t) / kTDSecondsPerDay)));
          return HoldsWeek(from, to, weeks.At(t)) && weekday >= 2 && weekday <= 6;
        },
        [&weeks, from](TDSeconds t) { return weeks.At(t) == from && weeks.At(t - 1) != from; },
        kMidnights);
    for (const int32_t year : {2023, 2024, 2028}) {
      for (const int32_t week : {from, from + 1, to, to + 1}) {
        const TDSeconds bound = SecondsAt(StartOfWeek(year, week));
        for (int32_t day = 0; day < 7; ++day)
          ExpectAsTheOracle({record}, oracle, bound + day * kTDSecondsPerDay);
        ExpectAsTheOracle({record}, oracle, bound - 1);
      }
    }
  }
}

// A rule of weeks of the month: from the `week`th `weekday` of each month, counted from its start
// or from its end, to midnight after the `stop_week`th `stop_weekday`. With months, in the months
// `from_month` to `to_month`, either in each of those months (`combine_all`) or as one span.
struct WeekRule {
  bool from_end;
  uint32_t week;
  uint32_t weekday;
  uint32_t stop_week;
  uint32_t stop_weekday;
  uint32_t from_month = 0;
  uint32_t to_month = 0;
  bool combine_all = false;
};

TDRecord RecordOf(const WeekRule& rule) {
  const RuleKind kind = rule.from_end ? RuleKind::kWeekFromEnd : RuleKind::kWeekOfMonth;
  return {RuleCode({.kind = kind,
                    .month = rule.from_month,
                    .week = rule.week,
                    .weekday = rule.weekday,
                    .flag = rule.combine_all}),
          RuleCode({.kind = kind,
                    .month = rule.to_month,
                    .week = rule.stop_week,
                    .weekday = rule.stop_weekday}),
          1};
}

// The `week`th `weekday` of a month, counted day by day from its first day on, or from its last day
// back, into the month after (or before) where the month has fewer.
chrono::sys_days NthWeekday(chrono::year_month month, uint32_t week, uint32_t weekday,
                            bool from_end) {
  chrono::sys_days day =
      from_end ? chrono::sys_days(month / chrono::last) : chrono::sys_days(month / 1);
  for (uint32_t found = 0;; day += chrono::days(from_end ? -1 : 1)) {
    if (WeekdayOf(day) == int32_t(weekday) && ++found == week) return day;
  }
}

constexpr int32_t kFirstYear = 2021;
constexpr int32_t kLastYear = 2026;

// The rule's intervals in the months of kFirstYear to kLastYear, each reaching its last day's
// midnight after as many days as the rule's weeks and weekdays count.
std::vector<TDInterval> IntervalsOf(const WeekRule& rule) {
  const int32_t weeks =
      int32_t(rule.from_end ? rule.week - rule.stop_week : rule.stop_week - rule.week);
  const int32_t days = weeks * 7 - int32_t(rule.weekday) + int32_t(rule.stop_weekday) + 1;
  std::vector<TDInterval> weeks_of_months;
  for (int32_t year = kFirstYear; year <= kLastYear; ++year) {
    for (unsigned month = 1; month <= 12; ++month) {
      const TDSeconds start =
          SecondsAt(NthWeekday(chrono::year(year) / month, rule.week, rule.weekday, rule.from_end));
      weeks_of_months.push_back({start, start + days * kTDSecondsPerDay});
    }
  }
  if (rule.from_month == 0) return weeks_of_months;
  std::vector<TDInterval> in_months;
  for (int32_t year = kFirstYear; year < kLastYear; ++year) {
    const chrono::year_month last =
        chrono::year(year + (rule.from_month > rule.to_month)) / chrono::month(rule.to_month);
    const TDInterval months = {SecondsAt(chrono::year(year) / chrono::month(rule.from_month) / 1),
                               SecondsAt(chrono::sys_days((last + chrono::months(1)) / 1)) - 1};
    std::vector<TDInterval> inside;
    for (const TDInterval& weeks : weeks_of_months) {
      if (rule.combine_all && weeks.start <= months.end && months.start <= weeks.end) {
        in_months.push_back({std::max(weeks.start, months.start), std::min(weeks.end, months.end)});
      }
      if (months.start <= weeks.start && weeks.end <= months.end) inside.push_back(weeks);
    }
    // Otherwise from the first interval inside the months to the last.
    if (!rule.combine_all && !inside.empty())
      in_months.push_back({inside.front().start, inside.back().end});
  }
  return in_months;
}

// The intervals follow each other without meeting.
bool InAny(const std::vector<TDInterval>& intervals, TDSeconds time) {
  const auto after = std::ranges::upper_bound(intervals, time, {}, &TDInterval::start);
  return after != intervals.begin() && std::prev(after)->Contains(time);
}

// The last week that a rule's code holds.
constexpr uint32_t kLastWeek = 5;

const OracleGrid kMidnightsAndTheSecondsAfter = {
    .period = kTDSecondsPerDay, .offsets = {0, 1}, .reach = 380 * kTDSecondsPerDay};

// The `week`th weekday of a month lies in the month after where the month has fewer, and
// counted from the end, in the month before: each month's interval holds where it lies. Every week
// and weekday, alone, for a day and for a week and a day; and in months, in each of them and as
// one span, where an interval that lies in the month before or after the months is in them or not.
// Asked at the first and last second of each interval, the seconds beside them and its noon.
TEST(CalendarRules, WeeksOfTheMonthHoldWhereTheyFallAsAnOracleInWholeSecondsSays) {
  std::vector<WeekRule> rules;
  for (const bool from_end : {false, true}) {
    for (uint32_t week = 1; week <= kLastWeek; ++week) {
      for (uint32_t weekday = 1; weekday <= 7; ++weekday) {
        rules.push_back({from_end, week, weekday, week, weekday});
        const uint32_t stop_week = from_end ? week - 1 : week + 1;
        if (stop_week >= 1 && stop_week <= kLastWeek)
          rules.push_back({from_end, week, weekday, stop_week, weekday});
      }
    }
  }
  for (const bool combine_all : {false, true}) {
    for (const uint32_t week : {1u, 4u, kLastWeek}) {
      for (const bool from_end : {false, true}) {
        for (const uint32_t friday_or_sunday : {6u, 1u}) {
          rules.push_back(
              {from_end, week, friday_or_sunday, week, friday_or_sunday, 6, 7, combine_all});
          rules.push_back(
              {from_end, week, friday_or_sunday, week, friday_or_sunday, 12, 1, combine_all});
        }
      }
    }
  }
  for (const WeekRule& rule : rules) {
    SCOPED_TRACE(testing::Message()
                 << (rule.from_end ? "from the end, " : "") << "week " << rule.week << " day "
                 << rule.weekday << " to week " << rule.stop_week << " day " << rule.stop_weekday
                 << ", months " << rule.from_month << " to " << rule.to_month
                 << (rule.combine_all ? ", each" : ""));
    const std::vector<TDInterval> intervals = IntervalsOf(rule);
    const SecondsOracle oracle([&intervals](TDSeconds t) { return InAny(intervals, t); }, {},
                               kMidnightsAndTheSecondsAfter);
    const TDSeconds first = SecondsAt(NewYear(2023)), last = SecondsAt(NewYear(2025));
    for (const TDInterval& interval : intervals) {
      if (interval.start < first || interval.start >= last) continue;
      for (const TDSeconds time : {interval.start - 1, interval.start, interval.start + 43200,
                                   interval.end, interval.end + 1}) {
        ExpectAsTheOracle({RecordOf(rule)}, oracle, time);
      }
    }
    if (HasFatalFailure()) return;
  }
}

// A week of the month that lasts longer than its month overlaps the next month's interval, or the
// one before: the value holds within any of them, the validity holds the time, and a walk forward
// gives them one by one as they start, from the first that holds the time.
TEST(CalendarRules, WeeksOfTheMonthLongerThanAMonthFollowEachOther) {
  std::vector<WeekRule> rules;
  for (uint32_t weekday = 1; weekday <= 7; ++weekday) {
    for (uint32_t stop_weekday = 1; stop_weekday <= 7; ++stop_weekday) {
      rules.push_back({false, 1, weekday, kLastWeek, stop_weekday});
      rules.push_back({true, kLastWeek, weekday, 1, stop_weekday});
    }
  }
  for (const WeekRule& rule : rules) {
    SCOPED_TRACE(testing::Message() << (rule.from_end ? "from the end, " : "") << "day "
                                    << rule.weekday << " to day " << rule.stop_weekday);
    const TDRecord record = RecordOf(rule);
    const std::vector<TDInterval> intervals = IntervalsOf(rule);
    const auto holding = [&intervals](TDSeconds time) {
      return std::ranges::find_if(intervals,
                                  [time](const TDInterval& i) { return i.Contains(time); });
    };
    const TDSeconds first = SecondsAt(NewYear(2023)), last = SecondsAt(NewYear(2025));
    for (const TDInterval& interval : intervals) {
      if (interval.start < first || interval.start >= last) continue;
      for (const TDSeconds time : {interval.start - 1, interval.start, interval.start + 43200,
                                   interval.end - 1, interval.end, interval.end + 1}) {
        SCOPED_TRACE("at " + TimeText(time));
        const std::optional<TDLookupResult> found = LookupTimeValue({&record, 1}, OleTimeOf(time));
        ASSERT_TRUE(found);
        auto expected = holding(time);
        EXPECT_EQ(found->value.has_value(), expected != intervals.end());
        EXPECT_TRUE(found->validity.Contains(time)) << testing::PrintToString(found->validity);
        if (expected == intervals.end()) {
          expected = std::ranges::find_if(intervals,
                                          [time](const TDInterval& i) { return i.start > time; });
        }
        TDIntervalSetBuilder builder;
        ASSERT_TRUE(builder.Add(*DecodeTimeRule(record.start), *DecodeTimeRule(record.stop)));
        CTDIntervalSetI& walk = builder.Result();
        ASSERT_TRUE(walk.Reset(TDCalendarDateAt(time)));
        for (int step = 0; step < 4; ++step, ++expected) {
          ASSERT_EQ(walk.Next(), std::optional(*expected)) << "step " << step;
        }
      }
    }
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace jvx
