/*
 * Checks which value a list of timed records gives at a time, and how long that answer stays true.
 * Times are written as OLE dates and compared in whole seconds, with both ends of an interval
 * inclusive. Some tests state ends worked out by hand, while others compare lookups and walks with
 * SecondsOracle, which is told only whether a single second holds. Simple and compound sets are
 * also walked directly, and need a Reset to a date before Next or Previous. Weekdays count from 1
 * for Sunday, and the flag on a stop rule makes a record an exclusion.
 */
#include "traffic/intervals/time_lookup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "base/ole_date.h"
#include "kit/network/files/time_tables.h"
#include "traffic/seconds_oracle.h"

namespace jvx {
namespace {

using kit::RuleCode;
using kit::RuleKind;
using kit::TimeRule;

double At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return *OleDateFromParts({year, month, day, hour, minute, second});
}

// Codes a span as a record. The value of 1 serves tests that ask only whether something holds;
// `nullopt` makes a record whose value is null.
TDRecord Record(const kit::TimeSpan& span, std::optional<double> value = 1) {
  return {RuleCode(span.start), RuleCode(span.stop), value};
}

std::optional<TDLookupResult> Lookup(const std::vector<TDRecord>& records, double time) {
  return LookupTimeValue(records, time);
}

// Marks an open end in the expectations; negated, it is the open start.
constexpr double kOpen = std::numeric_limits<double>::max();

// The ends of an interval as OLE dates.
struct Ends {
  double start;
  double end;
};

// The sets hold the seconds of the dates exactly.
void ExpectEnds(const TDInterval& actual, const Ends& expected) {
  EXPECT_EQ(actual.start, SecondsOf(expected.start));
  EXPECT_EQ(actual.end, SecondsOf(expected.end));
}

// The interval that a set's step gave, which must be there.
void ExpectEnds(const std::optional<TDInterval>& actual, const Ends& expected) {
  // Leaves this helper only, not the test that called it, so later steps of a walk are still
  // checked after a failure.
  ASSERT_TRUE(actual);
  ExpectEnds(*actual, expected);
}

// A whole day, as the day sets give it.
Ends WholeDay(int year, int month, int day) {
  // The last second is 23:59:59 and not the next midnight, as ends are inclusive.
  return {At(year, month, day), At(year, month, day, 23, 59, 59)};
}

// A primitive set of the periods `from` to `to` of its field.
template <typename Set>
Set Periods(int32_t from, int32_t to) {
  // The meaning of the numbers depends on the set: weekdays, days of the month, or minutes of the
  // day.
  Set set;
  set.Init(from, to);
  return set;
}

// A compound set of `a` and `b`, which it borrows.
template <typename Set>
Set Joining(CTDIntervalSetI& a, CTDIntervalSetI& b) {
  // The operands must outlive the result, and walking the result moves them too.
  Set set;
  set.Init(a, b);
  return set;
}

// The first interval of a single start and stop rule, taken from the simple set without the record
// list or the builder. It is empty when the rules constrain nothing, when the reset fails, or when
// no interval is found.
std::optional<TDInterval> FirstOf(const TimeRule& start, const TimeRule& stop, double time) {
  CTDSimpleIntervalSet set;
  if (set.Init(*DecodeTimeRule(RuleCode(start)), *DecodeTimeRule(RuleCode(stop))) !=
      CTDSimpleIntervalSet::InitResult::kConstrained) {
    return std::nullopt;
  }
  if (!set.Reset(TDCalendarDateFromTime(time))) return std::nullopt;
  return set.Next();
}

TEST(Calendar, OpenEndsOfTimeWindowsAreWholeDates) {
  EXPECT_EQ(kEarliestTime, *OleDateFromParts({1001, 1, 1}));
  EXPECT_EQ(kLatestTime, *OleDateFromParts({9001, 12, 31, 23, 59, 59}));
  // Weekday 2 is Monday, the numbering used by the rules throughout these tests.
  EXPECT_EQ(WeekdayOf(2024, 1, 1), 2);  // a Monday
  // Weeks begin on Sunday. 1 March 2024 is a Friday, so the first week has two days and Sunday the
  // 3rd opens the second.
  EXPECT_EQ(WeekOfMonth(2024, 3, 3), 2);
  // In a leap year: 31 + 29 + 1 = 61.
  EXPECT_EQ(DayOfYear(2024, 3, 1), 61);
}

// Inside, the validity is the interval itself. Outside, it runs from the last second that held to
// the first that will hold again, so both of its ends belong to the neighbouring intervals.
TEST(TimeLookup, DailyRecordGivesItsValueInsideAndTheGapOutside) {
  const std::vector<TDRecord> records = {Record(kit::Daily(7, 9), 42)};
  const std::optional<TDLookupResult> inside = Lookup(records, At(2024, 1, 6, 8));
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->value, 42);
  ExpectEnds(inside->validity, {At(2024, 1, 6, 7), At(2024, 1, 6, 8, 59, 59)});

