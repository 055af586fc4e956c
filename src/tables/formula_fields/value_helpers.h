// What formulas do with values for every record. None of it allocates in the long run.

#pragma once

#include <array>
#include <bit>
#include <optional>
#include <string>

#include "values/convert/conversions.h"
#include "values/value.h"

namespace jvx::QFormulaParser {

// Numbers, whether null or not, and texts.
inline std::optional<double> ValueToDouble(const CRDataType& value) {
  if (const auto* real = value.AsIf<CRFLOAT64Type>()) return real->GetValue();
  if (const auto* integer = value.AsIf<CRINT32Type>()) return integer->GetValue();
  return QHelperVisitors::CFloat64Visitor().Convert(value);
}

// Appends a number or a text to a cache key, so that different lists of values give different keys.
// False for a value of any other kind.
inline bool AppendToKey(std::u16string& key, const CRDataType& value) {
  const auto* string = value.AsIf<CRStringType>();
  const std::optional<double> head =
      string ? static_cast<double>(string->text().size()) : ValueToDouble(value);
  if (!head) return false;
  const auto units = std::bit_cast<std::array<char16_t, sizeof(double) / sizeof(char16_t)>>(*head);
  key += static_cast<char16_t>(value.GetType());
  key.append(units.data(), units.size());
  if (string) key += string->text();
  return true;
}

}  // namespace jvx::QFormulaParser
