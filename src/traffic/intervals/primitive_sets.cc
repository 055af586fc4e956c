#include "traffic/intervals/primitive_sets.h"

#include <algorithm>

#include "base/ole_date.h"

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
  const int32_t carry = zero_based >= 0 ? zero_based / 12 : (zero_based - 11) / 12;
  return {year + carry, zero_based - carry * 12 + 1};
}

std::optional<DateParts> PartsOf(double time) {
  return time <= kTDLatestDate ? OleDateToParts(time) : std::nullopt;
}

int32_t WeekdayOfTime(double time) {
  const std::optional<DateParts> parts = PartsOf(time);
  return parts ? WeekdayOf(parts->year, parts->month, parts->day) : 1;
}

struct WeekStart {
  double start;
  bool overflow;
};

// The Sunday that starts week `week` of the year of `date`, as counted from `date`'s own week.
std::optional<WeekStart> WeekOfYearStart(double date, int32_t week, bool clip) {
  const std::optional<DateParts> parts = PartsOf(date);
  if (!parts) return std::nullopt;
  const double moved =
      date + double{kDaysPerWeek} * (week - WeekOfYear(parts->year, parts->month, parts->day));
  const std::optional<DateParts> moved_parts = PartsOf(moved);
  if (!moved_parts) return std::nullopt;
  const double sunday = DayStart(moved) - (WeekdayOfTime(moved) - 1);
  const TDInterval year = GetYearSpan(moved_parts->year);
  if (clip && year.start > sunday) return WeekStart{year.start, false};
  const bool overflow = sunday > year.end;
  return WeekStart{overflow ? year.end : sunday, overflow};
}

int32_t YearOfTime(double time) {
  const std::optional<DateParts> parts = PartsOf(time);
  return parts ? parts->year : -1;
}

}  // namespace

std::optional<double> WeekdayInMonthDate(int32_t year, int32_t month, int32_t week,
                                         int32_t weekday) {
  const std::optional<double> first = DateOf(year, month, 1);
  if (!first) return std::nullopt;
  double day = *first - WeekdayOf(year, month, 1) + weekday;
  if (day < *first) day += kDaysPerWeek;
  return day + double{kDaysPerWeek} * (week - 1);
}

std::optional<double> LastWeekdayInMonthDate(int32_t year, int32_t month, int32_t week,
                                             int32_t weekday) {
  const int32_t length = DaysInMonth(year, month);
  const std::optional<double> last = DateOf(year, month, length);
  if (!last) return std::nullopt;
  double day = *last - WeekdayOf(year, month, length) + weekday;
  if (day >= *last + 1) day -= kDaysPerWeek;
  return day - double{kDaysPerWeek} * (week - 1);
}

bool CTDMinuteSet::InitAt(const TDCalendarDate& date) {
  if (date.minute_of_day < 0) return false;
  start_ = DayStart(date.time) + from_ / double{kMinutesPerDay};
  if (from_ >= to_) {
    length_ = (to_ - from_ + kMinutesPerDay) / double{kMinutesPerDay};
    if (date.minute_of_day < to_) start_ -= 1;
  } else {
    length_ = (to_ - from_) / double{kMinutesPerDay};
  }
  return true;
}

bool CTDDayOfWeekSet::InitAt(const TDCalendarDate& date) {
  if (date.weekday < 1) return false;
  start_ = DayStart(date.time) + from_ - date.weekday;
  if (from_ > to_) {
    length_ = to_ - from_ + 8;
    if (date.weekday <= to_) start_ -= kDaysPerWeek;
  } else {
    length_ = to_ - from_ + 1;
  }
  return true;
}

bool CTDDayOfMonthSet::InitAt(const TDCalendarDate& date) {
  if (date.month < 1) return false;
  YearMonth at = {date.year, date.month};
  if (to_ < from_ && date.day <= to_) at = Normalized(at.year, at.month - 1);
  year_ = at.year;
  month_ = at.month;
  const std::optional<double> start = DateOf(year_, month_, from_);
  if (!start) return false;
  start_ = *start;
  return true;
}

