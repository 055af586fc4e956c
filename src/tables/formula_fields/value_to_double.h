#pragma once

#include <optional>

#include "values/convert/conversions.h"
#include "values/value.h"

namespace jvx::QFormulaParser {

// Numbers, whether null or not, and texts.
inline std::optional<double> ValueToDouble(const CRDataType& value) {
  if (const auto* real = value.AsIf<CRFLOAT64Type>()) return real->GetValue();
  if (const auto* integer = value.AsIf<CRINT32Type>()) return integer->GetValue();
  // Tables give their real numbers so.
  if (const auto* fixed = value.AsIf<CRFixedPtType>()) return fixed->GetValue().ToDouble();
  return QHelperVisitors::CFloat64Visitor().Convert(value);
}

}  // namespace jvx::QFormulaParser