  const std::optional<TDLookupResult> outside = Lookup(records, At(2024, 1, 6, 10));
  ASSERT_TRUE(outside);
  EXPECT_FALSE(outside->value);
  ExpectEnds(outside->validity, {At(2024, 1, 6, 8, 59, 59), At(2024, 1, 7, 7)});
}

// Three ways to get a successful lookup without a value. A failed lookup is different: it returns
// nothing at all, as the next test shows.
TEST(TimeLookup, EmptyNullAndUnconstrainedRecordsGiveNoValue) {
  const auto none = Lookup({}, At(2024, 1, 1));
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->value);
  EXPECT_EQ(none->validity, kTDAllTime);

  // The time lies within the record's hours, so it is the null value that leaves the answer empty.
  const auto null = Lookup({Record(kit::Daily(0, 23), std::nullopt)}, At(2024, 1, 1, 8));
  ASSERT_TRUE(null);
  EXPECT_FALSE(null->value);

  // A record whose two rules constrain nothing does not mean "at any time": its value of 5 is
  // never given.
  const auto open = Lookup({Record({{}, {}}, 5)}, At(2024, 1, 1, 8));
  ASSERT_TRUE(open);
  EXPECT_FALSE(open->value);
}

// A single code that cannot be decoded fails the whole lookup instead of being skipped. The stop
// code is a valid one, so the failure comes from the start.
TEST(TimeLookup, InvalidCodesFailTheLookup) {
  for (const uint32_t bad : {6u << 21, 7u << 21, 13u << 17 | 1u << 21, 25u << 6, 60u}) {
    EXPECT_FALSE(Lookup({{bad, RuleCode({}), 1}}, At(2024, 1, 1))) << bad;
  }
}

TEST(TimeLookup, ExclusionRemovesSundaysAndFirstRecordWins) {
  const TimeRule sunday = {.kind = RuleKind::kMonthAndWeekday, .weekday = 1};
  // The same rule as the start, with the flag that turns the record into an exclusion.
  const TimeRule sunday_stop = {.kind = RuleKind::kMonthAndWeekday, .weekday = 1, .flag = true};
  // At noon both daily records hold, so on the Monday the order of the list decides for 7 over 9.
  // On the Sunday the exclusion takes away both, although it comes last in the list.
  const std::vector<TDRecord> records = {Record(kit::Daily(0, 24 - 1), 7),
                                         Record(kit::Daily(6, 20), 9),
                                         {RuleCode(sunday), RuleCode(sunday_stop), 1}};
  // 7 January 2024 is a Sunday.
  const auto on_sunday = Lookup(records, At(2024, 1, 7, 12));
  ASSERT_TRUE(on_sunday);
  EXPECT_FALSE(on_sunday->value);
  const auto on_monday = Lookup(records, At(2024, 1, 8, 12));
  ASSERT_TRUE(on_monday);
  EXPECT_EQ(on_monday->value, 7);
}

