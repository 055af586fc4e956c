/*
 * Adds weights in two steps: each is first bound as a table field, and a float one is then tried
 * as arithmetic over the known weights. A formula that parses gets an evaluator in formulas_,
 * whose indexes come before those of the fields, so a search by name meets the formula first.
 */
#include "network/weights/managers/formula.h"

#include "formula/arithmetic/expression_calculator.h"
#include "network/weights/collection.h"
#include "network/weights/formula_evaluator.h"

namespace jvx {
namespace {

// The id of a name is the index of its weight, which must serve edges.
class CWeightNamesContext : public CNamesContextI {
 public:
  explicit CWeightNamesContext(const CNetWeightsCollectionIm& weights) : weights_(weights) {}

  std::optional<uint32_t> ResolveName(std::u16string_view name) override {
    const std::optional<uint32_t> index = weights_.FindByName(name);
    // A weight without an edge evaluator counts as unknown, so AddFormula can rely on each operand
    // having one.
    return index && weights_.GetAt(*index)->edge ? index : std::nullopt;
  }
  std::optional<uint64_t> GetVariableDefault(uint32_t id) const override {
    return id < weights_.GetCount() ? std::optional<uint64_t>(0) : std::nullopt;
  }

 private:
  const CNetWeightsCollectionIm& weights_;
};

}  // namespace

Counted<CWeightsEvalI> CMathWeightsManager::CreateEvaluator(uint32_t index) {
  // With two formulas, indexes 0 and 1 are formulas and index 5 is field 3.
  if (index < FormulaCount()) return formulas_[index].evaluator;
  return fields_->CreateEvaluator(FieldOf(index));
}

void CMathWeightsManager::Flush() {
  fields_->Flush();
  for (const CMathWeightsInfo& formula : formulas_) formula.evaluator->ResetCaches();
}

std::optional<DerivedEvaluators> CMathWeightsManager::Edit(const CNetWeightsCollectionIm& known,
                                                           const DescribedWeight& weight) {
  // The field comes first: if it is refused, the weight is refused, even when its text is plain
  // arithmetic.
  if (!fields_->Edit(known, weight)) return std::nullopt;
  if (weight.mode != FormulaMode::kFloat) return DerivedEvaluators();
  // The field is searched by name, since an edit of an existing field need not leave it last.
  const std::optional<uint32_t> field = fields_->FindByName(weight.name);
  if (!field) return std::nullopt;
  return AddFormula(known, weight.formula, *field);
}

DerivedEvaluators CMathWeightsManager::AddFormula(const CNetWeightsCollectionIm& known,
                                                  std::u16string_view text, uint32_t field) {
  CWeightNamesContext names(known);
  const Counted<CExpressionCalculator> calculator =
      CCalculatorFactory::CreateCalculator(names, text);
  // Text that is not arithmetic is no failure; the weight simply stays a table field.
  if (!calculator) return {};

  std::vector<CMathWeightEvaluator::Operand> along;
  std::vector<CMathWeightEvaluator::Operand> against;
  bool timed = false;
  bool directional = false;
  for (size_t variable = 0; variable < calculator->GetVariableCount(); ++variable) {
    const CNetWeightInfoIm& operand = *known.GetAt(calculator->GetVariableId(variable));
    along.push_back({operand.edge, operand.timed_edge});
    // An operand without a counterpart supplies its ordinary evaluator, so a formula over A and B,
    // where only B has a counterpart, still gets both operands.
    against.push_back({operand.counterpart ? operand.counterpart : operand.edge, nullptr});
    if (operand.timed_edge) timed = true;
    if (operand.counterpart) directional = true;
  }

  const auto evaluator = MakeCounted<CMathWeightEvaluator>(calculator, std::move(along));
  DerivedEvaluators derived;
  // One object serves as both the static and the timed evaluator.
  if (timed) derived.timed = evaluator;
  if (directional) {
    derived.counterpart = MakeCounted<CMathWeightEvaluator>(calculator, std::move(against));
  }
  // This moves each field's index up by one.
  formulas_.push_back({field, evaluator});
  return derived;
}

}  // namespace jvx
