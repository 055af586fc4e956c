/*
 * Computes the value of a stretch of an edge by cutting it at the borders of the adjustment
 * segments and adding up the pieces. WalkAdjustments chooses the pieces and their order;
 * AdjustedSum values each one and moves the clock, so that the next base value is read at the time
 * the walk has reached. The base evaluators supply unadjusted values, and
 * CEdgeTimeAdjustedEvaluator applies the walk to travel times.
 */
#include "network/services/adjusted_values.h"

#include <algorithm>
#include <cmath>

#include "base/exception.h"
#include "network/adjustments/container.h"

namespace jvx {
namespace {

bool IsUnbounded(const TimedValue& value) {
  return value.valid_from == -kUnboundedTime && value.valid_to == kUnboundedTime;
}

// Keeps the sum of the pieces and the clock of a walk.
class AdjustedSum {
 public:
  AdjustedSum(CValueEvaluatorLowLevelI& base, TimeQuery when, const AdjustedWalk& walk,
              FractionRange range)
      : base_(base), walk_(walk), mode_(when.mode), query_(when) {
    result_.first_position = mode_ == TimeMode::kDeparture ? range.to : range.from;
  }

  void Add(const AdjustmentSegment& segment, FractionRange piece) {
    TimedValue step;
    double value = 0;
    // An offset counts in full however short the piece is, and it overrides the other codes
    // without reading the base value.
    if (segment.Has(AdjustmentCode::kAdd)) {
      value = segment.offset;
    } else {
      if (segment.Has(AdjustmentCode::kReplace)) {
        // A replacement is meant for the whole edge: 40 on a piece of length 0.25 gives 10.
        value = segment.replacement * piece.length();
      } else {
        step = base_.Evaluate(piece, query_);
        if (step.no_value) result_.value.no_value = true;
        // Adjustments work in their own unit. With a unit factor of 60, a base value of 2 becomes
        // 120, a scale of 1.5 makes it 180, and the sum below receives 180 / 60 = 3. The factor
        // must therefore not be 0.
        value = step.value * walk_.unit_factor;
      }
      if (segment.Has(AdjustmentCode::kScale)) value *= segment.factor;
    }
    // The first interval with a bound stays: once one is set, later pieces do not narrow it.
    if (IsUnbounded(result_.value)) {
      result_.value.valid_from = step.valid_from;
      result_.value.valid_to = step.valid_to;
    }
    result_.value.value += value / walk_.unit_factor;
    if (walk_.time_factor != 0) {
      const double spent = value * walk_.time_factor / walk_.unit_factor;
      if (mode_ == TimeMode::kArrival) query_.time -= spent;
      if (mode_ == TimeMode::kDeparture) query_.time += spent;
    }
    if (!first_found_ && (value != 0 || std::isnan(value))) {
      first_found_ = true;
      result_.first_position = mode_ == TimeMode::kDeparture ? piece.to : piece.from;
    }
  }

  const AdjustedValue& result() const { return result_; }

 private:
  CValueEvaluatorLowLevelI& base_;
  // A reference, so the walk must outlive the sum. It does in WalkAdjustments, where the sum is a
  // local.
  const AdjustedWalk& walk_;
  TimeMode mode_;
  TimeQuery query_;
  AdjustedValue result_;
  bool first_found_ = false;
};

}  // namespace

TimedValue ReadLevelValue(CNetworkLevelI& level, DirectedEdge edge, uint32_t weight,
                          TimeQuery when) {
  if (when.mode != TimeMode::kNoTime) {
    return level.EvaluateWeightAt(edge, ElementKind::kEdge, weight, when.time);
  }
  const std::optional<double> value = level.GetWeightValue(edge, ElementKind::kEdge, weight);
  // A missing value is flagged and counts as 0, so sums built on it stay finite.
  return {.no_value = !value, .value = value.value_or(0), .sources = kStaticSource};
}

TimedValue CValueEvaluatorConst::Evaluate(FractionRange range, TimeQuery) {
  TimedValue share = whole_;
  share.value *= range.length();
  return share;
}

TimedValue CValueEvaluatorLowLevel::Evaluate(FractionRange range, TimeQuery when) {
  // The weight is read for the whole edge and then cut down: 10 on a stretch of length 0.25 gives
  // 2.5, with the validity interval unchanged.
  TimedValue share = ReadLevelValue(level_, edge_, weight_, when);
  share.value *= range.length();
  return share;
}

AdjustedValue WalkAdjustments(const CEdgeAdjustments& adjustments, FractionRange range,
                              CValueEvaluatorLowLevelI& base, TimeQuery when,
                              const AdjustedWalk& walk) {
  AdjustedSum sum(base, when, walk, range);
  const auto segments = adjustments.segments();
  // With a known arrival time, the time at a piece depends on the pieces after it, so the walk
  // starts at the end. Without a running clock the order does not affect the times, and the
  // forward loop serves.
  if (walk.time_factor != 0 && when.mode == TimeMode::kArrival) {
    double cursor = range.to;
    for (auto segment = segments.rbegin(); segment != segments.rend(); ++segment) {
      if (segment->range.from > cursor) continue;
      if (segment->range.to < range.from) break;
      const FractionRange piece = {std::max(segment->range.from, range.from),
                                   std::min(segment->range.to, cursor)};
      cursor = piece.from;
      sum.Add(*segment, piece);
    }
  } else {
    // Segments must be in ascending order, since the loop ends at the first one beyond the range.
    // For 0.25 to 0.75 and segments 0 to 0.5 and 0.5 to 1, the pieces are 0.25 to 0.5 and 0.5 to
    // 0.75. The cursor keeps overlapping segments from covering a stretch twice; a gap between
    // segments adds nothing.
    double cursor = range.from;
    for (const AdjustmentSegment& segment : segments) {
      if (segment.range.to < cursor) continue;
      if (segment.range.from > range.to) break;
      const FractionRange piece = {std::max(segment.range.from, cursor),
                                   std::min(segment.range.to, range.to)};
      cursor = piece.to;
      sum.Add(segment, piece);
    }
  }
  return sum.result();
}

const CEdgeAdjustments* FindEdgeAdjustments(const AdjustmentReference& reference, uint32_t level,
                                            DirectedEdge edge) {
  if (!reference.container) return nullptr;
  const CSourceAdjustmentsT<CEdgeAdjustments>* source =
      reference.container->FindSource(EdgeSourceIdOf(level));
  ThrowIMExceptionIfFalse(source != nullptr);
  return source->FindAdjustmentEntry(reference.attribute, edge);
}

EdgeTimePiece CEdgeTimeAdjustedEvaluator::Evaluate(uint32_t level, DirectedEdge edge,
                                                   FractionRange range, TimeQuery when) {
  const CEdgeAdjustments* adjustments = FindEdgeAdjustments(reference_, level, edge);
  if (!adjustments) return basic_.Evaluate(level, edge, range, when);
  // The walk asks the basic evaluator piece by piece, each time with the advanced clock, and
  // returns the sum in that evaluator's own unit.
  CEdgeTimeBasicEvaluatorWrap base(basic_, {level, edge});
  const AdjustedValue adjusted =
      WalkAdjustments(*adjustments, range, base, when, {reference_.unit_factor, days_per_second_});
  return {adjusted.value, adjusted.first_position};
}

}  // namespace jvx