// A season holds far more nights than a walk of the exclusions may take from its start, so the
// nights are walked from the time asked.
TEST(TimeLookup, ASeasonWithoutItsNightsHoldsOnEachDayOfIt) {
  // No day is given, so the rule stands for the whole month: the season runs from 1 March to the
  // end of 31 October.
  const TimeRule march = {.kind = RuleKind::kDayOfMonth, .month = 3};
  const TimeRule october = {.kind = RuleKind::kDayOfMonth, .month = 10};
  // The exclusion runs from 22:00 past midnight to 06:00, so each day of the season is left with
  // 06:00 to 22:00.
  const std::vector<TDRecord> records = {
      {RuleCode(march), RuleCode(october), 5},
      {RuleCode({.hour = 22}), RuleCode({.hour = 6, .flag = true}), 1}};
  struct Case {
    double time;
    std::optional<double> value;
    Ends validity;
  };
  // The December case shows a gap that joins a night and the winter. It begins after 21:59:59 on
  // 31 October, the last second before a night, and ends at 06:00 on 1 March, because the first
  // hours of that day still belong to an excluded night.
  const Case cases[] = {
      {At(2024, 6, 15, 12), 5, {At(2024, 6, 15, 6), At(2024, 6, 15, 21, 59, 59)}},
      {At(2024, 6, 15, 23), std::nullopt, {At(2024, 6, 15, 21, 59, 59), At(2024, 6, 16, 6)}},
      {At(2024, 10, 31, 12), 5, {At(2024, 10, 31, 6), At(2024, 10, 31, 21, 59, 59)}},
      {At(2024, 12, 1, 12), std::nullopt, {At(2024, 10, 31, 21, 59, 59), At(2025, 3, 1, 6)}},
      {At(2024, 3, 1, 12), 5, {At(2024, 3, 1, 6), At(2024, 3, 1, 21, 59, 59)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    const std::optional<TDLookupResult> found = Lookup(records, c.time);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->value, c.value);
    ExpectEnds(found->validity, c.validity);
  }
}

TEST(TimeLookup, RecordsOfOneYearLeaveTheOthersInForce) {
  // 07:00 to 09:00 on each day of the year.
  const auto InYear = [](uint32_t year, double value) {
    // The flag on the start rule asks for the hours on each day. On the stop rule it would make an
    // exclusion instead.
    return TDRecord{RuleCode({.year = year, .hour = 7, .flag = true}),
                    RuleCode({.year = year, .hour = 9}), value};
  };
  // One record is wholly after the times asked in 2024 and one wholly before, and each is tried
  // alone and with a daily record that should be unaffected.
  const TDRecord future = InYear(2030, 3);
  const TDRecord past = InYear(2010, 2);
  const TDRecord daily = Record(kit::Daily(12, 13), 4);
  struct Case {
    std::vector<TDRecord> records;
    double time;
    std::optional<double> value;
    Ends validity;
  };
  // With only the 2030 record there is no interval before 2024, so the gap is open at its start.
  // With only the 2010 record it begins at that year's last second, 08:59:59 on 31 December, and
  // never ends.
  const Case cases[] = {
      // Before its year, a record holds nothing until its first interval.
      {{future}, At(2024, 3, 5, 8), std::nullopt, {-kOpen, At(2030, 1, 1, 7)}},
      {{future, daily},
       At(2024, 3, 5, 12, 30),
       4,
       {At(2024, 3, 5, 12), At(2024, 3, 5, 12, 59, 59)}},
      {{future, daily},
       At(2024, 3, 5, 8),
       std::nullopt,
       {At(2024, 3, 4, 12, 59, 59), At(2024, 3, 5, 12)}},
      {{future, daily}, At(2030, 1, 1, 8), 3, {At(2030, 1, 1, 7), At(2030, 1, 1, 8, 59, 59)}},
      {{past, daily}, At(2024, 3, 5, 12, 30), 4, {At(2024, 3, 5, 12), At(2024, 3, 5, 12, 59, 59)}},
      {{past}, At(2024, 3, 5, 8), std::nullopt, {At(2010, 12, 31, 8, 59, 59), kOpen}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(testing::Message() << each.records.size() << " records at " << each.time);
    const auto found = Lookup(each.records, each.time);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->value, each.value);
    ExpectEnds(found->validity, each.validity);
  }
}

// Exclusions that meet each other, or meet an end of the inclusion, leave no gap where they meet.
TEST(TimeLookup, MeetingIntervalsLeaveNoGapBetweenThem) {
  // Takes the span by value, so setting the flag does not change the caller's span.
  const auto Excluding = [](kit::TimeSpan span) {
    span.stop.flag = true;
    return Record(span);
  };
  // 06:00 to 10:00 less 07:00 to 08:00 and 08:00 to 09:00 leaves the first and the last hour. The
  // two exclusions meet at 08:00, where no piece may appear.
  const std::vector<TDRecord> mornings_but_two_hours = {
      Record(kit::Daily(6, 10)), Excluding(kit::Daily(7, 8)), Excluding(kit::Daily(8, 9))};
  // Each night from 17:00 to 07:00 lies within an exclusion from 13:00 to 07:00 and shares its
  // end, so nothing is left at any time.
  const std::vector<TDRecord> nights_inside_the_exclusion = {Record(kit::Daily(17, 7)),
                                                             Excluding(kit::Daily(13, 7))};
  struct Case {
    // Refers to one of the two lists above, which live as long as the cases.
    const std::vector<TDRecord>& records;
    double time;
    bool forward;
    std::optional<Ends> first;  // of the combined set, walking from the time
    Ends validity;
  };
  // On 6 January 2024.
  const auto On = [](int hour, int minute = 0, int second = 0) {
    return At(2024, 1, 6, hour, minute, second);
  };
  const Ends six_to_seven = {On(6), On(6, 59, 59)};
  const Ends nine_to_ten = {On(9), On(9, 59, 59)};
  const Ends between = {On(6, 59, 59), On(9)};
  const Ends all_time = {-kOpen, kOpen};
  // From 07:30 a forward walk has to pass both exclusions before it reaches 09:00, and from 08:30
  // a backward walk has to pass both to reach 06:00. The last case asks at 06:59:59, the final
  // second of both the night and its exclusion, where an error of one second would leave a piece.
  const Case cases[] = {
      {mornings_but_two_hours, On(7, 30), true, nine_to_ten, between},
      {mornings_but_two_hours, On(8, 30), false, six_to_seven, between},
      {nights_inside_the_exclusion, On(12), false, std::nullopt, all_time},
      {nights_inside_the_exclusion, On(20), false, std::nullopt, all_time},
      {nights_inside_the_exclusion, On(20), true, std::nullopt, all_time},
      {nights_inside_the_exclusion, On(6, 59, 59), true, std::nullopt, all_time},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.records.size() << " records at " << c.time
                                    << (c.forward ? " forward" : " back"));
    // Builds the combined set from the same codes as the lookup below, so that the walk and the
    // lookup can be compared for one list.
    TDIntervalSetBuilder builder;
    for (const TDRecord& record : c.records) {
      ASSERT_TRUE(builder.Add(*DecodeTimeRule(record.start), *DecodeTimeRule(record.stop)));
    }
    CTDIntervalSetI& combined = builder.Result();
    ASSERT_TRUE(combined.Reset(TDCalendarDateFromTime(c.time)));
    const std::optional<TDInterval> first = c.forward ? combined.Next() : combined.Previous();
    if (c.first) {
      ExpectEnds(first, *c.first);
    } else {
      // The message is put together only when the check fails, and then `first` does hold an
      // interval.
      EXPECT_FALSE(first) << first->start << " to " << first->end;
    }

    // The lookup has no direction: both times in the middle of the morning give the same gap,
    // 06:59:59 to 09:00.
    const std::optional<TDLookupResult> found = Lookup(c.records, c.time);
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->value);
    ExpectEnds(found->validity, c.validity);
  }
}

