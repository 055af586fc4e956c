#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "tables/formula_fields/evaluator_chain.h"
#include "tables/formula_fields/formula_field.h"
#include "tables/formula_fields/result_cache.h"
#include "values/holders.h"
#include "values/ref_count_cache.h"

namespace jvx {

// A formula field: operands (see "tables/formula_fields/evaluator_chain.h") joined by + - * / and
// parentheses. It gives texts or doubles. It is no relative of QFormulaParser::CFormulaParser,
// which runs where clauses.
class CFormulaParser : public CFormulaFieldI {
 public:
  // Empty for a mode that has no formulas, for unbalanced parentheses, and for an entry that
  // `chain` declines. A missing operand shows only later: the formula has no values.
  static Counted<CFormulaParser> ParseFormula(const QFormulaParser::FormulaScope& scope,
                                              FormulaMode mode, std::u16string_view formula,
                                              QFormulaParser::CEvaluatorFactoryI& chain);

  CFormulaParser(std::vector<QFormulaParser::Evaluator> nodes, bool gives_text);

  Counted<CDFieldType> GetFieldType() const;

  void CollectFields(QFormulaParser::CBindFieldsImpl& fields) final;
  void BindFields(const CID2PosI& positions) final;
  Counted<CRDataType> GetValue(IM::CSTRecordI& record) final;
  const CRDataType* BorrowValue(IM::CSTRecordI& record) final;
  const CRDataType* CopyValue(IM::CSTRecordI& record, ComputedValue& slot) final;
  std::optional<uint32_t> GetPlainFieldId() const final;
  void ClearCache() final;

 private:
  const CRDataType* Compute(IM::CSTRecordI& record);
  const CRDataType* ResultToText(const CRDataType& value);
  const CRDataType* ResultToFloat64(const CRDataType& value);

  std::vector<QFormulaParser::Evaluator> nodes_;
  bool gives_text_;
  std::optional<uint64_t> bound_stamp_;
  QFormulaParser::EvalStack stack_;
  QFormulaParser::ResultCache cache_;
  CStringTypeImpl converted_text_;
  CFLOAT64TypeImpl converted_number_;
  CRefCountCache<CStringTypeImpl> counted_texts_;
  CRefCountCache<CFLOAT64TypeImpl> counted_numbers_;
};

}  // namespace jvx
