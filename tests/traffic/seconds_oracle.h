// What a set of time intervals holds, worked out second by second without the sets, and the checks
// of lookups and walks against it.

#pragma once

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "traffic/intervals/calendar.h"
#include "traffic/intervals/time_lookup.h"

namespace jvx {

// "2024-03-01 07:00:00", or "end" and "-end" for the open ends.
std::string TimeText(TDSeconds time);
void PrintTo(const TDInterval& interval, std::ostream* out);

// What holds at each second, from a test of one second. What holds may change only at the offsets
// of the grid past each multiple of its period, and does within its reach of any time. An interval
// that holds is cut where the next one of the set begins, which `cuts` tells where intervals meet:
// all day is a day at a time.
struct OracleGrid {
  TDSeconds period = 3600;
  std::vector<TDSeconds> offsets = {0, 1};  // ascending, each below the period
  TDSeconds reach = 70 * kTDSecondsPerDay;
};

class SecondsOracle {
 public:
  explicit SecondsOracle(std::function<bool(TDSeconds)> holds,
                         std::function<bool(TDSeconds)> cuts = {}, OracleGrid grid = {});

  bool Holds(TDSeconds time) const { return holds_(time); }

  // The interval around `time`, or the first one after (or before) it.
  std::optional<TDInterval> First(TDSeconds time, bool forward) const;

  // As a lookup gives it: the interval around `time`, or the gap between the ends of the two
  // intervals around it.
  TDInterval Validity(TDSeconds time) const;

 private:
  bool CutsAt(TDSeconds time) const { return cuts_ && cuts_(time); }
  // The first second after `time` that differs from the one before it.
  std::optional<TDSeconds> NextChange(TDSeconds time) const;
  // The last second up to `time` that differs from the one before it.
  std::optional<TDSeconds> LastChange(TDSeconds time) const;
  TDInterval Around(TDSeconds time) const;

  std::function<bool(TDSeconds)> holds_;
  std::function<bool(TDSeconds)> cuts_;
  OracleGrid grid_;
  // The changes found so far, by the second that each search started from.
  mutable std::map<TDSeconds, TDSeconds> next_changes_;
  mutable std::map<TDSeconds, TDSeconds> last_changes_;
};

// Cuts at each midnight.
bool StartsADay(TDSeconds time);

// Checks the lookup of the records at `time`, and walks of three steps of their combined set in
// both directions, against the oracle.
void ExpectAsTheOracle(const std::vector<TDRecord>& records, const SecondsOracle& oracle,
                       TDSeconds time);

}  // namespace jvx