// Twelve records of one hour each meet end to end from 00:00 to 12:00, and each has its hour as
// its value. At 10:30 the validity is the hour of the record that gave the value, not the whole
// half day.
TEST(TimeLookup, ManyRecordsAreJoined) {
  std::vector<TDRecord> records;
  for (uint32_t hour = 0; hour < 12; ++hour)
    records.push_back(Record(kit::Daily(hour, hour + 1), hour));
  const auto found = Lookup(records, At(2024, 1, 9, 10, 30));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->value, 10);
  ExpectEnds(found->validity, {At(2024, 1, 9, 10), At(2024, 1, 9, 10, 59, 59)});
  // One hour after the last record has ended.
  const auto after = Lookup(records, At(2024, 1, 9, 13));
  ASSERT_TRUE(after);
  EXPECT_FALSE(after->value);
}

TEST(TimeLookup, NightOnWeekdaysDoesNotHoldAtNoon) {
  // Weekdays 2 to 6 are Monday to Friday, with hours from 22:00 to 06:00 that pass midnight.
  const kit::TimeSpan nights = kit::Weekly(2, 6, 22, 6);
  const std::vector<TDRecord> records = {Record(nights, 1)};
  // 12 January 2024 is a Friday.
  const auto noon = Lookup(records, At(2024, 1, 12, 12));
  ASSERT_TRUE(noon);
  EXPECT_FALSE(noon->value);
  // A Wednesday at 23:00, after the start hour and before midnight.
  const auto night = Lookup(records, At(2024, 1, 10, 23));
  ASSERT_TRUE(night);
  EXPECT_EQ(night->value, 1);
}

// The seconds of the day in the hours `from` to `to`, passing midnight when `to` is earlier.
bool InHours(TDSeconds time, uint32_t from, uint32_t to) {
  const TDSeconds second = time - DayStart(time);
  const TDSeconds start = from * TDSeconds{3600}, end = to * TDSeconds{3600};
  // From 22 to 6, 23:00 holds by the first half of the test and 05:00 by the second. With `to` at
  // 0 the second half is never true, which leaves `from` until midnight. Equal hours would hold
  // all day.
  return from < to ? start <= second && second < end : start <= second || second < end;
}

// Every pair of whole hours, as one daily interval and as a daily exclusion from all day, asked
// at the first and last second of each interval and at the seconds beside them.
TEST(TimeLookup, DailyHoursHoldAsAnOracleInWholeSecondsSays) {
  // Equal hours give whole days, one interval for each day, which is why the oracle for the
  // exclusions has to cut at midnight.
  const TDRecord all_day = Record(kit::Daily(0, 0));
  for (uint32_t from = 0; from < 24; ++from) {
    for (uint32_t to = 0; to < 24; ++to) {
      // Equal hours mean a whole day, so there would be no gap to find.
      if (from == to) continue;
      SCOPED_TRACE(testing::Message() << from << ":00 to " << to << ":00");
      const kit::TimeSpan hours = kit::Daily(from, to);
      kit::TimeSpan excluded = hours;
      excluded.stop.flag = true;
      // One pair of oracles serves the ten days of a pair of hours, so the changes they remember
      // are used again instead of being searched anew.
      const SecondsOracle inside([=](TDSeconds t) { return InHours(t, from, to); });
      // What is left on either side of midnight meets there but belongs to two daily intervals,
      // hence the cuts.
      const SecondsOracle outside([=](TDSeconds t) { return !InHours(t, from, to); }, StartsADay);
      for (int day = 1; day <= 10; ++day) {
        const TDSeconds midnight = SecondsOf(At(2024, 3, day));
        for (const uint32_t hour : {from, to}) {
          // The second before an hour and its first second lie on different sides of a change.
          for (const TDSeconds time : {midnight + hour * 3600 - 1, midnight + hour * 3600}) {
            ExpectAsTheOracle({Record(hours)}, inside, time);
            ExpectAsTheOracle({all_day, Record(excluded)}, outside, time);
          }
        }
      }
    }
  }
}

