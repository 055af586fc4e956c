// Weights that change with time. The engine only asks; the evaluators are handed in from above.

#pragma once

#include <cstdint>
#include <numeric>
#include <string_view>

#include "base/counted.h"
#include "network/elements.h"
#include "network/time/timed_value.h"

namespace jvx {

class CTimeZoneConverterI;
class CWeightsManagerI;

// The time step of values that never change.
constexpr uint32_t kNoTimeStep = 0xFFFFFFFF;

// The step of a value that is made of two others.
constexpr uint32_t CombineTimeSteps(uint32_t a, uint32_t b) {
  return a == kNoTimeStep ? b : b == kNoTimeStep ? a : std::gcd(a, b);
}

// One weight of one level over time. An `element` is a directed edge or a turn. What cannot be read
// is thrown.
class CTDWeightsEvalI {
 public:
  virtual ~CTDWeightsEvalI() = default;

  // Where there is no value, the level falls back on the static weight and keeps the interval.
  virtual TimedValue Evaluate(uint32_t element, TDQueryTime when) = 0;
  // The sources that the element's values may come from: kStaticSource and so on.
  virtual uint32_t GetEdgeFlags(uint32_t element) = 0;
  virtual void ResetCaches() = 0;
  // The seconds after which values may change, or kNoTimeStep.
  virtual uint32_t GetTimeStep() = 0;
  // Whether the values are traffic data, from a real-time file or a live feed.
  virtual bool HasData() = 0;
};

class CTDEvaluatorFactoryI {
 public:
  virtual ~CTDEvaluatorFactoryI() = default;

  virtual bool HasAttribute(std::u16string_view name, ElementKind kind) = 0;
  // Empty when there are no such data for the level. `weights` are the level's static weights of
  // that kind of element; `zones` is empty for a level without time zones. The level owns the
  // evaluator, which therefore must not count the level or its network.
  virtual Counted<CTDWeightsEvalI> CreateEvaluator(uint32_t level, std::u16string_view name,
                                                   CWeightsManagerI& weights,
                                                   const Counted<CTimeZoneConverterI>& zones,
                                                   ElementKind kind) = 0;
};

}  // namespace jvx
