/*
 * Computes how long travel over an edge takes, in days, while the clock runs and the edge's value
 * changes with it. GetEdgeTime is the way in: an edge without parts is walked by a stepper,
 * forward from a departure or backward from an arrival, and an upper edge is either priced whole
 * or split into its parts one level down, recursively. The basic evaluator supplies the value of
 * each piece, the interval for which it holds and the position up to which it holds. Its zone must
 * be set beforehand. The descent edits the lengths of the lower level and clears them again, so
 * two computations on the same levels must not overlap.
 */
#include "network/services/edge_time.h"

#include <cmath>
#include <limits>
#include <optional>

#include "base/exception.h"
#include "network/level/queries.h"
#include "network/time/zones.h"
#include "values/units.h"

namespace jvx {
namespace {

// The margin for comparing positions, which are fractions of the edge.
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
// Neither is ever reached by sound data; they end walks that would not.
constexpr uint32_t kMaxMerges = 1 << 20;
constexpr uint32_t kMaxSteps = 1 << 20;
constexpr uint32_t kMaxIdleSteps = 4;  // in a row that spend no time

// The absolute value covers both signs, for an open start as well as an open end.
bool IsBounded(double time) { return std::abs(time) != kUnboundedTime; }

bool IsForward(TimeMode mode) { return mode == TimeMode::kDeparture; }

// How long the value holds from the moment `at`, in the direction of travel.
double WindowOf(const TimedValue& value, TimeMode mode, double at) {
  double window = 0;
  if (mode == TimeMode::kArrival) {
    window = IsBounded(value.valid_from) ? at - value.valid_from : kUnboundedTime;
  } else if (mode == TimeMode::kDeparture) {
    window = IsBounded(value.valid_to) ? value.valid_to - at : kUnboundedTime;
  }
  // A moment already past the interval would give a negative window; 0 makes the stepper ask
  // again.
  return std::max(window, 0.0);
}

// Walks a range of an edge, from its start to its end or back, in pieces of constant value. Each
// step is given the time t that the rest takes at the current value, the window w for which that
// value holds, and the position p up to which it holds; it answers the time spent.
class CForwardStepper {
 public:
  // a_ is the position reached, b_ the end of the piece being tried, and c_ the end of the whole
  // range.
  explicit CForwardStepper(FractionRange range) : a_(range.from), b_(range.to), c_(range.to) {}

  FractionRange GetRange() const { return {a_, b_}; }
  bool IsDone() const { return a_ + kEpsilon >= c_; }

  double Step(double t, double w, double p) {
    // The value outlasts the piece, or the piece is too short to split: take it whole and try the
    // rest up to c_. Past this test t is greater than w, which is at least 0, so the division
    // below is not by zero.
    if (w >= t || b_ - a_ <= 2 * kEpsilon) {
      a_ = b_;
      b_ = c_;
      return t;
    }
    if (p >= b_ - kEpsilon) {
      // The window closes on the way, so the position advances by its share: from 0 to 1 with t =
      // 0.02 and w = 0.005 it reaches 0.25. The epsilon moves it on even when w is 0.
      a_ += (b_ - a_) * w / t + kEpsilon;
      b_ = c_;
      return w;
    }
    // The value ends at p, within the piece. No time is spent; the piece is cut just short of p
    // and evaluated again. With p at the very start it is cut just beyond p instead, so that it is
    // not empty.
    b_ = p - a_ <= kEpsilon ? p + kEpsilon : p - kEpsilon;
    return 0;
  }

 private:
  double a_, b_, c_;
};

class CBackwardStepper {
 public:
  // The mirror image: b_ is the position reached and moves down, a_ is the far end of the piece
  // being tried, and c_ the start of the whole range.
  explicit CBackwardStepper(FractionRange range) : a_(range.from), b_(range.to), c_(range.from) {}

  FractionRange GetRange() const { return {a_, b_}; }
  bool IsDone() const { return c_ >= b_ - kEpsilon; }

  double Step(double t, double w, double p) {
    if (w >= t || b_ - a_ <= 2 * kEpsilon) {
      b_ = a_;
      a_ = c_;
      return t;
    }
    if (a_ + kEpsilon >= p) {
      // With the same numbers as going forward, b_ falls from 1 to 0.75.
      b_ -= (b_ - a_) * w / t + kEpsilon;
      a_ = c_;
      return w;
    }
    a_ = b_ - p <= kEpsilon ? p - kEpsilon : p + kEpsilon;
    return 0;
  }