// Monday of the first week of the month to Wednesday of the second, to 00:00 of the Thursday,
// less daily hours, around the ends of the weeks and of the hours.
TEST(TimeLookup, WeeksOfTheMonthLessDailyHoursHoldAsAnOracleInWholeSecondsSays) {
  // The first Monday and the second Wednesday are found by counting weekdays in the month, so this
  // span always has the same length.
  const TimeRule first_monday = {.kind = RuleKind::kWeekOfMonth, .week = 1, .weekday = 2};
  const TimeRule second_wednesday = {.kind = RuleKind::kWeekOfMonth, .week = 2, .weekday = 4};
  const TDRecord weeks = {RuleCode(first_monday), RuleCode(second_wednesday), 1};
  // [00:00 of the first Monday, 00:00 ten days later] of the month of `time`.
  const auto weeks_of = [](TDSeconds time) {
    const TDCalendarDate date = TDCalendarDateAt(time);
    const int32_t first_weekday = WeekdayOf(date.year, date.month, 1);
    // Counts the days from the 1st to the first Monday; the 7 keeps the remainder from being
    // negative. February 2024 begins on a Thursday, weekday 5, so this gives 1 + (2 - 5 + 7) % 7 =
    // 5.
    const int32_t monday = 1 + (2 - first_weekday + 7) % 7;
    const TDSeconds start = *MidnightOf(date.year, date.month, monday);
    // Both ends count, so the first second of the Thursday still holds. From Monday 1 January 2024
    // the span runs to 00:00 on the 11th.
    return TDInterval{start, start + 10 * kTDSecondsPerDay};
  };
  // These hours begin, end or pass at midnight, where the span itself begins and ends. Less 08:00
  // to 00:00, the closing second at 00:00 of the Thursday remains on its own; less 00:00 to 08:00,
  // it is gone.
  for (const auto& hours : {std::pair{0u, 8u}, std::pair{8u, 0u}, std::pair{22u, 6u},
                            std::pair{6u, 22u}, std::pair{0u, 1u}, std::pair{23u, 0u}}) {
    const auto [from, to] = hours;
    SCOPED_TRACE(testing::Message() << "less " << from << ":00 to " << to << ":00");
    kit::TimeSpan excluded = kit::Daily(from, to);
    excluded.stop.flag = true;
    const std::vector<TDRecord> records = {weeks, Record(excluded)};
    // No cuts are needed, as the pieces that remain do not meet. The default grid also tries the
    // second after each hour, which is where a span that includes 00:00:00 stops.
    const SecondsOracle oracle([weeks_of, hours](TDSeconds t) {
      return weeks_of(t).Contains(t) && !InHours(t, hours.first, hours.second);
    });
    for (int month = 1; month <= 4; ++month) {
      // The 15th merely picks the month.
      const TDInterval span = weeks_of(SecondsOf(At(2024, month, 15)));
      for (const TDSeconds end : {span.start, span.end}) {
        for (const TDSeconds time : {end - 1, end, end + 1})
          ExpectAsTheOracle(records, oracle, time);
        // Hours are tried on the day of each end and on the day before, so the pieces just inside
        // the span are covered as well as those at its edge.
        for (const TDSeconds day : {end - kTDSecondsPerDay, end}) {
          for (const uint32_t hour : {from, to}) {
            const TDSeconds bound = DayStart(day) + hour * 3600;
            ExpectAsTheOracle(records, oracle, bound - 1);
            ExpectAsTheOracle(records, oracle, bound);
          }
        }
      }
    }
  }
}

