#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "network/elements.h"
#include "network/weight_description.h"

namespace jvx {

// Describes one weight of a level. A weight may serve edges, turns or both, but never junctions.
class CNetWeightInfoI {
 public:
  virtual ~CNetWeightInfoI() = default;

  virtual std::u16string_view GetName() const = 0;
  // These four are explained in WeightDescription.
  virtual WeightUsage GetUsageType() const = 0;
  virtual bool GetFlag() const = 0;
  virtual float GetResolution() const = 0;
  virtual std::optional<double> GetExtraValue() const = 0;

  virtual bool HasEvaluator(ElementKind kind) const = 0;
  virtual bool HasTimeDependentEvaluator(ElementKind kind) const = 0;
  // In seconds; kNoTimeStep without a time-dependent evaluator.
  virtual uint32_t GetTimeStep(ElementKind kind) const = 0;
  virtual bool IsEditable(ElementKind kind) const = 0;
};

}  // namespace jvx
