#pragma once

#include <cstdint>
#include <string_view>

#include "base/ole_date.h"

namespace jvx::QFormulaParser {

enum class OperandKind : uint8_t {
  kText = 0,
  kInteger = 1,
  kBoolean = 2,
  kBinary = 3,  // a Soundex code
  kNone = 4,    // punctuation, or a name that has been given no value
  kHandle = 5,  // stands for an intermediate answer of the query calculator
  kReal = 6,
  kDateTime = 7,
  kNotComputable = 8,  // to the query calculator, a result that depends on a field
};

// A value of the formula language. It borrows its text. A null is 0 or the empty text of its kind,
// which is what arithmetic and functions see.
struct COperandValue {
  static COperandValue Of(OperandKind kind, int64_t integer = 0) {
    return {.kind = kind, .integer = integer};
  }
  static COperandValue Integer(int64_t value) { return Of(OperandKind::kInteger, value); }
  static COperandValue Boolean(bool value) { return Of(OperandKind::kBoolean, value); }
  static COperandValue Real(double value) { return {.kind = OperandKind::kReal, .real = value}; }
  static COperandValue Text(std::u16string_view text) {
    return {.kind = OperandKind::kText, .text = text};
  }

  bool IsText() const { return kind == OperandKind::kText; }
  bool IsInteger() const { return kind == OperandKind::kInteger; }
  bool IsReal() const { return kind == OperandKind::kReal; }
  bool IsNumber() const { return IsInteger() || IsReal(); }

  // For a number.
  double GetAsReal() const { return IsReal() ? real : static_cast<double>(integer); }
  // A real loses its fraction; a negative number gives its two's complement; what is no number,
  // truth value or handle gives 0.
  uint64_t GetAsUInt64() const;

  OperandKind kind = OperandKind::kNone;
  bool null = false;
  int64_t integer = 0;  // also a truth value, a handle, or the seconds of a date-time
  double real = 0;
  std::u16string_view text = {};
};

// These throw CNotSupportedException for what is no number, or does not fit.
int32_t GetInt32Arg(const COperandValue& argument);
uint32_t GetUInt32Arg(const COperandValue& argument);

// Date-times are only ever compared with each other, so they count the seconds of the local
// calendar from 1970 on and need no time zone. A month or a day outside its range carries, so
// February 31 lies in March.
COperandValue MakeDateTime(const DateParts& time);

}  // namespace jvx::QFormulaParser
