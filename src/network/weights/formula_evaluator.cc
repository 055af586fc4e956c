/*
 * Computes a weight from other weights of the same edge: a read puts the operands' values into the
 * calculator's variables, by position, and evaluates the formula. The timed read also narrows the
 * validity to the span that its operands share. All reads use the one calculator, so each
 * overwrites the variables of the read before it.
 */
#include "network/weights/formula_evaluator.h"

#include <algorithm>

namespace jvx {
namespace {

// An empty intersection is [0, 0].
void IntersectValidity(TimedValue& result, const TimedValue& operand) {
  result.valid_from = std::max(result.valid_from, operand.valid_from);
  result.valid_to = std::min(result.valid_to, operand.valid_to);
  // Spans of 100 to 500 and 300 to 800 leave 300 to 500. Spans of 100 to 200 and 300 to 400 would
  // leave 300 to 200, which becomes 0 to 0.
  if (result.valid_from >= result.valid_to) result.valid_from = result.valid_to = 0;
}

TimedValue EvaluateOperand(const CMathWeightEvaluator::Operand& operand, DirectedEdge edge,
                           TDQueryTime when) {
  // A timed operand sees the direction of travel, while a static one gets the plain edge.
  if (operand.timed) return operand.timed->Evaluate(edge, when);
  const std::optional<double> value = operand.value->GetWeight(EdgeOf(edge));
  return {.no_value = !value, .value = value.value_or(0), .sources = kStaticSource};
}

}  // namespace

std::optional<double> CMathWeightEvaluator::GetWeight(EdgeId edge) {
  for (size_t i = 0; i < operands_.size(); ++i) {
    const std::optional<double> value = operands_[i].value->GetWeight(edge);
    // One operand without a value leaves the whole formula without one, and the calculator is not
    // run.
    if (!value) return std::nullopt;
    calculator_->SetVariable(i, *value);
  }
  return static_cast<float>(calculator_->Evaluate());
}

double CMathWeightEvaluator::GetWeightSimple(EdgeId edge) {
  for (size_t i = 0; i < operands_.size(); ++i) {
    calculator_->SetVariable(i, operands_[i].value->GetWeightSimple(edge));
  }
  return calculator_->Evaluate();
}

TimedValue CMathWeightEvaluator::Evaluate(DirectedEdge edge, TDQueryTime when) {
  TimedValue result;
  for (size_t i = 0; i < operands_.size(); ++i) {
    TimedValue operand = EvaluateOperand(operands_[i], edge, when);
    result.sources |= operand.sources;
    if (operand.no_value) {
      // The answer is the missing operand's own, validity included, but it names the sources of
      // all operands read so far.
      operand.sources = result.sources;
      return operand;
    }
    IntersectValidity(result, operand);
    calculator_->SetVariable(i, operand.value);
  }
  result.value = calculator_->Evaluate();
  return result;
}

uint32_t CMathWeightEvaluator::GetEdgeFlags(DirectedEdge edge) {
  uint32_t sources = 0;
  for (const Operand& operand : operands_) {
    sources |= operand.timed ? operand.timed->GetEdgeFlags(edge) : kStaticSource;
  }
  return sources;
}

void CMathWeightEvaluator::ResetCaches() {
  for (const Operand& operand : operands_) {
    if (operand.timed) operand.timed->ResetCaches();
  }
}

uint32_t CMathWeightEvaluator::GetTimeStep() {
  // Stays kNoTimeStep when no operand is timed.
  uint32_t step = kNoTimeStep;
  for (const Operand& operand : operands_) {
    if (operand.timed) step = CombineTimeSteps(step, operand.timed->GetTimeStep());
  }
  return step;
}

bool CMathWeightEvaluator::HasData() {
  return std::ranges::any_of(
      operands_, [](const Operand& operand) { return operand.timed && operand.timed->HasData(); });
}

}  // namespace jvx
