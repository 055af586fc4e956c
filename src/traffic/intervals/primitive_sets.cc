/*
 * Places calendar intervals as seconds, starting from the date of a reset. InitAt picks the period
 * whose interval holds the date or lies near it; when a range wraps past the end of its period and
 * the date is in the tail, that is the period before. Minutes and weekdays store a start and a
 * length that repeat unchanged, while the other primitive sets work out their end in GetCurrent
 * and step through the calendar, because months and years differ in length.
 */
#include "traffic/intervals/primitive_sets.h"

#include <algorithm>

namespace jvx {
namespace {

constexpr int32_t kMinutesPerDay = 1440;
constexpr int32_t kMaxStepsToAnExistingDay = 12;

struct YearMonth {
  int32_t year;
  int32_t month;
};

// Months outside 1 to 12 carry into the year.
YearMonth Normalized(int32_t year, int32_t month) {
  const int32_t zero_based = month - 1;
  // Division truncates toward zero, so a negative value is lowered by 11 first to round down:
  // month 0 gives a carry of -12 / 12 = -1 and becomes month 12 of the year before.
  const int32_t carry = zero_based >= 0 ? zero_based / 12 : (zero_based - 11) / 12;
  return {year + carry, zero_based - carry * 12 + 1};
}

TDSeconds Days(int64_t days) { return days * kTDSecondsPerDay; }

struct WeekStart {
  TDSeconds start;
  bool overflow;
};

// The Sunday that starts week `week` of the year of `date`, as counted from `date`'s own week.
std::optional<WeekStart> WeekOfYearStart(TDSeconds date, int32_t week, bool clip) {
  const TDCalendarDate at = TDCalendarDateAt(date);
  if (at.year < 0) return std::nullopt;
  const TDCalendarDate moved =
      TDCalendarDateAt(date + Days(int64_t{kDaysPerWeek} * (week - at.week_of_year)));
  if (moved.year < 0) return std::nullopt;
  const TDSeconds sunday = DayStart(moved.time) - Days(moved.weekday - 1);
  const TDInterval year = GetYearSpan(moved.year);
  // Week 1 can begin in the old year: if 1 January is a Wednesday, its Sunday is three days
  // earlier, and clipping moves the start to 1 January.
  if (clip && year.start > sunday) return WeekStart{year.start, false};
  const bool overflow = sunday > year.end;
  return WeekStart{overflow ? year.end : sunday, overflow};
}

int32_t YearOfTime(TDSeconds time) { return TDCalendarDateAt(time).year; }

}  // namespace

std::optional<TDSeconds> WeekdayInMonthDate(int32_t year, int32_t month, int32_t week,
                                            int32_t weekday) {
  const std::optional<TDSeconds> first = MidnightOf(year, month, 1);
  if (!first) return std::nullopt;
  // The weekday nearest by plain subtraction may fall before the month. If day 1 is a Wednesday
  // (4) and Monday (2) is wanted, this gives two days before day 1, and the added week makes it
  // day 6.
  TDSeconds day = *first + Days(weekday - WeekdayOf(year, month, 1));
  if (day < *first) day += kTDSecondsPerWeek;
  return day + Days(int64_t{kDaysPerWeek} * (week - 1));
}

std::optional<TDSeconds> LastWeekdayInMonthDate(int32_t year, int32_t month, int32_t week,
                                                int32_t weekday) {
  const int32_t length = DaysInMonth(year, month);
  const std::optional<TDSeconds> last = MidnightOf(year, month, length);
  if (!last) return std::nullopt;
  TDSeconds day = *last + Days(weekday - WeekdayOf(year, month, length));
  // Mirrors the forward case: if day 30 is the last and a Tuesday (3), Friday (6) comes out as day
  // 33 and is taken back to day 26.
  if (day >= *last + kTDSecondsPerDay) day -= kTDSecondsPerWeek;
  return day - Days(int64_t{kDaysPerWeek} * (week - 1));
}

bool CTDMinuteSet::InitAt(const TDCalendarDate& date) {
  if (date.minute_of_day < 0) return false;
  start_ = DayStart(date.time) + from_ * kTDSecondsPerMinute;
  // The `to` minute is outside the range, so equal ends wrap as well and give a whole day. For
  // 22:00 to 06:00 the length is 360 - 1320 + 1440 = 480 minutes; at 05:00 the interval that
  // counts began yesterday, at 23:00 it began today.
  if (from_ >= to_) {
    length_ = (to_ - from_ + kMinutesPerDay) * kTDSecondsPerMinute;
    if (date.minute_of_day < to_) start_ -= kTDSecondsPerDay;
  } else {
    length_ = (to_ - from_) * kTDSecondsPerMinute;
  }
  return true;
}

bool CTDDayOfWeekSet::InitAt(const TDCalendarDate& date) {
  if (date.weekday < 1) return false;
  start_ = DayStart(date.time) + Days(from_ - date.weekday);
  // Here `to` is inside the range, so equal ends mean one day and do not wrap. Friday (6) to
  // Monday (2) lasts 2 - 6 + 8 = 4 days, and a date on that Monday belongs to the Friday before.
  if (from_ > to_) {
    length_ = Days(to_ - from_ + 8);
    if (date.weekday <= to_) start_ -= kTDSecondsPerWeek;
  } else {
    length_ = Days(to_ - from_ + 1);
  }
  return true;
}

bool CTDDayOfMonthSet::InitAt(const TDCalendarDate& date) {
  if (date.month < 1) return false;
  YearMonth at = {date.year, date.month};
  // With a range from 25 to 5, the 3rd of March belongs to the interval that began in February.
  if (to_ < from_ && date.day <= to_) at = Normalized(at.year, at.month - 1);
  year_ = at.year;
  month_ = at.month;
  const std::optional<TDSeconds> start = MidnightOf(year_, month_, from_);
  if (!start) return false;
  start_ = *start;
  return true;
}

std::optional<TDInterval> CTDDayOfMonthSet::GetCurrent() const {
  const int32_t days_left = DaysInMonth(year_, month_) - from_ + 1;
  if (from_ <= to_)
    return TDInterval{start_, start_ + Days(std::min(to_ - from_ + 1, days_left)) - 1};
  const YearMonth next = Normalized(year_, month_ + 1);
  // From 25 to 5 in a February of 28 days: 4 days are left in it and 5 follow in March, 9 in all,
  // less one second for the inclusive end.
  return TDInterval{
      start_, start_ + Days(days_left + std::min(to_, DaysInMonth(next.year, next.month))) - 1};
}

bool CTDDayOfMonthSet::StepMonth(int32_t direction) {
  // No two neighbouring months both lack a day from 1 to 31, so a missing day costs one extra
  // step; the bound ends the search when MidnightOf keeps answering nothing.
  for (int32_t steps = 0; steps < kMaxStepsToAnExistingDay; ++steps) {
    const YearMonth next = Normalized(year_, month_ + direction);
    year_ = next.year;
    month_ = next.month;
    if (const std::optional<TDSeconds> start = MidnightOf(year_, month_, from_)) {
      start_ = *start;
      return true;
    }
  }
  return false;
}

bool CTDMonthSet::InitAt(const TDCalendarDate& date) {
  if (date.month < 1) return false;
  // For November to February, a date in January lies in the interval that began the year before.
  return StartYear(date.year - (from_ > to_ && date.month <= to_ ? 1 : 0));
}

bool CTDMonthSet::StartYear(int32_t year) {
  const std::optional<TDSeconds> start = MidnightOf(year, from_, 1);
  if (!start) return false;
  year_ = year;
  start_ = *start;
  return true;
}

std::optional<TDInterval> CTDMonthSet::GetCurrent() const {
  const int32_t last_year = from_ > to_ ? year_ + 1 : year_;
  const std::optional<TDSeconds> last_month = MidnightOf(last_year, to_, 1);
  if (!last_month) return std::nullopt;
  return TDInterval{start_, *last_month + Days(DaysInMonth(last_year, to_)) - 1};
}

std::optional<TDSeconds> CTDWeekOfMonthDayOfWeekSet::DayInMonth(int32_t year, int32_t month) const {
  // In this set `from_` holds the week and `to_` the weekday, not the ends of a range.
  return WeekdayInMonthDate(year, month, from_, to_);
}

std::optional<TDSeconds> CTDRevWeekOfMonthDayOfWeekSet::DayInMonth(int32_t year,
                                                                   int32_t month) const {
  return LastWeekdayInMonthDate(year, month, from_, to_);
}

// A month's interval may lie partly or wholly in the month before or after: one counted from the
// end, or by a week past the month's last, starts there, and one may run on into the next month.
// So the months beside the date's decide too: the set starts from the first of the three that
// holds the date, else from the last that starts before it, else from the first, and a single step
// then reaches the interval that either direction answers first.
bool CTDWeekOfMonthDayOfWeekSet::InitAt(const TDCalendarDate& date) {
  if (date.month < 1) return false;
  bool placed = false;
  for (const int32_t month : {date.month - 1, date.month, date.month + 1}) {
    const YearMonth at = Normalized(date.year, month);
    const std::optional<TDSeconds> start = DayInMonth(at.year, at.month);
    if (!start) continue;
    // The months' intervals start in their order.
    if (placed && *start > date.time) break;
    year_ = at.year;
    month_ = at.month;
    start_ = *start;
    placed = true;
    // GetCurrent reads the `start_` just stored, so the assignments must come first. With 8 days
    // from the last Monday of a month, the 2nd of May can still lie in April's interval, and the
    // search stops there.
    if (GetCurrent()->Contains(date.time)) break;
  }
  return placed;
}

bool CTDWeekOfMonthDayOfWeekSet::StartMonth(int32_t month) {
  const YearMonth at = Normalized(year_, month);
  const std::optional<TDSeconds> start = DayInMonth(at.year, at.month);
  if (!start) return false;
  year_ = at.year;
  month_ = at.month;
  start_ = *start;
  return true;
}

std::optional<TDInterval> CTDWeekOfMonthDayOfWeekSet::GetCurrent() const {
  return TDInterval{start_, start_ + Days(days_)};
}

bool CTDWeekOfYearSet::InitAt(const TDCalendarDate& date) {
  if (date.year < 1) return false;
  // In a range that passes the new year, the weeks up to `to`, and `to` itself, belong to the
  // interval that starts in the year before.
  const int32_t year = date.year - (from_ > to_ && date.week_of_year <= to_ ? 1 : 0);
  // Counting from 1 January keeps the weeks up to 53 inside the year: 52 * 7 = 364 days later is
  // 31 December, or 30 December in a leap year.
  const std::optional<WeekStart> start = WeekOfYearStart(GetYearSpan(year).start, from_, true);
  if (!start) return false;
  start_ = start->start;
  return true;
}

std::optional<TDInterval> CTDWeekOfYearSet::GetCurrent() const {
  // The year is not stored but read back from `start_`, which works because the start was clipped
  // to its own year. Unclipped, week 1 could start in December and name the wrong year.
  const int32_t year = YearOfTime(start_);
  if (year < 0) return std::nullopt;
  const int32_t last_year = from_ > to_ ? year + 1 : year;
  const TDInterval span = GetYearSpan(last_year);
  // The last week is left unclipped so that seven days from its Sunday end on a Saturday. If 1
  // January is a Wednesday, week 1 ends on the 4th; counted from a clipped start it would run to
  // the 7th.
  const std::optional<WeekStart> last_week =
      WeekOfYearStart(from_ > to_ ? span.start : start_, to_, false);
  if (!last_week) return std::nullopt;
  if (to_ == kLastWeek) return TDInterval{start_, span.end};
  return TDInterval{start_, std::min(last_week->start + kTDSecondsPerWeek - 1, span.end)};
}

bool CTDWeekOfYearSet::StepYear(int32_t direction) {
  const int32_t year = YearOfTime(start_);
  if (year < 0) return false;
  const std::optional<WeekStart> start =
      WeekOfYearStart(GetYearSpan(year + direction).start, from_, true);
  if (!start) return false;
  start_ = start->start;
  return true;
}

bool CTDYearSet::Init(int32_t from_year, int32_t to_year) {
  active_ = false;
  if (from_year == 0 && to_year == 0) return true;
  const int32_t from = from_year == 0 ? kFirstYear : from_year;
  const int32_t to = to_year == 0 ? kLastYear : to_year;
  if (from < kFirstYear || from > to || to > kLastYear) return false;
  span_ = {GetYearSpan(from).start, GetYearSpan(to).end};
  active_ = true;
  return true;
}

bool CTDYearSet::Reset(const TDCalendarDate& date) {
  done_ = false;
  reset_time_ = date.time;
  return true;
}

std::optional<TDInterval> CTDYearSet::Next() {
  // `done_` is set even when the span is already past, and Previous shares it, so after one call
  // in either direction the set answers nothing until the next Reset.
  if (std::exchange(done_, true) || span_.end <= reset_time_) return std::nullopt;
  return span_;
}

std::optional<TDInterval> CTDYearSet::Previous() {
  if (std::exchange(done_, true) || reset_time_ < span_.start) return std::nullopt;
  return span_;
}

}  // namespace jvx
