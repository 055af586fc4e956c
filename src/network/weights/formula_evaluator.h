#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "base/counted.h"
#include "formula/arithmetic/expression_calculator.h"
#include "network/time/evaluator.h"
#include "network/weights/evaluator.h"

namespace jvx {

// An arithmetic formula over other weights of an edge. It remembers no value, because its operands
// change with edits and with speeds.
class CMathWeightEvaluator : public CWeightsEvalI, public CTDWeightsEvalI {
 public:
  struct Operand {
    Counted<CWeightsEvalI> value;
    Counted<CTDWeightsEvalI> timed;  // may be empty
  };

  // One operand for each of the calculator's variables, in their order.
  CMathWeightEvaluator(Counted<CExpressionCalculator> calculator, std::vector<Operand> operands)
      : calculator_(std::move(calculator)), operands_(std::move(operands)) {}

  // Only this one rounds to single precision.
  std::optional<double> GetWeight(EdgeId edge) override;
  double GetWeightSimple(EdgeId edge) override;

  TimedValue Evaluate(DirectedEdge edge, TDQueryTime when) override;
  uint32_t GetEdgeFlags(DirectedEdge edge) override;
  void ResetCaches() override;
  uint32_t GetTimeStep() override;
  bool HasData() override;

 private:
  Counted<CExpressionCalculator> calculator_;
  std::vector<Operand> operands_;
};

}  // namespace jvx