// The last Sunday of the month, to 00:00 of the Monday after it, alone and as an exclusion from
// all day, around the months whose last day is a Sunday: the interval runs a second into the next
// month, and that second still holds it.
TEST(TimeLookup, AnIntervalOfAWeekOfTheMonthHoldsWhereItRunsIntoTheNextMonth) {
  // Week 1 counted from the end of the month, weekday 1: its last Sunday.
  const TimeRule last_sunday = {.kind = RuleKind::kWeekFromEnd, .week = 1, .weekday = 1};
  const TDRecord sundays = {RuleCode(last_sunday), RuleCode(last_sunday), 1};
  TimeRule excluded = last_sunday;
  // Only the stop rule takes the flag; the start rule remains the same in both records.
  excluded.flag = true;
  const std::vector<TDRecord> all_but_sundays = {Record(kit::Daily(0, 0)),
                                                 {RuleCode(last_sunday), RuleCode(excluded), 1}};
  const auto on_last_sunday = [](TDSeconds time) {
    const TDCalendarDate date = TDCalendarDateAt(time);
    // True in the last seven days of the month: in March 2024, 31 is more than 31 - 7 = 24 and
    // holds, while Sunday the 24th does not.
    return date.weekday == 1 && date.day > DaysInMonth(date.year, date.month) - kDaysPerWeek;
  };
  const auto holds = [on_last_sunday](TDSeconds t) {
    // Adds the one second at 00:00 after the last Sunday. When that Sunday ends the month, the
    // second belongs to a month whose own last Sunday is weeks away, so it has to be found from
    // the day before.
    return on_last_sunday(t) || (t == DayStart(t) && on_last_sunday(t - 1));
  };
  const SecondsOracle inside(holds);
  const SecondsOracle outside([holds](TDSeconds t) { return !holds(t); }, StartsADay);
  // 31 December 2023 and 31 March 2024 are Sundays.
  for (const double end : {At(2023, 12, 31), At(2024, 3, 31)}) {
    // Covers the day before the month's end, the last day and the first day of the next month,
    // each at its midnight and the seconds beside it.
    for (TDSeconds day = SecondsOf(end) - kTDSecondsPerDay;
         day <= SecondsOf(end) + kTDSecondsPerDay; day += kTDSecondsPerDay) {
      for (const TDSeconds time : {day - 1, day, day + 1}) {
        ExpectAsTheOracle({sundays}, inside, time);
        ExpectAsTheOracle(all_but_sundays, outside, time);
      }
    }
  }
}

// Counts the intervals that a compound set asks of its operand.
class CountingSet final : public CTDIntervalSetI {
 public:
  explicit CountingSet(CTDIntervalSetI& inner) : inner_(inner) {}
  bool Reset(const TDCalendarDate& date) override { return inner_.Reset(date); }
  // Counts the call before passing it on, so a request that finds no interval is counted too.
  // Reset leaves the count alone, and the test clears it itself.
  std::optional<TDInterval> Next() override { return ++asked, inner_.Next(); }
  std::optional<TDInterval> Previous() override { return ++asked, inner_.Previous(); }

  uint32_t asked = 0;

 private:
  CTDIntervalSetI& inner_;
};

TEST(CompoundSets, OperandsThatNeverMeetGiveUp) {
  auto mondays = Periods<CTDDayOfWeekSet>(2, 2);
  auto tuesdays = Periods<CTDDayOfWeekSet>(3, 3);
  // Equal minutes make whole days, so subtracting this set from the Mondays leaves nothing.
  auto whole_days = Periods<CTDMinuteSet>(0, 0);
  CountingSet a(mondays);
  // The three compound sets share their operands, so walking one moves the others. They are
  // therefore tried one after another, each after a Reset of its own.
  auto both = Joining<CTDIntervalsAndSet>(a, tuesdays);
  auto spans = Joining<CTDIntervalsOrSet>(a, tuesdays);
  auto rest = Joining<CTDIntervalsSubSet>(a, whole_days);
  const TDCalendarDate monday = TDCalendarDateFromTime(At(2024, 1, 8, 12));
  for (CTDIntervalSetI* set : std::initializer_list<CTDIntervalSetI*>{&both, &spans, &rest}) {
    for (const bool forward : {true, false}) {
      a.asked = 0;
      ASSERT_TRUE(set->Reset(monday));
      EXPECT_FALSE(forward ? set->Next() : set->Previous()) << forward;
      // Mondays go on without end, so a set that finds no match would search for ever without this
      // limit. The count must be exact in either direction.
      EXPECT_EQ(a.asked, CTDIntervalSetBase::kMaxAttempts);
    }
  }
}

// Several pieces of B can lie in one interval of A, so the set must stay on that interval of A
// until B has left it. Moving both after each match would lose Friday's morning after Thursday's.
TEST(CompoundSets, AnAndSetGivesEveryPieceOfBInsideAnIntervalOfACutToIt) {
  auto monday_to_friday = Periods<CTDDayOfWeekSet>(2, 6);
  auto mornings = Periods<CTDMinuteSet>(7 * 60, 9 * 60);
  auto weekday_mornings = Joining<CTDIntervalsAndSet>(monday_to_friday, mornings);
  // 10 January 2024 is a Wednesday: Thursday and Friday lie in the same week of A.
  ASSERT_TRUE(weekday_mornings.Reset(TDCalendarDateFromTime(At(2024, 1, 10, 12))));
  // Wednesday's morning is over at noon, so the walk begins on Thursday, and after Friday it
  // passes the weekend to Monday the 15th.
  for (const int day : {11, 12, 15}) {
    ExpectEnds(weekday_mornings.Next(), {At(2024, 1, day, 7), At(2024, 1, day, 8, 59, 59)});
  }
  // Starts again from Wednesday noon, since the forward walk has moved both operands.
  ASSERT_TRUE(weekday_mornings.Reset(TDCalendarDateFromTime(At(2024, 1, 10, 12))));
  // Backward, Wednesday's own morning comes first, then Tuesday and Monday, and then Friday of the
  // week before.
  for (const int day : {10, 9, 8, 5}) {
    ExpectEnds(weekday_mornings.Previous(), {At(2024, 1, day, 7), At(2024, 1, day, 8, 59, 59)});
  }

  auto tuesdays = Periods<CTDDayOfWeekSet>(3, 3);
  auto monday_to_wednesday = Periods<CTDDayOfWeekSet>(2, 4);
  // Here the interval of B is the longer one and reaches past A on both sides, so the result is
  // cut to A's Tuesday.
  auto covered = Joining<CTDIntervalsAndSet>(tuesdays, monday_to_wednesday);
  ASSERT_TRUE(covered.Reset(TDCalendarDateFromTime(At(2024, 1, 8, 12))));
  ExpectEnds(covered.Next(), WholeDay(2024, 1, 9));
}

