/*
 * Converts operand values to the integer types that callers need, and calendar dates to a count of
 * seconds.
 */
#include "formula/language/value.h"

#include <chrono>
#include <utility>

#include "base/checked.h"

namespace jvx::QFormulaParser {

uint64_t COperandValue::GetAsUInt64() const {
  switch (kind) {
    case OperandKind::kInteger:
    case OperandKind::kBoolean:
    case OperandKind::kHandle:
      return static_cast<uint64_t>(integer);
    case OperandKind::kReal:
      // A negative real goes through int64_t to keep its two's complement: -2.7 becomes -2 and
      // then 2^64 - 2. Others use the full unsigned range.
      return real < 0 ? static_cast<uint64_t>(SaturateToInteger<int64_t>(real))
                      : SaturateToInteger<uint64_t>(real);
    default:
      return 0;
  }
}

namespace {

template <typename T>
T NarrowArgument(const COperandValue& argument) {
  const int64_t value =
      argument.IsReal() ? SaturateToInteger<int64_t>(argument.real) : argument.integer;
  // The range is tested on the 64-bit value, before the cast could drop bits.
  ThrowNotSupportedIfFalse(argument.IsNumber() && std::in_range<T>(value));
  return static_cast<T>(value);
}

}  // namespace

int32_t GetInt32Arg(const COperandValue& argument) { return NarrowArgument<int32_t>(argument); }
uint32_t GetUInt32Arg(const COperandValue& argument) { return NarrowArgument<uint32_t>(argument); }

COperandValue MakeDateTime(const DateParts& time) {
  namespace chrono = std::chrono;
  // Month and day are added as offsets from January and from the first of the month, which makes
  // them carry: month 14 of 2023 is February 2024, and February 31, 2023 is March 3.
  const auto month = chrono::year(time.year) / chrono::January + chrono::months(time.month - 1);
  const int64_t days = chrono::sys_days(month / 1).time_since_epoch().count() + time.day - 1;
  return COperandValue::Of(OperandKind::kDateTime,
                           ((days * 24 + time.hour) * 60 + time.minute) * 60 + time.second);
}

}  // namespace jvx::QFormulaParser
