// Steps that the field formats share.

#pragma once

#include <cstring>
#include <optional>

#include "storage/field/field_format.h"

namespace jvx {

// The number in the first bytes. Empty when there are too few.
template <typename Number>
std::optional<Number> LeadingNumber(FieldBytes bytes) {
  if (bytes.size() < sizeof(Number)) return std::nullopt;
  Number number;
  std::memcpy(&number, bytes.data(), sizeof number);
  return number;
}

// Gives a number holder its value, or null for none. A null holder reads as zero.
template <typename Holder, typename Number>
bool FillNumber(Holder& holder, const std::optional<Number>& number) {
  holder.SetValue(static_cast<decltype(holder.GetValue())>(number.value_or(Number{})));
  if (!number) holder.SetNull();
  return true;
}

template <typename Number>
std::optional<Number> UnlessNull(std::optional<Number> number, std::optional<Number> null_value) {
  return number == null_value ? std::nullopt : number;
}

}  // namespace jvx
