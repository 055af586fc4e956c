#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "network/weights/managers/editable.h"

namespace jvx {

class CMathWeightEvaluator;

// Puts formula weights in front of the table fields of an XML-described level. Every added weight
// becomes a field; when its text is also arithmetic over known weights, the formula hides the
// field.
class CMathWeightsManager : public CEditWeightsI {
 public:
  explicit CMathWeightsManager(Counted<CEditWeightsI> fields) : fields_(std::move(fields)) {}

  uint32_t GetCount() const override { return FormulaCount() + fields_->GetCount(); }
  const WeightDescription& Describe(uint32_t index) const override {
    return fields_->Describe(FieldOf(index));
  }
  Counted<CWeightsEvalI> CreateEvaluator(uint32_t index) override;
  bool PrepareEdge(uint32_t edge) override { return fields_->PrepareEdge(edge); }
  void Flush() override;
  std::optional<DerivedEvaluators> Edit(const CNetWeightsCollectionIm& known,
                                        const DescribedWeight& weight) override;

 private:
  struct CMathWeightsInfo {
    uint32_t field;  // of the same name
    Counted<CMathWeightEvaluator> evaluator;
  };

  uint32_t FormulaCount() const { return static_cast<uint32_t>(formulas_.size()); }
  uint32_t FieldOf(uint32_t index) const {
    return index < FormulaCount() ? formulas_[index].field : index - FormulaCount();
  }
  // Does nothing when the text is not arithmetic over the known weights.
  DerivedEvaluators AddFormula(const CNetWeightsCollectionIm& known, std::u16string_view text,
                               uint32_t field);

  Counted<CEditWeightsI> fields_;
  std::vector<CMathWeightsInfo> formulas_;
};

}  // namespace jvx