TEST(CompoundSets, ASubSetMovesOnlyTheEndsThatTheSubtractedSetBounds) {
  auto monday_to_wednesday = Periods<CTDDayOfWeekSet>(2, 4);
  auto tuesdays = Periods<CTDDayOfWeekSet>(3, 3);
  // Tuesday lies in the middle and splits each interval of Monday to Wednesday in two.
  auto rest = Joining<CTDIntervalsSubSet>(monday_to_wednesday, tuesdays);
  // 8 January 2024 is a Monday. Each piece keeps the end that Monday to Wednesday gives it.
  ASSERT_TRUE(rest.Reset(TDCalendarDateFromTime(At(2024, 1, 8, 12))));
  // Monday keeps its own start and has its end moved to the second before Tuesday; for Wednesday
  // it is the start that moves.
  ExpectEnds(rest.Next(), WholeDay(2024, 1, 8));
  ExpectEnds(rest.Next(), WholeDay(2024, 1, 10));
}

TEST(CompoundSets, AnOrSetKeepsItsDirectionPastFruitlessAttempts) {
  // Mondays that are the first of a month: 1 April and 1 July 2024.
  auto mondays = Periods<CTDDayOfWeekSet>(2, 2);
  auto firsts = Periods<CTDDayOfMonthSet>(1, 1);
  // Gives an interval only where the two operands meet. Between 15 May and 1 July lie several
  // Mondays and the first of June, a Saturday, so some attempts fail before one succeeds, and
  // these must not turn the walk around.
  auto both = Joining<CTDIntervalsOrSet>(mondays, firsts);
  const TDCalendarDate may = TDCalendarDateFromTime(At(2024, 5, 15));
  ASSERT_TRUE(both.Reset(may));
  ExpectEnds(both.Previous(), WholeDay(2024, 4, 1));
  ASSERT_TRUE(both.Reset(may));
  ExpectEnds(both.Next(), WholeDay(2024, 7, 1));
}

struct SetCase {
  const char* name;
  TimeRule start;
  TimeRule stop;
  // The time that the set is reset to before its first step.
  double reset;
  // Empty when the set is expected to find no interval.
  std::optional<Ends> first;
};

class FirstInterval : public testing::TestWithParam<SetCase> {};

TEST_P(FirstInterval, IsTheOneAroundOrAfterTheReset) {
  const SetCase& c = GetParam();
  const std::optional<TDInterval> first = FirstOf(c.start, c.stop, c.reset);
  // Ends the test on a mismatch, so that `c.first` is read only when it is there.
  ASSERT_EQ(first.has_value(), c.first.has_value());
  if (first) ExpectEnds(*first, *c.first);
}

// Short names for the table below. Note that kMonth is the rule of a month and a weekday, while a
// whole month is written as kDay with no day.
constexpr RuleKind kDay = RuleKind::kDayOfMonth;
constexpr RuleKind kWeek = RuleKind::kWeekOfMonth;
constexpr RuleKind kFromEnd = RuleKind::kWeekFromEnd;
constexpr RuleKind kMonth = RuleKind::kMonthAndWeekday;