std::optional<TDInterval> CTDDayOfMonthSet::GetCurrent() const {
  const int32_t days_left = DaysInMonth(year_, month_) - from_ + 1;
  if (from_ <= to_)
    return TDInterval{start_, start_ + std::min(to_ - from_ + 1, days_left) - kTDSecond};
  const YearMonth next = Normalized(year_, month_ + 1);
  return TDInterval{
      start_, start_ + days_left + std::min(to_, DaysInMonth(next.year, next.month)) - kTDSecond};
}

bool CTDDayOfMonthSet::StepMonth(int32_t direction) {
  for (int32_t steps = 0; steps < kMaxStepsToAnExistingDay; ++steps) {
    const YearMonth next = Normalized(year_, month_ + direction);
    year_ = next.year;
    month_ = next.month;
    if (const std::optional<double> start = DateOf(year_, month_, from_)) {
      start_ = *start;
      return true;
    }
  }
  return false;
}

bool CTDMonthSet::InitAt(const TDCalendarDate& date) {
  if (date.month < 1) return false;
  return StartYear(date.year - (from_ > to_ && date.month <= to_ ? 1 : 0));
}

bool CTDMonthSet::StartYear(int32_t year) {
  const std::optional<double> start = DateOf(year, from_, 1);
  if (!start) return false;
  year_ = year;
  start_ = *start;
  return true;
}

std::optional<TDInterval> CTDMonthSet::GetCurrent() const {
  const int32_t last_year = from_ > to_ ? year_ + 1 : year_;
  const std::optional<double> last_month = DateOf(last_year, to_, 1);
  if (!last_month) return std::nullopt;
  return TDInterval{start_, *last_month + DaysInMonth(last_year, to_) - kTDSecond};
}

std::optional<double> CTDWeekOfMonthDayOfWeekSet::DayInMonth(int32_t year, int32_t month) const {
  return WeekdayInMonthDate(year, month, from_, to_);
}

std::optional<double> CTDRevWeekOfMonthDayOfWeekSet::DayInMonth(int32_t year, int32_t month) const {
  return LastWeekdayInMonthDate(year, month, from_, to_);
}

bool CTDWeekOfMonthDayOfWeekSet::InitAt(const TDCalendarDate& date) {
  if (date.month < 1) return false;
  year_ = date.year;
  return StartMonth(date.month);
}

bool CTDWeekOfMonthDayOfWeekSet::StartMonth(int32_t month) {
  const YearMonth at = Normalized(year_, month);
  const std::optional<double> start = DayInMonth(at.year, at.month);
  if (!start) return false;
  year_ = at.year;
  month_ = at.month;
  start_ = *start;
  return true;
}

std::optional<TDInterval> CTDWeekOfMonthDayOfWeekSet::GetCurrent() const {
  return TDInterval{start_, start_ + days_};
}

bool CTDWeekOfYearSet::InitAt(const TDCalendarDate& date) {
  if (date.year < 1) return false;
  const int32_t year = date.year - (from_ > to_ && date.week_of_year < to_ ? 1 : 0);
  const std::optional<WeekStart> start = WeekOfYearStart(GetYearSpan(year).start, from_, true);
  if (!start) return false;
  start_ = start->start;
  return true;
}

std::optional<TDInterval> CTDWeekOfYearSet::GetCurrent() const {
  const int32_t year = YearOfTime(start_);
  if (year < 0) return std::nullopt;
  const int32_t last_year = from_ > to_ ? year + 1 : year;
  const TDInterval span = GetYearSpan(last_year);
  const std::optional<WeekStart> last_week =
      WeekOfYearStart(from_ > to_ ? span.start : start_, to_, false);
  if (!last_week) return std::nullopt;
  return TDInterval{std::max(start_, span.start),
                    std::min(last_week->start + kDaysPerWeek - kTDSecond, span.end)};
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
  if (std::exchange(done_, true) || span_.end <= reset_time_) return std::nullopt;
  return span_;
}

std::optional<TDInterval> CTDYearSet::Previous() {
  if (std::exchange(done_, true) || reset_time_ < span_.start) return std::nullopt;
  return span_;
}

}  // namespace jvx
