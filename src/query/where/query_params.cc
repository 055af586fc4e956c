/*
 * Keeps named parameter values and copies them into the operands of a loaded formula, by the name
 * that each parameter token carries.
 */
#include "query/where/query_params.h"

#include <algorithm>
#include <utility>

#include "formula/language/load_value.h"

namespace jvx {

using QFormulaParser::Operand;

Counted<CRDataType> CSMQueryParamsImpl::GetValue(std::u16string_view name) const {
  // The map's transparent comparison finds a view without building a string.
  const auto found = values_.find(name);
  return found == values_.end() ? nullptr : found->second;
}

void CSMQueryParamsImpl::SetValue(std::u16string_view name, Counted<CRDataType> value) {
  values_.insert_or_assign(std::u16string(name), std::move(value));
}

bool AssignName(Operand& name, const CRDataType& value) {
  name.Keep(QFormulaParser::CDT2Token::Convert(value));
  name.null = false;
  return name.kind != QFormulaParser::OperandKind::kNone;
}

bool AssignParameters(std::span<Operand> parameters, const CSMQueryParamsI& params) {
  // Stops at the first parameter that fails, and those before it keep their new values. A formula
  // without parameters succeeds.
  return std::ranges::all_of(parameters, [&](Operand& parameter) {
    const Counted<CRDataType> value = params.GetValue(parameter.token->text);
    return value && AssignName(parameter, *value);
  });
}

}  // namespace jvx
