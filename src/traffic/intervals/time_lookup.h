// Which value holds for one element at a time, given the records of rules that the element has in
// a time-dependent table, and for how long that answer stays the same.

#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "traffic/intervals/simple_set.h"

namespace jvx {

struct TDRecord {
  uint32_t start = 0;  // rule codes
  uint32_t stop = 0;
  std::optional<double> value;
};

// The records of one element, in the order of the table. What cannot be read is thrown.
class CTDBrowserI {
 public:
  virtual ~CTDBrowserI() = default;

  // Empty after the last record.
  virtual std::optional<TDRecord> Next() = 0;
  virtual bool IsEnd() = 0;
};

// The union of the inclusion sets (or all time, without any) minus the union of the exclusion
// sets. Made for one lookup, on the caller's stack: the first sets of each list need no heap.
class TDIntervalSetBuilder {
 public:
  TDIntervalSetBuilder() = default;
  TDIntervalSetBuilder(const TDIntervalSetBuilder&) = delete;
  TDIntervalSetBuilder& operator=(const TDIntervalSetBuilder&) = delete;

  // Empty when the rules are invalid; else whether the pair is an exclusion. A pair that
  // constrains nothing is no exclusion and is left out.
  std::optional<bool> Add(const TDTimeRule& start, const TDTimeRule& stop);
  // Built on the first call.
  CTDIntervalSetI& Result();

 private:
  static constexpr size_t kInlineSets = 8;

  class SetList {
   public:
    CTDSimpleIntervalSet& NewSimpleSet();
    void RemoveLast();
    bool IsEmpty() const { return count_ == 0; }
    std::span<CTDIntervalSetI* const> Sets() const;

   private:
    std::array<std::optional<CTDSimpleIntervalSet>, kInlineSets> inline_;
    std::vector<std::unique_ptr<CTDSimpleIntervalSet>> more_;  // stay where they are made
    std::array<CTDIntervalSetI*, kInlineSets> first_sets_ = {};
    std::vector<CTDIntervalSetI*> all_sets_;  // once there are more than kInlineSets
    size_t count_ = 0;
  };

  SetList inclusions_;
  SetList exclusions_;
  CTDInfiniteIntervalSet all_time_;
  CTDIntervalsAddSet included_;
  CTDIntervalsAddSet excluded_;
  CTDIntervalsSubSet difference_;
  CTDIntervalSetI* result_ = nullptr;
};

struct TDSetPosition {
  bool inside = false;
  TDInterval validity;  // the interval that holds the date, or the gap between two
};

// `set` must have been reset at `date`. Empty when the set cannot say.
std::optional<TDSetPosition> EvaluateSetAt(const TDCalendarDate& date, CTDIntervalSetI& set);

struct TDLookupResult {
  std::optional<double> value;
  TDInterval validity = kTDAllTime;  // in the seconds of the time asked
};

// The value of the first record, in the order of the table, that is no exclusion and whose own
// rules hold `time`, provided that `time` also lies inside the inclusions minus the exclusions.
// `time` is an OLE date, taken to the second that holds it. Empty when the rules of a record are
// invalid.
std::optional<TDLookupResult> LookupTimeValue(std::span<const TDRecord> records, double time);

}  // namespace jvx
