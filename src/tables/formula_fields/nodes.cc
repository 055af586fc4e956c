/*
 * Implements the nodes for constants, arithmetic, source fields and nested formulas, and the part
 * that condition nodes share. The leaves ignore the stack and lend a value, which the caller
 * pushes; an arithmetic node pops two values and lends its result. Lent values stay in the node,
 * the record or the inner formula, so they must be used before the next record is evaluated. Nodes
 * that read fields need BindFields before Evaluate.
 */
#include "tables/formula_fields/nodes.h"

#include <functional>
#include <utility>

#include "formula/arithmetic/expression_calculator.h"
#include "tables/formula_fields/value_to_double.h"
#include "values/holders.h"

namespace jvx::QFormulaParser {
namespace {

class CConstEvaluator : public CFormulaEvaluatorI {
 public:
  explicit CConstEvaluator(double value) : value_(value) {}

  const CRDataType* Evaluate(IM::CSTRecordI&, EvalStack&) override { return &value_; }

 private:
  CFLOAT64TypeImpl value_;
};

// Stands in for std::divides, with which 1 / 0 would give an infinity that spreads through the
// rest of the formula.
struct Divides {
  double operator()(double left, double right) const { return SaturatingDivide(left, right); }
};

// Each node has a result holder of its own. In (A + B) * (C + D) the first sum is still on the
// stack while the second is computed, so a shared holder would spoil it.
template <typename Operation>
class CSimpleMathEvaluator : public CFormulaEvaluatorI {
 public:
  const CRDataType* Evaluate(IM::CSTRecordI&, EvalStack& stack) override {
    // A formula such as "A +" gets here with one value, and back() on an empty stack would be
    // undefined.
    if (stack.size() < 2) return nullptr;
    // The right operand was pushed last, so it comes off first: 8 - 3 leaves 3 on top.
    const std::optional<double> right = Pop(stack);
    const std::optional<double> left = Pop(stack);
    if (!left || !right) return nullptr;
    result_.SetValue(Operation()(*left, *right));
    return &result_;
  }

 private:
  static std::optional<double> Pop(EvalStack& stack) {
    const CRDataType& top = *stack.back();
    stack.pop_back();
    return ValueToDouble(top);
  }

  CFLOAT64TypeImpl result_;
};

class CMainTableEvaluator : public OwnFieldEvaluator {
 public:
  // The type is taken here because the node keeps no reference to the field.
  explicit CMainTableEvaluator(const CAttFieldI& field)
      : OwnFieldEvaluator(field), type_(field.GetFieldType()) {}

  const CRDataType* Evaluate(IM::CSTRecordI& record, EvalStack&) override {
    return record.BorrowValue(position());
  }
  Counted<CDFieldType> GetFieldType() const override { return type_; }
  std::optional<uint32_t> GetOwnFieldId() const override { return id(); }

 private:
  Counted<CDFieldType> type_;
};

// Passes everything on to the inner formula, so its source fields count among those of the outer
// one. The lent value belongs to the inner formula, whose next run may overwrite it; that is why
// no other node may use the same formula.
class CNetAttrEvaluator : public CFormulaEvaluatorI {
 public:
  CNetAttrEvaluator(Counted<CFormulaFieldI> formula, Counted<CDFieldType> type)
      : formula_(std::move(formula)), type_(std::move(type)) {}

  void CollectFields(CBindFieldsImpl& fields) override { formula_->CollectFields(fields); }
  void BindFields(const CID2PosI& positions) override { formula_->BindFields(positions); }
  void ClearCache() override { formula_->ClearCache(); }
  const CRDataType* Evaluate(IM::CSTRecordI& record, EvalStack&) override {
    return formula_->BorrowValue(record);
  }
  Counted<CDFieldType> GetFieldType() const override { return type_; }

 private:
  Counted<CFormulaFieldI> formula_;
  Counted<CDFieldType> type_;
};

}  // namespace

Evaluator MakeConstEvaluator(double value) { return MakeCounted<CConstEvaluator>(value); }

Evaluator MakeSimpleMathEvaluator(std::u16string_view text) {
  if (text == u"+") return MakeCounted<CSimpleMathEvaluator<std::plus<>>>();
  if (text == u"-") return MakeCounted<CSimpleMathEvaluator<std::minus<>>>();
  if (text == u"*") return MakeCounted<CSimpleMathEvaluator<std::multiplies<>>>();
  if (text == u"/") return MakeCounted<CSimpleMathEvaluator<Divides>>();
  // This also turns away the "(" entry that an unbalanced formula leaves.
  return nullptr;
}

Evaluator MakeMainTableEvaluator(const CAttFieldI& field) {
  return MakeCounted<CMainTableEvaluator>(field);
}

Evaluator MakeNetAttrEvaluator(Counted<CFormulaFieldI> formula, Counted<CDFieldType> type) {
  return MakeCounted<CNetAttrEvaluator>(std::move(formula), std::move(type));
}

ConditionEvaluator::ConditionEvaluator(std::vector<SConditionOperand> operands)
    : operands_(std::move(operands)) {}

// The operands' fields must be reported, or a result cache could take a formula to depend on one
// field while its condition reads another.
void ConditionEvaluator::CollectFields(CBindFieldsImpl& fields) {
  for (const SConditionOperand& operand : operands_) operand.node->CollectFields(fields);
}

void ConditionEvaluator::BindFields(const CID2PosI& positions) {
  for (const SConditionOperand& operand : operands_) operand.node->BindFields(positions);
}

void ConditionEvaluator::ClearCache() {
  for (const SConditionOperand& operand : operands_) operand.node->ClearCache();
}

}  // namespace jvx::QFormulaParser