// An interval already running at the reset is returned whole: at 03:00 the night is the one begun
// at 22:00 the evening before. WeekdaysOneSpan and WeekdaysCombined differ only in the start's
// flag, which turns one span from Monday 07:00 to Friday 09:00 into two hours on each weekday. In
// Weeks10To12, week 1 of 2024 ends on Saturday 6 January, so week 10 begins 56 days after the 7th,
// on 3 March. The case names become test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Sets, FirstInterval,
    testing::Values(SetCase{"NightAtThree",
                            {.hour = 22},
                            {.hour = 6},
                            At(2024, 1, 3, 3),
                            Ends{At(2024, 1, 2, 22), At(2024, 1, 3, 5, 59, 59)}},
                    SetCase{"NightAtNoon",
                            {.hour = 22},
                            {.hour = 6},
                            At(2024, 1, 3, 12),
                            Ends{At(2024, 1, 3, 22), At(2024, 1, 4, 5, 59, 59)}},
                    SetCase{"EqualMinutesAreADay",
                            {.hour = 8},
                            {.hour = 8},
                            At(2024, 1, 3, 9),
                            Ends{At(2024, 1, 3, 8), At(2024, 1, 4, 7, 59, 59)}},
                    SetCase{"Day30InFebruary",
                            {.kind = kDay, .day = 30},
                            {.kind = kDay, .day = 31},
                            At(2024, 2, 10),
                            std::nullopt},
                    SetCase{"Days1To30OfApril",
                            {.kind = kDay, .day = 1},
                            {.kind = kDay, .day = 30},
                            At(2024, 4, 10),
                            Ends{At(2024, 4, 1), At(2024, 4, 30, 23, 59, 59)}},
                    SetCase{"Days25To5",
                            {.kind = kDay, .day = 25},
                            {.kind = kDay, .day = 5},
                            At(2024, 1, 3),
                            Ends{At(2023, 12, 25), At(2024, 1, 5, 23, 59, 59)}},
                    SetCase{"Weeks10To12",
                            {.kind = RuleKind::kWeekOfYear, .week = 10},
                            {.kind = RuleKind::kWeekOfYear, .week = 12},
                            At(2024, 3, 10),
                            Ends{At(2024, 3, 3), At(2024, 3, 23, 23, 59, 59)}},
                    SetCase{"JanuaryToFebruaryLeap",
                            {.kind = kDay, .month = 1},
                            {.kind = kDay, .month = 2},
                            At(2024, 1, 10),
                            Ends{At(2024, 1, 1), At(2024, 2, 29, 23, 59, 59)}},
                    SetCase{"NovemberToFebruary",
                            {.kind = kDay, .month = 11},
                            {.kind = kDay, .month = 2},
                            At(2024, 1, 10),
                            Ends{At(2023, 11, 1), At(2024, 2, 29, 23, 59, 59)}},
                    SetCase{"FirstMondayOfJanuary",
                            {.kind = kWeek, .month = 1, .week = 1, .weekday = 2},
                            {.kind = kWeek, .month = 1, .week = 1, .weekday = 2},
                            At(2024, 1, 1, 5),
                            Ends{At(2024, 1, 1), At(2024, 1, 2)}},
                    SetCase{"LastSundayOfMarch",
                            {.kind = kFromEnd, .month = 3, .week = 1, .weekday = 1, .flag = true},
                            {.kind = kFromEnd, .month = 3, .week = 1, .weekday = 1},
                            At(2024, 3, 2),
                            Ends{At(2024, 3, 31), At(2024, 3, 31, 23, 59, 59)}},
                    SetCase{"WeekdaysOneSpan",
                            {.kind = kMonth, .weekday = 2, .hour = 7},
                            {.kind = kMonth, .weekday = 6, .hour = 9},
                            At(2024, 1, 10, 12),
                            Ends{At(2024, 1, 8, 7), At(2024, 1, 12, 8, 59, 59)}},
                    SetCase{"WeekdaysCombined",
                            {.kind = kMonth, .weekday = 2, .hour = 7, .flag = true},
                            {.kind = kMonth, .weekday = 6, .hour = 9},
                            At(2024, 1, 10, 12),
                            Ends{At(2024, 1, 11, 7), At(2024, 1, 11, 8, 59, 59)}},
                    SetCase{
                        "PastYear", {.year = 2010}, {.year = 2010}, At(2024, 1, 1), std::nullopt},
                    // Before 30 December 1899 an OLE date counts its time of day forward too.
                    SetCase{"MorningBefore1900",
                            {.hour = 7},
                            {.hour = 9},
                            At(1899, 12, 29, 8),
                            Ends{At(1899, 12, 29, 7), At(1899, 12, 29, 8, 59, 59)}}),
    [](const auto& info) { return std::string(info.param.name); });

// Rules given as ready codes instead of through RuleCode, so a mistake that the coding and the
// decoding had in common would still show here.
struct CodedCase {
  uint32_t start;
  uint32_t stop;
  double time;
  bool has_value;
};

class CodedRules : public testing::TestWithParam<CodedCase> {};

TEST_P(CodedRules, HoldAsWorkedOut) {
  const CodedCase& c = GetParam();
  // The value of 5 is arbitrary; only its presence is checked.
  const std::optional<TDLookupResult> found = Lookup({{c.start, c.stop, 5}}, c.time);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->value.has_value(), c.has_value);
}

// 45299.3333 is Monday 8 January 2024, 08:00; 45301.5 is Wednesday noon.
INSTANTIATE_TEST_SUITE_P(Codes, CodedRules,
                         testing::Values(CodedCase{0x1C0, 0x240, 45299 + 8.0 / 24, true},
                                         CodedCase{0x1C0, 0x240, 45299 + 10.0 / 24, false},
                                         // 07:00 to 09:00 on each weekday
                                         CodedCase{0x808011C0, 0x803240, 45301.5, false},
                                         // one span from Monday 07:00 to Friday 09:00
                                         CodedCase{0x8011C0, 0x803240, 45301.5, true}));

}  // namespace
}  // namespace jvx
