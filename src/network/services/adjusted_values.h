// The value of an edge's weight with the adjustments that a search has made to stretches of it.

#pragma once

#include <cstdint>

#include "network/adjustments/adjustments.h"
#include "network/edge_cursor.h"
#include "network/level/level.h"
#include "network/services/edge_source.h"
#include "network/services/edge_time.h"
#include "network/time/timed_value.h"

namespace jvx {

// The value of a weight for a whole edge: the static one without a time, and else the one that
// holds at the time.
TimedValue ReadLevelValue(CNetworkLevelI& level, DirectedEdge edge, uint32_t weight,
                          TimeQuery when);

// The value of a stretch of one edge, before adjustments.
class CValueEvaluatorLowLevelI {
 public:
  virtual ~CValueEvaluatorLowLevelI() = default;

  virtual TimedValue Evaluate(FractionRange range, TimeQuery when) = 0;
};

// A share of the value of the whole edge.
class CValueEvaluatorConst : public CValueEvaluatorLowLevelI {
 public:
  explicit CValueEvaluatorConst(TimedValue whole) : whole_(whole) {}
  TimedValue Evaluate(FractionRange range, TimeQuery when) override;

 private:
  TimedValue whole_;
};

// A share of the level's value at the time asked for.
class CValueEvaluatorLowLevel : public CValueEvaluatorLowLevelI {
 public:
  CValueEvaluatorLowLevel(CNetworkLevelI& level, DirectedEdge edge, uint32_t weight)
      : level_(level), edge_(edge), weight_(weight) {}
  TimedValue Evaluate(FractionRange range, TimeQuery when) override;

 private:
  CNetworkLevelI& level_;
  DirectedEdge edge_;
  uint32_t weight_;
};

// The travel time of a stretch at the time asked for.
class CEdgeTimeBasicEvaluatorWrap : public CValueEvaluatorLowLevelI {
 public:
  CEdgeTimeBasicEvaluatorWrap(CEdgeTimeBasicEvaluatorI& basic, LevelEdge edge)
      : basic_(basic), edge_(edge) {}
  TimedValue Evaluate(FractionRange range, TimeQuery when) override {
    return basic_.Evaluate(edge_.level, edge_.edge, range, when).value;
  }

 private:
  CEdgeTimeBasicEvaluatorI& basic_;
  LevelEdge edge_;
};

struct AdjustedWalk {
  double unit_factor = 1;  // a value of `base` times this is in the unit of the adjustments
  // Days for one unit of the adjusted value, when the clock runs with the walk; else 0.
  double time_factor = 0;
};

struct AdjustedValue {
  TimedValue value;           // in the unit of `base`; its interval is that of the first base value
  double first_position = 0;  // where the first piece that counts begins, in the direction asked
};

// Adds up the adjusted pieces of `range`, from its start, or from its end when the clock runs back
// with the walk. A base value without a value makes the sum have none. Throws what `base` throws.
AdjustedValue WalkAdjustments(const CEdgeAdjustments& adjustments, FractionRange range,
                              CValueEvaluatorLowLevelI& base, TimeQuery when,
                              const AdjustedWalk& walk);

// Null when the edge has no adjustments of that attribute. Throws kCheckFailed when the container
// lacks the level.
const CEdgeAdjustments* FindEdgeAdjustments(const AdjustmentReference& reference, uint32_t level,
                                            DirectedEdge edge);

// A travel time with the adjustments of the edges that it walks.
class CEdgeTimeAdjustedEvaluator : public CEdgeTimeBasicEvaluatorI {
 public:
  CEdgeTimeAdjustedEvaluator(CEdgeTimeBasicEvaluatorI& basic, const AdjustmentReference& reference,
                             double days_per_second)
      : basic_(basic), reference_(reference), days_per_second_(days_per_second) {}

  EdgeTimePiece Evaluate(uint32_t level, DirectedEdge edge, FractionRange range,
                         TimeQuery when) override;
  void SetZone(uint32_t zone) override { basic_.SetZone(zone); }

 private:
  CEdgeTimeBasicEvaluatorI& basic_;
  const AdjustmentReference& reference_;
  double days_per_second_;
};

}  // namespace jvx
