// The set that one pair of rules describes: the calendar fields that the start rule and the stop
// rule constrain, joined.

#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "traffic/intervals/compound_sets.h"
#include "traffic/intervals/primitive_sets.h"

namespace jvx {

enum class TDRuleKind : uint8_t {
  kTimeOfDay = 0,
  kDayOfMonth = 1,
  kWeekOfMonth = 2,     // with a weekday
  kRevWeekOfMonth = 3,  // the same, the weeks counted from the end of the month
  kMonthAndWeekday = 4,
  kWeekOfYear = 5,  // with a weekday
};

// One decoded rule code. Zero leaves a field open; the hour 24 leaves the time of day open.
struct TDTimeRule {
  bool flag = false;  // in a start rule: combine all fields; in a stop rule: exclusion
  uint16_t year = 0;
  TDRuleKind kind = TDRuleKind::kTimeOfDay;
  uint8_t month = 0;
  uint8_t week_of_year = 0;
  uint8_t week_of_month = 0;
  uint8_t week_from_end = 0;
  uint8_t day = 0;
  uint8_t weekday = 0;
  uint8_t hour = 24;
  uint8_t minute = 0;
};

// Empty for a code whose fields are out of range.
std::optional<TDTimeRule> DecodeTimeRule(uint32_t code);

// With "combine all", the fields hold together: Monday 07:00 to Friday 09:00 is 07:00 to 09:00 on
// each day from Monday to Friday. Without it they make one span: from Monday 07:00 to Friday 09:00
// each week. The set points at its own members, so it stays where it is made.
class CTDSimpleIntervalSet final : public CTDIntervalSetI {
 public:
  enum class InitResult { kFailed, kUnconstrained, kConstrained };

  CTDSimpleIntervalSet() = default;
  CTDSimpleIntervalSet(const CTDSimpleIntervalSet&) = delete;
  CTDSimpleIntervalSet& operator=(const CTDSimpleIntervalSet&) = delete;

  InitResult Init(const TDTimeRule& start, const TDTimeRule& stop);

  bool Reset(const TDCalendarDate& date) override { return top_ && top_->Reset(date); }
  std::optional<TDInterval> Next() override { return top_ ? top_->Next() : std::nullopt; }
  std::optional<TDInterval> Previous() override { return top_ ? top_->Previous() : std::nullopt; }

 private:
  static constexpr size_t kMaxParts = 8;

  bool AddParts(const TDTimeRule& start, const TDTimeRule& stop);
  void Chain(bool combine_all);

  CTDMinuteSet minutes_;
  CTDDayOfWeekSet weekdays_;
  CTDDayOfMonthSet days_;
  CTDWeekOfMonthDayOfWeekSet weeks_of_month_;
  CTDRevWeekOfMonthDayOfWeekSet weeks_from_end_;
  CTDWeekOfYearSet weeks_of_year_;
  CTDMonthSet months_;
  CTDYearSet years_;
  std::array<CTDIntervalSetI*, kMaxParts> parts_ = {};
  size_t part_count_ = 0;
  std::array<CTDIntervalsAndSet, kMaxParts - 1> and_sets_;
  std::array<CTDIntervalsOrSet, kMaxParts - 1> or_sets_;
  CTDIntervalSetI* top_ = nullptr;
};

}  // namespace jvx
