/*
 * Works out from a test of one second which intervals hold, and compares lookups and walks of the
 * real sets with that. First, Validity and Around come down to two searches, NextChange and
 * LastChange, which step through the candidate seconds of the grid and remember what they find.
 * Ends are inclusive, so an interval ends on the second before a change.
 */
#include "traffic/seconds_oracle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "traffic/intervals/simple_set.h"

namespace jvx {
namespace {

// Rounds toward the start of time.
TDSeconds Floor(TDSeconds time, TDSeconds period) {
  // Division in C++ rounds toward zero, which would put -1 in the period that starts at 0. For -1
  // and a period of 3600 this gives -(0 / 3600) - 1 = -1, so -3600; -3600 itself also stays -3600.
  return (time >= 0 ? time / period : -((-time - 1) / period) - 1) * period;
}

}  // namespace

std::string TimeText(TDSeconds time) {
  if (std::abs(time) >= kTDEndOfTime) return time < 0 ? "-end" : "end";
  const TDCalendarDate date = TDCalendarDateAt(time);
  const TDSeconds second = time - DayStart(time);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", date.year, date.month, date.day,
                static_cast<int>(second / 3600), static_cast<int>(second / 60 % 60),
                static_cast<int>(second % 60));
  return text;
}

void PrintTo(const TDInterval& interval, std::ostream* out) {
  *out << "[" << TimeText(interval.start) << ", " << TimeText(interval.end) << "]";
}

SecondsOracle::SecondsOracle(std::function<bool(TDSeconds)> holds,
                             std::function<bool(TDSeconds)> cuts, OracleGrid grid)
    : holds_(std::move(holds)), cuts_(std::move(cuts)), grid_(std::move(grid)) {}

std::optional<TDInterval> SecondsOracle::First(TDSeconds time, bool forward) const {
  if (Holds(time)) return Around(time);
  // The change that ends the gap is one end of the interval.
  if (forward) {
    // `time` lies in a gap here, so the next change starts an interval and the change after that
    // is one second past its end. If no second change lies within reach, the end is open.
    const std::optional<TDSeconds> start = NextChange(time);
    if (!start) return std::nullopt;
    const std::optional<TDSeconds> next = NextChange(*start);
    return TDInterval{*start, next ? *next - 1 : kTDEndOfTime};
  }
  // The last change before a gap is the first second of the gap. The interval ends one second
  // earlier, and its start is searched from that second.
  const std::optional<TDSeconds> after = LastChange(time);
  if (!after) return std::nullopt;
  return TDInterval{LastChange(*after - 1).value_or(-kTDEndOfTime), *after - 1};
}

TDInterval SecondsOracle::Validity(TDSeconds time) const {
  if (Holds(time)) return Around(time);
  const std::optional<TDSeconds> last = LastChange(time);
  const std::optional<TDSeconds> next = NextChange(time);
  // A gap reaches from the last second of the interval before it to the first second of the one
  // after. For 07:00 to 09:00 daily, 10:00 gives 08:59:59 to 07:00 of the next day.
  return {last ? *last - 1 : -kTDEndOfTime, next.value_or(kTDEndOfTime)};
}

// Between two candidates nothing changes, so the second before a candidate holds as the one
// before it does. A change found from `time` is the next change of each second up to it too.
std::optional<TDSeconds> SecondsOracle::NextChange(TDSeconds time) const {
  // Steps back to the known search with the latest start not after `time`. If its change is still
  // ahead of `time`, no change lies between, so the result serves again.
  if (auto known = next_changes_.upper_bound(time); known != next_changes_.begin()) {
    if (time < (--known)->second) return known->second;
  }
  // Stays right through the loop, because a candidate that differs from it ends the search.
  bool before = Holds(time);
  for (TDSeconds base = Floor(time, grid_.period); base <= time + grid_.reach;
       base += grid_.period) {
    for (const TDSeconds offset : grid_.offsets) {
      const TDSeconds candidate = base + offset;
      // The first period begins at or before `time`, so some of its candidates may not lie ahead.
      if (candidate <= time) continue;
      const bool holds = Holds(candidate);
      // A cut counts as a change only where the second holds, since a gap is never divided.
      if (holds != before || (holds && CutsAt(candidate))) {
        next_changes_[time] = candidate;
        return candidate;
      }
    }
  }
  return std::nullopt;
}

std::optional<TDSeconds> SecondsOracle::LastChange(TDSeconds time) const {
  // The mirror of NextChange: takes the known search with the earliest start not before `time`,
  // which serves if its change is not after `time`.
  if (auto known = last_changes_.lower_bound(time); known != last_changes_.end()) {
    if (known->second <= time) return known->second;
  }
  bool after = Holds(time);
  for (TDSeconds base = Floor(time, grid_.period); base >= time - grid_.reach;
       base -= grid_.period) {
    // Offsets ascend, so they are taken from the back to meet the latest candidate first.
    for (auto offset = grid_.offsets.rbegin(); offset != grid_.offsets.rend(); ++offset) {
      const TDSeconds candidate = base + *offset;
      if (candidate > time) continue;
      const bool before = Holds(candidate - 1);
      if (before != after || (after && CutsAt(candidate))) {
        last_changes_[time] = candidate;
        return candidate;
      }
      after = before;
    }
  }
  return std::nullopt;
}

// Expects that `time` holds, which First and Validity check before they call it.
TDInterval SecondsOracle::Around(TDSeconds time) const {
  const std::optional<TDSeconds> last = LastChange(time);
  const std::optional<TDSeconds> next = NextChange(time);
  return {last.value_or(-kTDEndOfTime), next ? *next - 1 : kTDEndOfTime};
}

bool StartsADay(TDSeconds time) { return time == DayStart(time); }

void ExpectAsTheOracle(const std::vector<TDRecord>& records, const SecondsOracle& oracle,
                       TDSeconds time) {
  SCOPED_TRACE("at " + TimeText(time));
  const std::optional<TDLookupResult> found = LookupTimeValue(records, OleTimeOf(time));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->value.has_value(), oracle.Holds(time));
  EXPECT_EQ(found->validity, oracle.Validity(time));
  // Each direction builds and resets its own set, so that the backward walk does not start where
  // the forward one stopped.
  for (const bool forward : {true, false}) {
    TDIntervalSetBuilder builder;
    for (const TDRecord& record : records) {
      ASSERT_TRUE(builder.Add(*DecodeTimeRule(record.start), *DecodeTimeRule(record.stop)));
    }
    CTDIntervalSetI& combined = builder.Result();
    ASSERT_TRUE(combined.Reset(TDCalendarDateAt(time)));
    TDSeconds from = time;
    for (int step = 0; step < 3; ++step) {
      const std::optional<TDInterval> expected = oracle.First(from, forward);
      // The oracle looks no further than its reach, so a walk beyond that is not compared.
      if (!expected) break;
      const std::optional<TDInterval> walked = forward ? combined.Next() : combined.Previous();
      ASSERT_EQ(walked, expected) << (forward ? "forward" : "back") << ", step " << step;
      // Moves to the second beside the interval. Where intervals meet, that second already holds,
      // and First then returns the neighbour.
      from = forward ? expected->end + 1 : expected->start - 1;
    }
  }
}

}  // namespace jvx
