#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "formula/language/formula_parser.h"
#include "formula/language/operators.h"
#include "query/where/field_lookup.h"
#include "query/where/partial_answer.h"

namespace jvx {

// Runs a where clause over indexes instead of values: constants are folded, a comparison of a field
// with a constant becomes a lookup, and `and`, `or` and `not` become logical browsers. It reads no
// record. Made for one query.
class CQueryCalculator final : private QFormulaParser::CFormulaParser {
 public:
  CQueryCalculator(CSMLLDatabaseI& table, CSMIndexesI& indexes,
                   QFormulaParser::LetterCase letter_case)
      : table_(table), indexes_(indexes), letter_case_(letter_case) {}

  // Throws CNotSupportedException for a bad condition, as one with an integer past the 64-bit
  // range. One that the indexes merely cannot decide gives an answer that is not exact.
  Selection Calculate(std::u16string_view condition);

 private:
  using COperandValue = QFormulaParser::COperandValue;
  using Operand = QFormulaParser::Operand;
  using Step = QFormulaParser::Step;

  COperandValue OnArithmetic(const Step& step) override;
  COperandValue OnUnary(const Step& step) override;
  COperandValue OnLogical(const Step& step) override;
  COperandValue OnNot(const Step& step) override;
  COperandValue OnCompare(const Step& step) override;
  COperandValue OnFunction(const Step& step) override;

  bool IsKnown(const Operand& operand) const;
  bool TakesStandIn(const Step& step) const;

  PartialAnswer Compare(const Step& step);
  PartialAnswer LookupFieldCompare(const Step& step);
  PartialAnswer BuildInBrowser(const Step& step);
  std::optional<uint32_t> FindFieldIndex(const Operand& operand) const;
  // Throws for what is no field of the table.
  FieldLookup LookUp(const Operand& field);

  COperandValue Store(PartialAnswer answer);
  PartialAnswer TakeStoredOperand(const COperandValue& operand);

  CSMLLDatabaseI& table_;
  CSMIndexesI& indexes_;
  QFormulaParser::LetterCase letter_case_;
  std::vector<PartialAnswer> answers_;  // by handle
  // A function of a field, or the complement of a superset, has come up. From then on, comparisons
  // and operands that would be refused are left to the record test.
  bool gave_up_ = false;
  // The results of the functions that the calculator cannot compute, from fields or from constants
  // of other kinds than it takes (SUBSTRING('abc', 1.5, 2)), and of the functions that take one.
  // Each stands in with the zero of its kind, which is no value to decide or look up with: the
  // record test computes it, or refuses it, as it would without an index.
  std::unordered_set<const Operand*> stand_ins_;
};

}  // namespace jvx
