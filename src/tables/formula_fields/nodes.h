// The nodes that formulas are made of.

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tables/formula_fields/evaluator.h"
#include "tables/formula_fields/postfix.h"
#include "tables/table.h"
#include "values/geometry/distance_calculator.h"

namespace jvx::QFormulaParser {

Evaluator MakeConstEvaluator(double value);
// Empty unless `text` is + - * or /. Division by zero saturates.
Evaluator MakeSimpleMathEvaluator(std::u16string_view text);
// A field of the source record.
Evaluator MakeMainTableEvaluator(const CAttFieldI& field);
// The value of another formula, which the node must have to itself.
Evaluator MakeNetAttrEvaluator(Counted<CFormulaFieldI> formula, Counted<CDFieldType> type);

// All functions look at a shape's first part only. Azimuths are degrees clockwise from the y axis.
// Empty for a coordinate of a field without shapes, and for a length without a calculator.
Evaluator MakeShapeEvaluator(ShapeFunction function, const CAttFieldI& field,
                             const Counted<CDistanceCalculatorI>& calculator);

// A word of a condition that stands for a value of the source record.
struct SConditionOperand {
  std::u16string word;
  Evaluator node;
};

// What follows WHERE.
struct WhereClause {
  struct Word {
    std::u16string text;            // with double quotes in place of apostrophes
    std::optional<size_t> operand;  // the one that it names
  };

  std::vector<Word> words;
  std::vector<SConditionOperand> operands;  // each once
};

// 1 when the condition's answer is `polarity`, else 0. Empty when the condition cannot be used.
Evaluator MakeBoolEvaluator(WhereClause condition, bool polarity);

// Field number `field` of the first record of `table` that meets the condition, in which the
// table's fields are qualified with `table_name`. No value when there is no such record, or the
// condition cannot be used with the values of its operands.
Evaluator MakeSecTableEvaluator(Counted<CCommonDatabaseI> table, std::u16string_view table_name,
                                uint32_t field, WhereClause condition);

// Base of the nodes that read one field of the source record.
class OwnFieldEvaluator : public CFormulaEvaluatorI {
 public:
  void CollectFields(CBindFieldsImpl& fields) final { fields.AddField(id_); }
  void BindFields(const CID2PosI& positions) final {
    position_ = positions.Find(id_).value_or(kUnboundPosition);
  }

 protected:
  explicit OwnFieldEvaluator(const CAttFieldI& field) : id_(field.GetId()) {}

  uint32_t id() const { return id_; }
  uint32_t position() const { return position_; }

 private:
  uint32_t id_;
  uint32_t position_ = kUnboundPosition;
};

// Base of the nodes that read the source record through the operands of a condition.
class ConditionEvaluator : public CFormulaEvaluatorI {
 public:
  void CollectFields(CBindFieldsImpl& fields) final;
  void BindFields(const CID2PosI& positions) final;
  void ClearCache() override;

 protected:
  explicit ConditionEvaluator(std::vector<SConditionOperand> operands);

  const std::vector<SConditionOperand>& operands() const { return operands_; }

 private:
  std::vector<SConditionOperand> operands_;
};

}  // namespace jvx::QFormulaParser
