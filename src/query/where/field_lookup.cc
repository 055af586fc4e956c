#include "query/where/field_lookup.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "base/checked.h"
#include "base/exception.h"
#include "storage/header_info.h"
#include "storage/table.h"
#include "values/holders.h"

namespace jvx {

using namespace QFormulaParser;

namespace {

std::optional<ClauseKind> ClauseKindOf(TokenCode code) {
  switch (code) {
    case TokenCode::kEqual:
    case TokenCode::kNotEqual:
      return ClauseKind::kEqual;
    case TokenCode::kGreater:
      return ClauseKind::kGreater;
    case TokenCode::kLess:
      return ClauseKind::kLess;
    case TokenCode::kGreaterOrEqual:
      return ClauseKind::kGreaterOrEqual;
    case TokenCode::kLessOrEqual:
      return ClauseKind::kLessOrEqual;
    default:
      return std::nullopt;
  }
}

// The whole number that a real equals within the tolerance of comparisons, if there is one.
std::optional<double> WholeNumber(const COperandValue& real) {
  const std::optional<int64_t> nearest = TruncateToInteger<int64_t>(std::round(real.real));
  if (!nearest) return std::nullopt;
  const COperandValue whole = COperandValue::Real(static_cast<double>(*nearest));
  if (!std::is_eq(OrderValues(real, whole, LetterCase::kRespected))) return std::nullopt;
  return whole.real;
}

// A key drops the fraction of a real.
bool SurvivesKeying(const COperandValue& constant) {
  return !constant.IsReal() || WholeNumber(constant).has_value();
}

Counted<CRDataType> MakeHolder(const COperandValue& constant) {
  if (constant.IsText()) return MakeCounted<CStringTypeImpl>(constant.text);
  if (constant.IsInteger()) return MakeCounted<CFixedPtTypeImpl>(FixedPt{constant.integer});
  return MakeCounted<CFLOAT64TypeImpl>(WholeNumber(constant).value_or(constant.real));
}

// Keys are whole numbers, so an index cannot tell apart the values that share one. A file may call
// such an index exact all the same.
bool HoldsFractions(const CDFieldType& type) {
  const auto* fixed = type.AsIf<CFixedPtField>();
  return type.GetKind() == FieldKind::kFloat64 || (fixed && fixed->GetDecimals() > 0);
}

bool IsZero(const Operand* constant) { return constant->IsNumber() && constant->GetAsReal() == 0; }

}  // namespace

FieldLookup::FieldLookup(CSMLLDatabaseI& table, CSMIndexesI& indexes, uint32_t field,
                         LetterCase letter_case)
    : table_(table), field_(field), letter_case_(letter_case) {
  try {
    index_ = indexes.FindIndexForField(field);
  } catch (const CException&) {
    // The records give the same answer.
  }
}

PartialAnswer FieldLookup::Compare(TokenCode code, const COperandValue& constant) const {
  const std::optional<ClauseKind> kind = ClauseKindOf(code);
  if (!kind) return PartialAnswer::Undecided();
  PartialAnswer found = Find(*kind, {&constant, 1});
  if (code != TokenCode::kNotEqual) return found;
  // The complement holds the nulls too, for which no comparison is true.
  return std::move(found).Complement(table_).ExactOnlyIf(IsObjectId());
}

PartialAnswer FieldLookup::Between(const COperandValue& low, const COperandValue& high,
                                   bool negated) const {
  if (!IsObjectId() || !CanLookUp(low) || !CanLookUp(high)) return PartialAnswer::Undecided();
  PartialAnswer found =
      PartialAnswer::Combine(LogOp::kAnd, Compare(TokenCode::kGreaterOrEqual, low),
                             Compare(TokenCode::kLessOrEqual, high));
  return negated ? std::move(found).Complement(table_) : std::move(found);
}

PartialAnswer FieldLookup::In(Operands list, bool negated) const {
  // In a list a null counts as 0, but no index holds it under that key.
  if (!index_ || (!IsObjectId() && std::ranges::any_of(list, IsZero))) {
    return PartialAnswer::Undecided();
  }
  std::vector<COperandValue> constants;
  for (const Operand* constant : list) constants.push_back(*constant);
  PartialAnswer found =
      HasClauseIndex() ? Find(ClauseKind::kEqual, constants) : FindEach(constants);
  return negated ? std::move(found).Complement(table_) : std::move(found);
}

// An index that takes one key at a time answers a list as the union of its members.
PartialAnswer FieldLookup::FindEach(std::span<const COperandValue> constants) const {
  PartialAnswer found = Find(ClauseKind::kEqual, constants.first(1));
  for (const COperandValue& constant : constants.subspan(1)) {
    found = PartialAnswer::Combine(LogOp::kOr, std::move(found),
                                   Find(ClauseKind::kEqual, {&constant, 1}));
  }
  return found;
}

bool FieldLookup::IsObjectId() const { return field_ == table_.GetOidField(); }

// A constant of the wrong kind must reach the record test, which refuses it. An index would only
// find nothing.
bool FieldLookup::CanLookUp(const COperandValue& constant) const {
  switch (table_.GetHeader().GetFieldKind(field_)) {
    case FormatKind::kText:
      return constant.IsText() && !constant.text.empty() && letter_case_ == LetterCase::kRespected;
    case FormatKind::kDate:
    case FormatKind::kShape:
      return false;
    default:
      return constant.IsNumber();
  }
}

PartialAnswer FieldLookup::Find(ClauseKind kind, std::span<const COperandValue> constants) const {
  if (!index_) return PartialAnswer::Undecided();
  std::vector<Counted<CRDataType>> holders;
  std::vector<const CRDataType*> values;
  for (const COperandValue& constant : constants) {
    if (!CanLookUp(constant)) return PartialAnswer::Undecided();
    values.push_back(holders.emplace_back(MakeHolder(constant)).get());
  }
  try {
    const bool keyed_exactly = !HoldsFractions(*table_.GetHeader().GetFieldType(field_)) &&
                               std::ranges::all_of(constants, SurvivesKeying);
    return AskIndex(kind, values).ExactOnlyIf(IsObjectId() || keyed_exactly);
  } catch (const CException&) {
    return PartialAnswer::Undecided();
  }
}

PartialAnswer FieldLookup::AskIndex(ClauseKind kind, ClauseValues values) const {
  CSMIndexI& index = *index_->index;
  if (CSMClauseIndexI* clauses = index.GetClauseIndex()) {
    std::optional<Selection> found = clauses->FindByClause(kind, values);
    return found ? PartialAnswer(std::move(*found)) : PartialAnswer::Undecided();
  }
  if (kind != ClauseKind::kEqual) return PartialAnswer::Undecided();
  const Counted<CIndObjIDBrowserI> keys = index_->key_calc->CalcKeysForValue(*values.front());
  if (!keys) return PartialAnswer::Undecided();
  Counted<CSMBlockIDBrowserI> found = index.FindAny(*keys);
  return found ? PartialAnswer(Selection{std::move(found), index.IsExact()})
               : PartialAnswer::Nothing();
}

}  // namespace jvx
