/*
 * Unpacks 32-bit rule codes into calendar fields and builds one walkable set from a start rule and
 * a stop rule. Init has AddParts check the fields and set up a member set for each constrained
 * one, then Chain joins these into a single tree whose root is `top_`. Parts are added from the
 * finest field to the coarsest, and that order must hold, because Chain makes each later part the
 * outer set A. Until Init has answered kConstrained, Reset fails and the walks are empty.
 */
#include "traffic/intervals/simple_set.h"

namespace jvx {
namespace {

constexpr uint32_t kFirstYear = 2005;
constexpr uint32_t kLastMinute = 1439;
constexpr int32_t kNoTime = 24;

uint32_t Bits(uint32_t code, uint32_t low, uint32_t count) {
  return (code >> low) & ((1u << count) - 1);
}

bool InRange(int32_t value, int32_t low, int32_t high) { return low <= value && value <= high; }

}  // namespace

std::optional<TDTimeRule> DecodeTimeRule(uint32_t code) {
  TDTimeRule rule;
  rule.flag = Bits(code, 31, 1) != 0;
  const uint32_t year = Bits(code, 24, 7);
  // Zero stays zero, an open year; otherwise 1 means 2006 and 19 means 2024.
  rule.year = static_cast<uint16_t>(year == 0 ? 0 : kFirstYear + year);
  const uint32_t kind = Bits(code, 21, 3);
  const uint32_t hour = Bits(code, 6, 5);
  const uint32_t minute = Bits(code, 0, 6);
  if (kind >= 6 || hour >= 25 || minute >= 60) return std::nullopt;
  rule.kind = static_cast<TDRuleKind>(kind);
  rule.hour = static_cast<uint8_t>(hour);
  rule.minute = static_cast<uint8_t>(minute);
  const uint32_t month = Bits(code, 17, 4);
  const uint32_t week_of_month = Bits(code, 14, 3);
  // The kinds share bits 11 to 20 and read them differently: the week of the year takes bits 15 to
  // 20, which overlap both the month and the week of the month. Kinds without a month therefore
  // return before the month is checked.
  switch (rule.kind) {
    case TDRuleKind::kTimeOfDay:
      return rule;
    case TDRuleKind::kDayOfMonth:
      rule.day = static_cast<uint8_t>(Bits(code, 11, 5));
      break;
    case TDRuleKind::kWeekOfMonth:
    case TDRuleKind::kRevWeekOfMonth:
      // Zero passes here, but AddParts refuses it, since these kinds need a week from 1 up.
      if (week_of_month >= 6) return std::nullopt;
      (rule.kind == TDRuleKind::kWeekOfMonth ? rule.week_of_month : rule.week_from_end) =
          static_cast<uint8_t>(week_of_month);
      [[fallthrough]];
    case TDRuleKind::kMonthAndWeekday:
      rule.weekday = static_cast<uint8_t>(Bits(code, 11, 3));
      break;
    case TDRuleKind::kWeekOfYear: {
      const uint32_t week = Bits(code, 15, 6);
      if (week >= 54) return std::nullopt;
      rule.week_of_year = static_cast<uint8_t>(week);
      rule.weekday = static_cast<uint8_t>(Bits(code, 11, 3));
      return rule;
    }
  }
  if (month >= 13) return std::nullopt;
  rule.month = static_cast<uint8_t>(month);
  return rule;
}

CTDSimpleIntervalSet::InitResult CTDSimpleIntervalSet::Init(const TDTimeRule& start,
                                                            const TDTimeRule& stop) {
  // Cleared first, so that the set can be set up again and a failed Init leaves no old tree to
  // walk.
  part_count_ = 0;
  top_ = nullptr;
  if (!AddParts(start, stop)) return InitResult::kFailed;
  if (part_count_ == 0) return InitResult::kUnconstrained;
  Chain(start.flag);
  return InitResult::kConstrained;
}

bool CTDSimpleIntervalSet::AddParts(const TDTimeRule& s, const TDTimeRule& e) {
  // The start rule's kind decides which fields are used from both rules; the stop rule's kind is
  // not consulted.
  const TDRuleKind kind = s.kind;
  if (s.hour != kNoTime || e.hour != kNoTime) {
    const int32_t from = s.hour == kNoTime ? 0 : s.hour * 60 + s.minute;
    const int32_t to = e.hour == kNoTime ? kLastMinute : e.hour * 60 + e.minute;
    if (!InRange(from, 0, kLastMinute) || !InRange(to, 0, kLastMinute)) return false;
    minutes_.Init(from, to);
    parts_[part_count_++] = &minutes_;
  }
  if ((kind == TDRuleKind::kMonthAndWeekday || kind == TDRuleKind::kWeekOfYear) &&
      (s.weekday != 0 || e.weekday != 0)) {
    const int32_t from = s.weekday == 0 ? 1 : s.weekday;
    const int32_t to = e.weekday == 0 ? 7 : e.weekday;
    if (!InRange(from, 1, 7) || !InRange(to, 1, 7)) return false;
    weekdays_.Init(from, to);
    parts_[part_count_++] = &weekdays_;
  }
  if (kind == TDRuleKind::kDayOfMonth && (s.day != 0 || e.day != 0)) {
    const int32_t from = s.day == 0 ? 1 : s.day;
    const int32_t to = e.day == 0 ? 31 : e.day;
    if (!InRange(from, 1, 31) || !InRange(to, 1, 31)) return false;
    days_.Init(from, to);
    parts_[part_count_++] = &days_;
  }
  if (kind == TDRuleKind::kWeekOfMonth || kind == TDRuleKind::kRevWeekOfMonth) {
    const bool from_end = kind == TDRuleKind::kRevWeekOfMonth;
    const int32_t first_week = from_end ? s.week_from_end : s.week_of_month;
    const int32_t last_week = from_end ? e.week_from_end : e.week_of_month;
    if (!InRange(first_week, 1, 6) || !InRange(last_week, 1, 6) || !InRange(s.weekday, 1, 7) ||
        !InRange(e.weekday, 1, 7)) {
      return false;
    }
    // Counted from the end, the earlier week has the higher number, hence the swapped subtraction.
    // The set is placed by its first day and this length alone: Monday (2) of week 2 to Friday (6)
    // of week 3 gives 7 - 2 + 6 + 1 = 12 days.
    const int32_t weeks = from_end ? first_week - last_week : last_week - first_week;
    const int32_t days = weeks * 7 - s.weekday + e.weekday + 1;
    if (days < 0) return false;
    CTDWeekOfMonthDayOfWeekSet& set = from_end ? weeks_from_end_ : weeks_of_month_;
    set.Init(first_week, s.weekday, days);
    parts_[part_count_++] = &set;
  }
  // No test of the kind is needed for decoded rules, as DecodeTimeRule fills this field for
  // kWeekOfYear alone.
  if (s.week_of_year != 0 || e.week_of_year != 0) {
    const int32_t from = s.week_of_year == 0 ? 1 : s.week_of_year;
    constexpr int32_t kLastWeek = CTDWeekOfYearSet::kLastWeek;
    const int32_t to = e.week_of_year == 0 ? kLastWeek : e.week_of_year;
    if (!InRange(from, 1, kLastWeek) || !InRange(to, 1, kLastWeek)) return false;
    weeks_of_year_.Init(from, to);
    parts_[part_count_++] = &weeks_of_year_;
  }
  const bool has_month = kind == TDRuleKind::kDayOfMonth || kind == TDRuleKind::kWeekOfMonth ||
                         kind == TDRuleKind::kRevWeekOfMonth ||
                         kind == TDRuleKind::kMonthAndWeekday;
  if (has_month && (s.month != 0 || e.month != 0)) {
    const int32_t from = s.month == 0 ? 1 : s.month;
    const int32_t to = e.month == 0 ? 12 : e.month;
    if (!InRange(from, 1, 12) || !InRange(to, 1, 12)) return false;
    months_.Init(from, to);
    parts_[part_count_++] = &months_;
  }
  // Two open years are no failure: Init answers true but leaves the set inactive, so it is not
  // added.
  if (!years_.Init(s.year, e.year)) return false;
  if (years_.IsActive()) parts_[part_count_++] = &years_;
  return true;
}

// Needs at least one part, which Init ensures. Minutes, weekdays and months become months over
// (weekdays over minutes), so n parts use n - 1 joining sets; a single part becomes the root
// itself, and the flag then changes nothing.
void CTDSimpleIntervalSet::Chain(bool combine_all) {
  CTDIntervalSetI* accumulated = parts_[0];
  for (size_t i = 1; i < part_count_; ++i) {
    if (combine_all) {
      and_sets_[i - 1].Init(*parts_[i], *accumulated);
      accumulated = &and_sets_[i - 1];
    } else {
      or_sets_[i - 1].Init(*parts_[i], *accumulated);
      accumulated = &or_sets_[i - 1];
    }
  }
  top_ = accumulated;
}

}  // namespace jvx
