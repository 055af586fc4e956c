#include "traffic/intervals/time_lookup.h"

namespace jvx {

CTDSimpleIntervalSet& TDIntervalSetBuilder::SetList::Add() {
  if (count_ < kInlineSets) {
    CTDSimpleIntervalSet& set = inline_[count_].emplace();
    first_sets_[count_++] = &set;
    return set;
  }
  if (all_sets_.empty()) all_sets_.assign(first_sets_.begin(), first_sets_.end());
  CTDSimpleIntervalSet& set = more_.emplace_back();
  all_sets_.push_back(&set);
  ++count_;
  return set;
}

std::span<CTDIntervalSetI* const> TDIntervalSetBuilder::SetList::Sets() const {
  if (count_ <= kInlineSets) return std::span(first_sets_).first(count_);
  return all_sets_;
}

std::optional<bool> TDIntervalSetBuilder::Add(const TDTimeRule& start, const TDTimeRule& stop) {
  // The combinators of a set point at its members, so each set is built where it stays.
  CTDSimpleIntervalSet scratch;
  const CTDSimpleIntervalSet::InitResult tried = scratch.Init(start, stop);
  if (tried == CTDSimpleIntervalSet::InitResult::kFailed) return std::nullopt;
  if (tried == CTDSimpleIntervalSet::InitResult::kUnconstrained) return false;
  const bool exclusion = stop.flag;
  (exclusion ? exclusions_ : inclusions_).Add().Init(start, stop);
  result_ = nullptr;
  return exclusion;
}

CTDIntervalSetI& TDIntervalSetBuilder::Result() {
  if (result_) return *result_;
  CTDIntervalSetI* included = &all_time_;
  if (!inclusions_.IsEmpty()) {
    included_.Init(inclusions_.Sets());
    included = &included_;
  }
  result_ = included;
  if (!exclusions_.IsEmpty()) {
    excluded_.Init(exclusions_.Sets());
    difference_.Init(*included, excluded_);
    result_ = &difference_;
  }
  return *result_;
}

std::optional<TDSetPosition> EvaluateSetAt(const TDCalendarDate& date, CTDIntervalSetI& set) {
  const TDInterval next = set.Next().value_or(kTDNever);
  const double time = date.time;
  if (next.Contains(time)) return TDSetPosition{true, next};
  if (time > next.start) return std::nullopt;
  if (!set.Reset(date)) return std::nullopt;
  const double gap_start = set.Previous().value_or(kTDAllTime).end;
  if (gap_start > time) return std::nullopt;
  return TDSetPosition{false, {gap_start, next.start}};
}

std::optional<TDLookupResult> LookupTimeValue(std::span<const TDRecord> records, double time) {
  TDLookupResult result;
  if (records.empty()) return result;
  const TDCalendarDate date = TDCalendarDateFromTime(time);
  TDIntervalSetBuilder builder;
  std::optional<double> found;
  uint32_t counted = 0;
  bool any_exclusion = false;
  for (const TDRecord& record : records) {
    if (!record.value) continue;
    ++counted;
    const std::optional<TDTimeRule> start = DecodeTimeRule(record.start);
    const std::optional<TDTimeRule> stop = DecodeTimeRule(record.stop);
    if (!start || !stop) return std::nullopt;
    const std::optional<bool> exclusion = builder.Add(*start, *stop);
    if (!exclusion) return std::nullopt;
    any_exclusion = any_exclusion || *exclusion;
    if (found || *exclusion) continue;

    CTDSimpleIntervalSet own;
    if (own.Init(*start, *stop) == CTDSimpleIntervalSet::InitResult::kUnconstrained) {
      result.validity = kTDAllTime;
      continue;
    }
    if (!own.Reset(date)) return std::nullopt;
    const std::optional<TDSetPosition> position = EvaluateSetAt(date, own);
    if (!position) return std::nullopt;
    if (position->inside) found = record.value;
    result.validity = position->validity;
  }

  if (!any_exclusion && counted <= 1) {
    result.value = found;
    return result;
  }
  CTDIntervalSetI& combined = builder.Result();
  if (!combined.Reset(date)) return std::nullopt;
  const std::optional<TDSetPosition> position = EvaluateSetAt(date, combined);
  if (!position) return std::nullopt;
  result.validity = position->validity;
  if (position->inside) result.value = found;
  return result;
}

}  // namespace jvx
