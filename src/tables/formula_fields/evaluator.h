#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/counted.h"
#include "tables/formula_fields/formula_field.h"

namespace jvx::QFormulaParser {

using EvalStack = std::vector<const CRDataType*>;

// One step of a formula in postfix order. A node belongs to one formula.
class CFormulaEvaluatorI {
 public:
  virtual ~CFormulaEvaluatorI() = default;

  // As for CFormulaFieldI.
  virtual void CollectFields(CBindFieldsImpl&) {}
  virtual void BindFields(const CID2PosI&) {}
  virtual void ClearCache() {}

  // The value to push, or a null pointer when there is none; an operator pops its operands. The
  // value is the record's or the node's own, and valid until either is next used.
  virtual const CRDataType* Evaluate(IM::CSTRecordI& record, EvalStack& stack) = 0;
  virtual Counted<CDFieldType> GetFieldType() const { return CFLOAT64FFact{}.CreateField(); }
  // The id of the field when the node pushes just the record's value of it.
  virtual std::optional<uint32_t> GetOwnFieldId() const { return std::nullopt; }

  // For a node that is no operator.
  const CRDataType* EvaluateOperand(IM::CSTRecordI& record) {
    EvalStack none;
    return Evaluate(record, none);
  }
};

using Evaluator = Counted<CFormulaEvaluatorI>;

}  // namespace jvx::QFormulaParser