 private:
  double a_, b_, c_;
};

// In days; empty when a piece has no value.
template <typename Stepper>
std::optional<double> Travel(Stepper stepper, LevelEdge edge, CEdgeTimeBasicEvaluatorI& basic,
                             TimeQuery when, double second) {
  const bool forward = IsForward(when.mode);
  double clock = when.time;
  TimeQuery query = when;
  double sum = 0;
  uint32_t empty_ranges = 0;
  uint32_t idle_steps = 0;
  for (uint32_t steps = 0; !stepper.IsDone(); ++steps) {
    const FractionRange range = stepper.GetRange();
    // One empty range is let pass; a second in a row means that the walk is stuck.
    empty_ranges = range.to <= range.from ? empty_ranges + 1 : 0;
    if (empty_ranges == 2 || steps == kMaxSteps) ThrowIMException(ErrorCode::kCheckFailed);

    const EdgeTimePiece piece = basic.Evaluate(edge.level, edge.edge, range, query);
    if (piece.value.no_value) return std::nullopt;
    if (std::isnan(piece.value.value)) ThrowIMException(ErrorCode::kCheckFailed);
    // The value is in seconds for this range and is turned into days, the unit of the window.
    const double spent = stepper.Step(
        piece.value.value * second, WindowOf(piece.value, when.mode, clock), piece.position_limit);
    // A step that just cuts its piece spends nothing, so a few are allowed in a row; the fifth
    // throws.
    idle_steps = spent > 0 ? 0 : idle_steps + 1;
    if (idle_steps > kMaxIdleSteps) ThrowIMException(ErrorCode::kCheckFailed);
    clock = forward ? clock + spent : clock - spent;
    // The next value is read just past the end of this one's interval.
    query.time = forward ? clock + second : clock - second;
    sum += spent;
  }
  return sum;
}

}  // namespace

double DaysPerSecond() {
  const HostUnitInfo* seconds = FindHostUnit(HostUnit::kSeconds);
  const HostUnitInfo* days = FindHostUnit(HostUnit::kDays);
  ThrowIMExceptionIfFalse(seconds && days && seconds->kind == days->kind);
  return seconds->factor / days->factor;
}

// Entries are added from level 0 upwards, so the index in levels_ is the level number. A level
// without zones gets the null converter, which lets Evaluate convert in every case.
CEdgeTimeBasicEvaluatorNetDS::CEdgeTimeBasicEvaluatorNetDS(CStreetsNetDataSourceI& network,
                                                           uint32_t top_level,
                                                           std::u16string_view weight)
    : second_(DaysPerSecond()) {
  for (uint32_t number = 0; number <= top_level; ++number) {
    CNetworkLevelI* level = network.BorrowLevel(number);
    ThrowIMExceptionIfFalse(level != nullptr);
    const uint32_t index = RequireWeightIndex(*level, weight);
    const Counted<CTimeZoneConverterI> zones = level->GetTimeZoneConverter();
    Counted<CTimeConverterI> converter =
        zones ? zones->GetTimeConverter()
              : MakeCounted<CNullTimeZoneConverter>()->GetTimeConverter();
    ThrowIMExceptionIfFalse(static_cast<bool>(converter));
    levels_.push_back({level, std::move(converter), index});
  }
}

TimedValue CEdgeTimeBasicEvaluatorNetDS::Read(const LevelWeight& level, DirectedEdge edge,
                                              double local_time) const {
  return level.level->EvaluateWeight(edge, ElementKind::kEdge, level.weight,
                                     {QueryTimeKind::kLocal, local_time});
}

EdgeTimePiece CEdgeTimeBasicEvaluatorNetDS::Evaluate(uint32_t level, DirectedEdge edge,
                                                     FractionRange range, TimeQuery when) {
  if (level >= levels_.size()) ThrowIMException(ErrorCode::kBadValue);
  const LevelWeight& source = levels_[level];
  const bool forward = IsForward(when.mode);
  const double second = second_;

  const std::optional<double> local = source.converter->UtcToLocal(zone_, when.time);
  if (!local) ThrowIMException(ErrorCode::kBadValue);
  TimedValue value = Read(source, edge, *local);

  // The following intervals with the same value count as one, for as long as the travel needs.
  double& bound = forward ? value.valid_to : value.valid_from;
  if (!value.no_value && IsBounded(bound)) {
    // The time for this range in days. If 100 seconds are needed and the interval ends in 60, the
    // next interval is looked at.
    const double needed = second * value.value * range.length();
    for (uint32_t merges = 0;; ++merges) {
      const double gap = forward ? value.valid_to - *local : *local - value.valid_from;
      // Negated so that a NaN ends the loop too.
      if (!(gap < needed)) break;
      if (merges == kMaxMerges) ThrowIMException(ErrorCode::kCheckFailed);
      const TimedValue next = Read(source, edge, forward ? bound + second : bound - second);
      if (next.no_value || next.value != value.value) break;
      const double next_bound = forward ? next.valid_to : next.valid_from;
      if (!IsBounded(next_bound)) {
        bound = next_bound;
        break;
      }
      // Each bound must lie beyond the last, or the loop would make no progress.
      if (forward ? next_bound <= bound : next_bound >= bound) {
        ThrowIMException(ErrorCode::kCheckFailed);
      }
      bound = next_bound;
    }
  }

  // From local time back to UTC: with UTC 10:00 and local 12:00, an end at 15:00 becomes 13:00.
  // This must follow the merging, which reads in local time.
  const double shift = when.time - *local;
  if (IsBounded(value.valid_from)) value.valid_from += shift;
  if (IsBounded(value.valid_to)) value.valid_to += shift;
  value.value *= range.length();
  // The value holds for the whole range, so the limit is its far end in the direction of travel
  // and the steppers do not cut the piece.
  return {value, when.mode == TimeMode::kArrival ? range.from : range.to};
}

// One parts buffer per level, so a recursive descent does not overwrite the parts that the level
// above is still looping over.
CEdgeTimeEvaluator::CEdgeTimeEvaluator(CStreetsNetDataSourceI& network, uint32_t top_level)
    : second_(DaysPerSecond()), parts_(top_level + 1) {
  for (uint32_t number = 0; number <= top_level; ++number) {
    CNetworkLevelI* level = network.BorrowLevel(number);
    ThrowIMExceptionIfFalse(level != nullptr);
    levels_.push_back(
        {level, level->GetTimeZoneConverter(), RequireWeightIndex(*level, u"Length")});
  }
}

uint32_t CEdgeTimeEvaluator::GetZone(uint32_t level, DirectedEdge edge) const {
  const LevelLength& source = levels_.at(level);
  return source.zones ? source.zones->GetZoneIndex(edge, ElementKind::kEdge) : kNoTimeZone;
}

double CEdgeTimeEvaluator::GetLength(uint32_t level, DirectedEdge edge) const {
  const LevelLength& source = levels_.at(level);
  return source.level->GetWeightValue(edge, ElementKind::kEdge, source.length).value_or(0);
}

TimedValue CEdgeTimeEvaluator::TravelOneLevel(LevelEdge edge, CEdgeTimeBasicEvaluatorI& basic,
                                              TimeQuery when, Stretch positions) const {
  const FractionRange range = {positions.from / kEdgeEnd, positions.to / kEdgeEnd};
  const std::optional<double> days =
      IsForward(when.mode) ? Travel(CForwardStepper(range), edge, basic, when, second_)
                           : Travel(CBackwardStepper(range), edge, basic, when, second_);
  if (!days) return {.no_value = true};
  return {.value = *days};
}

TimedValue CEdgeTimeEvaluator::GetEdgeTime(LevelEdge edge, CEdgeTimeBasicEvaluatorI& basic,
                                           double length, TimeQuery when, Stretch positions) {
  if (edge.level >= levels_.size()) ThrowIMException(ErrorCode::kBadValue);
  if (edge.level == 0 || !levels_[edge.level].level->HasLevelMaps()) {
    return TravelOneLevel(edge, basic, when, positions);
  }
  // A whole edge whose travel ends before its value changes needs no parts.
  if (positions == Stretch{}) {
    const EdgeTimePiece piece = basic.Evaluate(edge.level, edge.edge, {}, when);
    // No value counts as unbounded, so it is accepted at once just when it also holds without
    // bound; otherwise the parts decide.
    const double days = piece.value.no_value ? kUnboundedTime : piece.value.value * second_;
    if (days <= WindowOf(piece.value, when.mode, when.time)) {
      return {.no_value = piece.value.no_value, .value = days};
    }
  }
  return Descend(edge, basic, length, when, positions);
}

// Each part is priced as an edge of its own, whose length is that of its share of the upper edge.
TimedValue CEdgeTimeEvaluator::Descend(LevelEdge edge, CEdgeTimeBasicEvaluatorI& basic,
                                       double length, TimeQuery when, Stretch positions) {
  const LevelLength& lower = levels_[edge.level - 1];
  CEdgesCollection& parts = parts_[edge.level];
  levels_[edge.level].level->MapEdgePartInto(edge.edge, positions, parts);

  const bool forward = when.mode != TimeMode::kArrival;
  TimedValue sum;
  try {
    for (size_t i = 0; i < parts.size(); ++i) {
      // For an arrival the last part comes first, since the clock runs backward from the end.
      const EdgePart& part = parts[forward ? i : parts.size() - 1 - i];
      // `positions` is the part's share of the upper edge, `range` the stretch of the lower one. A
      // quarter of an upper edge of length 1000 gives 250.
      const double part_length = (part.positions.to - part.positions.from) * length / kEdgeEnd;
      lower.level->SetEdgeWeight(part.edge, lower.length, static_cast<float>(part_length));
      const TimedValue time =
          GetEdgeTime({edge.level - 1, part.edge}, basic, part_length, when, part.range);
      if (time.no_value) {
        sum = {.no_value = true};
        break;
      }
      // The next part is read at the moment this one ends.
      when.time = forward ? when.time + time.value : when.time - time.value;
      sum.value += time.value;
    }
  } catch (...) {
    // Edits left behind would give later reads of the lower level the length of a share, so they
    // are cleared on this way out as well as on the normal one.
    lower.level->ClearEdgeWeightEdits(lower.length);
    throw;
  }
  lower.level->ClearEdgeWeightEdits(lower.length);
  return sum;
}

}  // namespace jvx
