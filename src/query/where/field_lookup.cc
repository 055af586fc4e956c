#include "query/where/field_lookup.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "base/checked.h"
#include "base/exception.h"
#include "query/index/key_list.h"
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

// A bound of a range is looked up as the whole number that it equals, which the record test too
// takes it for.
COperandValue AsBound(const COperandValue& constant) {
  if (!constant.IsReal()) return constant;
  return COperandValue::Real(WholeNumber(constant).value_or(constant.real));
}

// Keys are whole numbers, so an index cannot tell apart the values that share one. A file may call
// such an index exact all the same.
bool HoldsFractions(const CDFieldType& type) {
  const auto* fixed = type.AsIf<CFixedPtField>();
  return type.GetKind() == FieldKind::kFloat64 || (fixed && fixed->GetDecimals() > 0);
}

// Past it a real no longer holds each whole number, and many integers read as the same real.
constexpr double kLargestExactInteger = 9007199254740992.0;  // 2^53

// Adds the values of a field that the record test counts equal to `constant`, as the field's
// values are keyed: reals for a field that holds fractions, else integers. A real within the
// tolerance of a whole number can lie on the other side of it, and so have another key. False
// where they are too many to look up.
bool AddValuesEqualTo(const COperandValue& constant, bool holds_fractions,
                      std::vector<COperandValue>& values) {
  if (constant.IsText() || (constant.IsInteger() && !holds_fractions)) {
    values.push_back(constant);
    return true;
  }
  std::vector<double> reals = RealsEqualTo(constant.GetAsReal());
  if (holds_fractions && !reals.empty()) {
    // A field of reals is read rounded to its decimals, which can move a large value by a unit in
    // the last place, and so across a whole number: its key can lie one real beyond the run.
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    reals.insert(reals.begin(), std::nextafter(reals.front(), -kInfinity));
    reals.push_back(std::nextafter(reals.back(), kInfinity));
  }
  for (const double real : reals) {
    if (holds_fractions) {
      values.push_back(COperandValue::Real(real));
    } else if (!(std::abs(real) < kLargestExactInteger)) {
      return false;
    } else if (real == std::trunc(real)) {
      values.push_back(COperandValue::Integer(static_cast<int64_t>(real)));
    }
  }
  return true;
}

Counted<CRDataType> MakeHolder(const COperandValue& value) {
  if (value.IsText()) return MakeCounted<CStringTypeImpl>(value.text);
  if (value.IsInteger()) return MakeCounted<CFixedPtTypeImpl>(FixedPt{value.integer});
  return MakeCounted<CFLOAT64TypeImpl>(value.real);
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
  PartialAnswer found = Find(ClauseKind::kEqual, constants);
  return negated ? std::move(found).Complement(table_) : std::move(found);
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

// An equality looks up every value that the record test counts equal to a constant, so that the
// answer holds all the records that it would pass.
PartialAnswer FieldLookup::Find(ClauseKind kind, std::span<const COperandValue> constants) const {
  if (!index_) return PartialAnswer::Undecided();
  const bool holds_fractions = HoldsFractions(*table_.GetHeader().GetFieldType(field_));
  std::vector<COperandValue> looked_up;
  looked_up.reserve(constants.size());
  for (const COperandValue& constant : constants) {
    if (!CanLookUp(constant)) return PartialAnswer::Undecided();
    if (kind != ClauseKind::kEqual) {
      looked_up.push_back(AsBound(constant));
      continue;
    }
    if (!AddValuesEqualTo(constant, holds_fractions, looked_up)) return PartialAnswer::Undecided();
  }
  if (looked_up.empty()) return PartialAnswer::Nothing();
  std::vector<Counted<CRDataType>> holders;
  std::vector<const CRDataType*> values;
  for (const COperandValue& value : looked_up) {
    values.push_back(holders.emplace_back(MakeHolder(value)).get());
  }
  try {
    return AskIndex(kind, values).ExactOnlyIf(IsObjectId() || !holds_fractions);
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
  CIndObjIDBrowserImpl keys;
  for (const CRDataType* value : values) {
    const Counted<CIndObjIDBrowserI> value_keys = index_->key_calc->CalcKeysForValue(*value);
    if (!value_keys) return PartialAnswer::Undecided();
    value_keys->Reset();
    while (const std::optional<uint64_t> key = value_keys->Next()) keys.AddKey(*key);
  }
  Counted<CSMBlockIDBrowserI> found = index.FindAny(keys);
  return found ? PartialAnswer(Selection{std::move(found), index.IsExact()})
               : PartialAnswer::Nothing();
}

}  // namespace jvx
