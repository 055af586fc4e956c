#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/counted.h"
#include "network/weight_description.h"
#include "network/weights/evaluator.h"

namespace jvx {

// A source of static weights. An `index` must be below the count, and may come to mean another
// weight when one is added; an evaluator stays with its weight.
class CWeightsManagerI {
 public:
  virtual ~CWeightsManagerI() = default;

  virtual uint32_t GetCount() const = 0;
  // Valid until a weight is added.
  virtual const WeightDescription& Describe(uint32_t index) const = 0;
  // The evaluator keeps alive all that it reads from.
  virtual Counted<CWeightsEvalI> CreateEvaluator(uint32_t index) = 0;

  // Whether the edge has values at all. Stars leave out an edge that has none.
  virtual bool PrepareEdge(uint32_t /*edge*/) { return true; }
  // Drops cached state.
  virtual void Flush() {}

  // The first weight of that name, without regard to case.
  std::optional<uint32_t> FindByName(std::u16string_view name) const;
};

}  // namespace jvx
