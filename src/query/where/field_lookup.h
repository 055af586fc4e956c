#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "formula/language/formula_parser.h"
#include "formula/language/operators.h"
#include "query/index/index.h"
#include "query/where/partial_answer.h"

namespace jvx {

// Compares one field with constants through the field's index. An exact answer holds just the
// records that the record test would pass. Whatever the index cannot tell is undecided, and so is
// everything when the field has no index or its index cannot be read.
class FieldLookup {
 public:
  using COperandValue = QFormulaParser::COperandValue;

  FieldLookup(CSMLLDatabaseI& table, CSMIndexesI& indexes, uint32_t field,
              QFormulaParser::LetterCase letter_case);

  bool HasClauseIndex() const { return index_ && index_->index->GetClauseIndex(); }

  // `field code constant`.
  PartialAnswer Compare(QFormulaParser::TokenCode code, const COperandValue& constant) const;
  PartialAnswer Between(const COperandValue& low, const COperandValue& high, bool negated) const;
  PartialAnswer In(QFormulaParser::Operands list, bool negated) const;

 private:
  bool IsObjectId() const;
  bool CanLookUp(const COperandValue& constant) const;
  PartialAnswer Find(ClauseKind kind, std::span<const COperandValue> constants) const;
  PartialAnswer AskIndex(ClauseKind kind, ClauseValues values) const;

  CSMLLDatabaseI& table_;
  uint32_t field_;
  QFormulaParser::LetterCase letter_case_;
  std::optional<FieldIndex> index_;
};

}  // namespace jvx
