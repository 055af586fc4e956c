/*
 * Computes 1 or 0 from a condition whose operands are formula nodes. MakeBoolEvaluator presents
 * the operands as the fields of a record, operand i having both id i and position i, so that the
 * ordinary query parser and operator tree can work on them. For each source record the tree then
 * tests a wrapper that computes operands when asked.
 */
#include <span>
#include <utility>

#include "query/condition/tree_builder.h"
#include "tables/formula_fields/nodes.h"
#include "values/convert/copy.h"
#include "values/holders.h"

namespace jvx::QFormulaParser {
namespace {

// The record that a condition tests: its value i is operand i, computed for a source record.
class CEvalRecordWrapper final : public IM::CSTRecordI {
 public:
  // Borrows both arguments, so it must not outlive the evaluation that makes it.
  CEvalRecordWrapper(std::span<const SConditionOperand> operands, IM::CSTRecordI& source)
      : operands_(operands), source_(source) {}

  uint32_t FieldCount() const override { return static_cast<uint32_t>(operands_.size()); }
  Counted<CRDataType> GetValue(uint32_t index) override {
    // The node's value lasts only until the node is next used, so a caller that keeps it needs a
    // copy.
    const CRDataType* value = BorrowValue(index);
    return value ? QHelperVisitors::CCopyRDataType::Copy(*value) : nullptr;
  }
  const CRDataType* BorrowValue(uint32_t index) override {
    return index < operands_.size() ? operands_[index].node->EvaluateOperand(source_) : nullptr;
  }

 private:
  std::span<const SConditionOperand> operands_;
  IM::CSTRecordI& source_;
};

class CBoolEvaluator : public ConditionEvaluator {
 public:
  CBoolEvaluator(std::vector<SConditionOperand> operands, QueryOperator tree, bool polarity)
      : ConditionEvaluator(std::move(operands)), tree_(std::move(tree)), polarity_(polarity) {}

  const CRDataType* Evaluate(IM::CSTRecordI& record, EvalStack&) override {
    CEvalRecordWrapper values(operands(), record);
    // With polarity false, a condition that fails gives false == false, hence 1, and one that
    // holds gives 0.
    result_.SetValue(tree_->Test(values) == polarity_ ? 1 : 0);
    return &result_;
  }

 private:
  QueryOperator tree_;
  bool polarity_;
  CFLOAT64TypeImpl result_;
};

}  // namespace

Evaluator MakeBoolEvaluator(WhereClause condition, bool polarity) {
  QueryFieldList fields;
  CID2PosImpl positions;
  for (const auto& [word, node] : condition.operands) {
    const uint32_t id = fields.FieldCount();
    fields.Add(word, id, *node->GetFieldType());
    positions.Add(id);
  }

  std::u16string text;
  // The words are joined again with spaces, as in `Roads.Oneway = "FT" `, where an operand's word
  // now reads as a field name.
  for (const WhereClause::Word& word : condition.words) text.append(word.text) += u' ';
  const std::optional<CQueryInfoImpl> parsed = ParseQueryText(text, fields);
  QueryOperator tree = parsed ? BuildQueryOperTree(*parsed, fields) : nullptr;
  if (!tree || !tree->Bind(positions)) return nullptr;
  return MakeCounted<CBoolEvaluator>(std::move(condition.operands), std::move(tree), polarity);
}

}  // namespace jvx::QFormulaParser
