// The sets of one calendar field each. An interval ends one second before the next period starts,
// unless a set says otherwise. A set that its owner does not activate stays out of use.

#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "traffic/intervals/interval_set.h"

namespace jvx {

// A set whose interval, once placed, keeps its length and comes again every `period` seconds.
class CTDFixedPeriodSet : public CTDPrimitiveIntervalSetBase {
 protected:
  explicit CTDFixedPeriodSet(TDSeconds period) : period_(period) {}

 private:
  std::optional<TDInterval> GetCurrent() const final {
    return TDInterval{start_, start_ + length_ - 1};
  }
  bool StepForward() final {
    start_ += period_;
    return true;
  }
  bool StepBack() final {
    start_ -= period_;
    return true;
  }

  TDSeconds period_;
};

// Minutes of the day, 0 to 1439. The `to` minute is outside: 08:00 to 09:00 ends at 08:59:59. A
// range may pass midnight; equal ends mean a whole day.
class CTDMinuteSet final : public CTDFixedPeriodSet {
 public:
  CTDMinuteSet() : CTDFixedPeriodSet(kTDSecondsPerDay) {}

 private:
  bool InitAt(const TDCalendarDate& date) override;
};

// Weekdays, 1 (Sunday) to 7. A range may pass Saturday.
class CTDDayOfWeekSet final : public CTDFixedPeriodSet {
 public:
  CTDDayOfWeekSet() : CTDFixedPeriodSet(kTDSecondsPerWeek) {}

 private:
  bool InitAt(const TDCalendarDate& date) override;
};

// Days of the month, 1 to 31, cut at the end of a shorter month. A range may pass into the next
// month. Months that lack the first day are passed over; a reset in one of them fails.
class CTDDayOfMonthSet final : public CTDPrimitiveIntervalSetBase {
 private:
  bool InitAt(const TDCalendarDate& date) override;
  std::optional<TDInterval> GetCurrent() const override;
  bool StepForward() override { return StepMonth(1); }
  bool StepBack() override { return StepMonth(-1); }
  bool StepMonth(int32_t direction);

  int32_t year_ = 0;
  int32_t month_ = 0;
};

// Months, 1 to 12. A range may pass into the next year.
class CTDMonthSet final : public CTDPrimitiveIntervalSetBase {
 private:
  bool InitAt(const TDCalendarDate& date) override;
  std::optional<TDInterval> GetCurrent() const override;
  bool StepForward() override { return StartYear(year_ + 1); }
  bool StepBack() override { return StartYear(year_ - 1); }
  bool StartYear(int32_t year);

  int32_t year_ = 0;
};

// Midnight of the `week`th `weekday` of the month, counted from its start or from its end. A week
// past the month's last lies in the next month, or the one before.
std::optional<TDSeconds> WeekdayInMonthDate(int32_t year, int32_t month, int32_t week,
                                            int32_t weekday);
std::optional<TDSeconds> LastWeekdayInMonthDate(int32_t year, int32_t month, int32_t week,
                                                int32_t weekday);

// Each month, `days` days from a weekday of a week of the month (1 to 6), counted from the first
// week or from the last. The interval ends at midnight after its last day. A week past the month's
// last weekday lies in the month after (or, from the end, before) it.
class CTDWeekOfMonthDayOfWeekSet : public CTDPrimitiveIntervalSetBase {
 public:
  void Init(int32_t week, int32_t weekday, int32_t days) {
    CTDPrimitiveIntervalSetBase::Init(week, weekday);
    days_ = days;
  }

 protected:
  virtual std::optional<TDSeconds> DayInMonth(int32_t year, int32_t month) const;

 private:
  bool InitAt(const TDCalendarDate& date) override;
  std::optional<TDInterval> GetCurrent() const override;
  bool StepForward() override { return StartMonth(month_ + 1); }
  bool StepBack() override { return StartMonth(month_ - 1); }
  bool StartMonth(int32_t month);

  int32_t days_ = 0;
  int32_t year_ = 0;
  int32_t month_ = 0;
};

class CTDRevWeekOfMonthDayOfWeekSet final : public CTDWeekOfMonthDayOfWeekSet {
 private:
  std::optional<TDSeconds> DayInMonth(int32_t year, int32_t month) const override;
};

// Weeks of the year, 1 to 53, which start on Sunday. A range is cut at the ends of its year, but
// one whose `to` comes before its `from` holds from its `from` week of one year, through weeks 53
// (and 54) of that year, to the end of its `to` week of the next. A range to week 53 runs to the
// end of its year, week 54 included.
class CTDWeekOfYearSet final : public CTDPrimitiveIntervalSetBase {
 public:
  // The last week that a rule can name. 31 December of a leap year that starts on a Saturday starts
  // a week 54.
  static constexpr int32_t kLastWeek = 53;

 private:
  bool InitAt(const TDCalendarDate& date) override;
  std::optional<TDInterval> GetCurrent() const override;
  bool StepForward() override { return StepYear(1); }
  bool StepBack() override { return StepYear(-1); }
  bool StepYear(int32_t direction);
};

// One span of whole years, each direction answering it once after a reset.
class CTDYearSet final : public CTDIntervalSetI {
 public:
  static constexpr int32_t kFirstYear = 1900;
  static constexpr int32_t kLastYear = 2100;

  // 0 leaves an end open. False unless kFirstYear <= from <= to <= kLastYear.
  bool Init(int32_t from_year, int32_t to_year);
  bool IsActive() const { return active_; }

  bool Reset(const TDCalendarDate& date) override;
  std::optional<TDInterval> Next() override;
  std::optional<TDInterval> Previous() override;

 private:
  bool active_ = false;
  bool done_ = false;
  TDInterval span_;
  TDSeconds reset_time_ = 0;
};

// All time, once.
class CTDInfiniteIntervalSet final : public CTDIntervalSetI {
 public:
  bool Reset(const TDCalendarDate&) override {
    done_ = false;
    return true;
  }
  std::optional<TDInterval> Next() override { return Once(); }
  std::optional<TDInterval> Previous() override { return Once(); }

 private:
  std::optional<TDInterval> Once() {
    if (std::exchange(done_, true)) return std::nullopt;
    return kTDAllTime;
  }

  bool done_ = false;
};

}  // namespace jvx
