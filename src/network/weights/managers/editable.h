#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/counted.h"
#include "network/time/evaluator.h"
#include "network/weights/manager.h"
#include "tables/table.h"

namespace jvx {

class CNetWeightsCollectionIm;

// A weight that is computed from the level table, or from other weights.
struct DescribedWeight {
  std::u16string_view name;
  FormulaMode mode = FormulaMode::kFloat;
  std::u16string_view formula;
  WeightUsage usage = WeightUsage::kUnspecified;
};

// What a formula has beside its own evaluator, because one of its operands has it too.
struct DerivedEvaluators {
  Counted<CTDWeightsEvalI> timed;
  Counted<CWeightsEvalI> counterpart;
};

// A source to which weights can be added.
class CEditWeightsI : public CWeightsManagerI {
 public:
  // Empty when the weight is refused. A formula may name the weights that are `known`.
  virtual std::optional<DerivedEvaluators> Edit(const CNetWeightsCollectionIm& known,
                                                const DescribedWeight& weight) = 0;
};

}  // namespace jvx
