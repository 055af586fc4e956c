/*
 * Answers which value holds at a time by turning records into interval sets and placing the date
 * among them. LookupTimeValue decodes the rules, takes a short path for a single inclusion, and
 * otherwise feeds every record with a value to a TDIntervalSetBuilder. Add sorts each pair into
 * inclusions or exclusions, and Result combines the two lists. A set has to be reset at the date
 * before EvaluateSetAt reads the interval or gap around it.
 */
#include "traffic/intervals/time_lookup.h"

namespace jvx {

CTDSimpleIntervalSet& TDIntervalSetBuilder::SetList::NewSimpleSet() {
  if (count_ < kInlineSets) {
    CTDSimpleIntervalSet& set = inline_[count_].emplace();
    first_sets_[count_++] = &set;
    return set;
  }
  // The ninth set copies the eight inline pointers over, so that Sets can return one contiguous
  // span. If RemoveLast then takes the ninth back, all_sets_ still holds eight and is not filled
  // again.
  if (all_sets_.empty()) all_sets_.assign(first_sets_.begin(), first_sets_.end());
  CTDSimpleIntervalSet& set = *more_.emplace_back(std::make_unique<CTDSimpleIntervalSet>());
  all_sets_.push_back(&set);
  ++count_;
  return set;
}

std::span<CTDIntervalSetI* const> TDIntervalSetBuilder::SetList::Sets() const {
  if (count_ <= kInlineSets) return std::span(first_sets_).first(count_);
  return all_sets_;
}

void TDIntervalSetBuilder::SetList::RemoveLast() {
  --count_;
  // After the decrement, count_ is the index of the set to drop: 8 becomes 7 and clears inline
  // slot 7, while 9 becomes 8 and pops the heap lists.
  if (count_ < kInlineSets) {
    inline_[count_].reset();
  } else {
    more_.pop_back();
    all_sets_.pop_back();
  }
}

std::optional<bool> TDIntervalSetBuilder::Add(const TDTimeRule& start, const TDTimeRule& stop) {
  // The combinators of a set point at its members, so each set is built where it stays.
  const bool exclusion = stop.flag;
  SetList& list = exclusion ? exclusions_ : inclusions_;
  const CTDSimpleIntervalSet::InitResult tried = list.NewSimpleSet().Init(start, stop);
  // Init can only run on a set that is already in the list, so one that failed or constrains
  // nothing is taken out again.
  if (tried != CTDSimpleIntervalSet::InitResult::kConstrained) list.RemoveLast();
  if (tried == CTDSimpleIntervalSet::InitResult::kFailed) return std::nullopt;
  if (tried == CTDSimpleIntervalSet::InitResult::kUnconstrained) return false;
  // A new member makes any earlier combination stale, so the next Result builds it anew.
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
  const TDSeconds time = date.time;
  if (next.Contains(time)) return TDSetPosition{true, next};
  // The interval began before the date yet does not hold it, so it is no next interval and bounds
  // no gap.
  if (time > next.start) return std::nullopt;
  // Next may have moved the set's position, and Previous has to count from the date.
  if (!set.Reset(date)) return std::nullopt;
  // With nothing before, the gap reaches back to the start of time: a set that begins in a later
  // year still says when it begins.
  const std::optional<TDInterval> before = set.Previous();
  // With intervals ending at 100 and starting at 200, a date at 150 gets the gap from 100 to 200.
  const TDSeconds gap_start = before ? before->end : -kTDEndOfTime;
  if (gap_start > time) return std::nullopt;
  return TDSetPosition{false, {gap_start, next.start}};
}

namespace {

struct DecodedRecord {
  TDTimeRule start;
  TDTimeRule stop;
  double value;
};

// The record's own set at the date: whether it holds the date, and the validity around it. Empty
// when the rules are invalid.
std::optional<TDSetPosition> OwnSetAt(const TDCalendarDate& date, const DecodedRecord& record) {
  CTDSimpleIntervalSet own;
  switch (own.Init(record.start, record.stop)) {
    case CTDSimpleIntervalSet::InitResult::kFailed:
      return std::nullopt;
    // Rules that constrain nothing never count as holding the date, so such a record on its own
    // gives no value, for all time.
    case CTDSimpleIntervalSet::InitResult::kUnconstrained:
      return TDSetPosition{false, kTDAllTime};
    case CTDSimpleIntervalSet::InitResult::kConstrained:
      break;
  }
  if (!own.Reset(date)) return std::nullopt;
  return EvaluateSetAt(date, own);
}

}  // namespace

std::optional<TDLookupResult> LookupTimeValue(std::span<const TDRecord> records, double time) {
  TDLookupResult result;
  DecodedRecord first;
  uint32_t counted = 0;
  bool any_exclusion = false;
  for (const TDRecord& record : records) {
    // A record without a value is skipped before decoding, so its rules cannot fail the lookup.
    if (!record.value) continue;
    const std::optional<TDTimeRule> start = DecodeTimeRule(record.start);
    const std::optional<TDTimeRule> stop = DecodeTimeRule(record.stop);
    if (!start || !stop) return std::nullopt;
    if (++counted == 1) first = {*start, *stop, *record.value};
    any_exclusion = any_exclusion || stop->flag;
  }
  if (counted == 0) return result;
  const TDCalendarDate date = TDCalendarDateFromTime(time);
  // One record alone needs no combined set.
  if (counted == 1 && !any_exclusion) {
    const std::optional<TDSetPosition> position = OwnSetAt(date, first);
    if (!position) return std::nullopt;
    result.validity = position->validity;
    if (position->inside) result.value = first.value;
    return result;
  }

  TDIntervalSetBuilder builder;
  std::optional<double> found;
  for (const TDRecord& record : records) {
    if (!record.value) continue;
    // The first loop returned if any of these codes failed to decode, so the results are
    // dereferenced unchecked.
    const DecodedRecord decoded = {*DecodeTimeRule(record.start), *DecodeTimeRule(record.stop),
                                   *record.value};
    const std::optional<bool> exclusion = builder.Add(decoded.start, decoded.stop);
    if (!exclusion) return std::nullopt;
    // Later records still had to be added above, because the combined set needs all of them; only
    // the search for a value ends here.
    if (found || *exclusion) continue;
    const std::optional<TDSetPosition> position = OwnSetAt(date, decoded);
    if (!position) return std::nullopt;
    if (position->inside) found = decoded.value;
  }
  CTDIntervalSetI& combined = builder.Result();
  if (!combined.Reset(date)) return std::nullopt;
  const std::optional<TDSetPosition> position = EvaluateSetAt(date, combined);
  if (!position) return std::nullopt;
  result.validity = position->validity;
  // A record's own rules may hold the date while an exclusion covers it; then the value stays
  // empty.
  if (position->inside) result.value = found;
  return result;
}

}  // namespace jvx
