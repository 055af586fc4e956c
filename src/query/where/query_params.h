#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>

#include "base/counted.h"
#include "formula/language/formula_parser.h"
#include "values/value.h"

namespace jvx {

// The values of a formula's $parameters. Names include the $, and case counts.
class CSMQueryParamsI {
 public:
  virtual ~CSMQueryParamsI() = default;

  // Empty for an unknown name.
  virtual Counted<CRDataType> GetValue(std::u16string_view name) const = 0;
};

class CSMQueryParamsImpl : public CSMQueryParamsI {
 public:
  Counted<CRDataType> GetValue(std::u16string_view name) const override;
  // Adds or replaces. The set keeps the value alive.
  void SetValue(std::u16string_view name, Counted<CRDataType> value);

 private:
  std::map<std::u16string, Counted<CRDataType>, std::less<>> values_;
};

// Copies a value into a name of a formula, where it reads like a constant and so is never null.
// False for a shape or a void value.
bool AssignName(QFormulaParser::Operand& name, const CRDataType& value);

// The same for all parameters of a formula. False too when `params` lacks one.
bool AssignParameters(std::span<QFormulaParser::Operand> parameters, const CSMQueryParamsI& params);

}  // namespace jvx
