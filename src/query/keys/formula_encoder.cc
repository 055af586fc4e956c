/*
 * Evaluates a parsed formula into a walk over one or more keys. Load, ResolveFieldNames and
 * BindFields prepare the formula in this order, each building on the one before; after that,
 * values are bound and evaluated for each walk. Calculate puts the first key into next_key_, and
 * GetNextKey64 hands it out while it computes the one after it. Functions with several values keep
 * their place in range_ or alternative_ and report through more_values_ whether more are to come.
 */
#include "query/keys/formula_encoder.h"

#include <algorithm>
#include <span>
#include <utility>

#include "base/exception.h"
#include "formula/language/scalar_functions.h"
#include "query/keys/key_library.h"

namespace jvx {

using namespace QFormulaParser;

namespace {

// Empty as soon as `map` has no answer for an item.
template <typename Item, typename Map>
std::optional<std::vector<uint32_t>> MapAll(const std::vector<Item>& items, const Map& map) {
  std::vector<uint32_t> mapped;
  for (const Item& item : items) {
    const std::optional<uint32_t> number = map(item);
    if (!number) return std::nullopt;
    mapped.push_back(*number);
  }
  return mapped;
}

}  // namespace

bool CEncFormula::Load(std::u16string_view formula) {
  field_numbers_.clear();
  field_positions_.reset();
  next_key_.reset();
  return CFormulaParser::Load(formula, Comparisons::kRefused);
}

bool CEncFormula::ResolveFieldNames(const CFieldIDBindI& binder) {
  const auto numbers = MapAll(field_names(), std::bind_front(&CFieldIDBindI::BindField, &binder));
  // Taken over only when every name was found, so field_numbers_ never holds part of a list.
  if (numbers) field_numbers_ = *numbers;
  return numbers.has_value();
}

bool CEncFormula::BindFields(const FieldMapper& position_of) {
  // Load empties the numbers, so names that were not resolved fail here. A formula without fields
  // passes with an empty list, and CalculateRecord needs even that one.
  const bool resolved = field_numbers_.size() == GetFieldCount();
  field_positions_ = resolved ? MapAll(field_numbers_, position_of) : std::nullopt;
  return field_positions_.has_value();
}

std::optional<std::u16string_view> CEncFormula::GetParamName(size_t parameter) const {
  if (parameter >= GetParamCount()) return std::nullopt;
  return parameter_names()[parameter];
}

bool CEncFormula::BindParams(const CSMQueryParamsI& params) {
  next_key_.reset();
  return AssignParameters(parameters(), params);
}

bool CEncFormula::BindInput(const CRDataType& value) {
  next_key_.reset();
  // The count is tested first, as front() needs a parameter to be there.
  return GetParamCount() == 1 && AssignName(parameters().front(), value);
}

bool CEncFormula::Calculate() {
  next_key_.reset();
  if (GetFieldCount() > 0 && !field_positions_) return false;
  try {
    next_key_ = Evaluate();
  } catch (const CNotSupportedException&) {
    return false;
  }
  return true;
}

bool CEncFormula::CalculateRecord(IM::CSTRecordI& record) {
  next_key_.reset();
  if (!field_positions_) return false;
  for (size_t i = 0; i < GetFieldCount(); ++i) {
    const CRDataType* value = record.BorrowValue((*field_positions_)[i]);
    if (!value || !AssignName(fields()[i], *value)) return false;
  }
  return Calculate();
}

std::optional<uint64_t> CEncFormula::GetNextKey64() {
  // The key is taken out before the next one is computed, so a throw leaves next_key_ empty and
  // this key is still returned. With the alternatives 3 and 5, Calculate stores 3, and the calls
  // then return 3, 5 and nothing.
  const std::optional<uint64_t> key = std::exchange(next_key_, std::nullopt);
  try {
    if (key) next_key_ = EvaluateNext();
  } catch (const CNotSupportedException&) {
    // An alternative that the rest of the formula does not take ends the keys.
  }
  return key;
}

// The conversion drops the upper 32 bits: 0x100000005 becomes 5.
std::optional<uint32_t> CEncFormula::GetNextKey32() { return GetNextKey64(); }

COperandValue CEncFormula::OnFunction(const Step& step) {
  switch (step.token().function) {
    case FunctionId::kHouseRange:
      return KeyValue(NextHouseKey(step));
    case FunctionId::kCombine:
      return KeyValue(NextAlternative(step));
    default:
      return ApplyKeyFunction(step);
  }
}

uint64_t CEncFormula::NextHouseKey(const Step& step) {
  // False means that a new walk begins: only then are the operands checked and the range set. A
  // range without numbers throws, which Calculate turns into false.
  if (!more_values_) {
    ThrowNotSupportedIfFalse(MatchesSignature(step.operands, "nnnn") &&
                             range_.Set(GetUInt32Arg(step[0]), GetUInt32Arg(step[1]),
                                        GetUInt32Arg(step[2]), GetUInt32Arg(step[3])));
  }
  const uint16_t key = range_.Next().value();
  more_values_ = !range_.IsEnd();
  return key;
}

uint64_t CEncFormula::NextAlternative(const Step& step) {
  if (!more_values_) {
    ThrowNotSupportedIfFalse(step.operands.size() >= 2 &&
                             std::ranges::all_of(step.operands, &Operand::IsNumber));
    alternative_ = 0;
  }
  const uint64_t key = step[alternative_++].GetAsUInt64();
  // With two operands this is true after the first and false after the second, so the next walk
  // checks its operands afresh.
  more_values_ = alternative_ < step.operands.size();
  return key;
}

}  // namespace jvx
