/*
 * Turns a stored value into an operand of the formula language, choosing the operand's kind by the
 * stored type.
 */
#include "formula/language/load_value.h"

namespace jvx::QFormulaParser {
namespace {

COperandValue FromFixedPt(FixedPt value) {
  // Without decimals the value stays an exact integer. Otherwise it becomes a double, which may
  // lose the last digits of a raw value above 2^53.
  if (value.decimals == 0) return COperandValue::Integer(value.raw);
  // By the reciprocal, which is not always the quotient: stored keys were computed this way.
  const double unit = 1 / static_cast<double>(value.scale());
  return COperandValue::Real(static_cast<double>(value.raw) * unit);
}

COperandValue FromTime(const TimeValue& time) { return MakeDateTime(DatePartsOf(time)); }

COperandValue FromStored(const CRDataType& value) {
  switch (value.GetType()) {
    case ValueKind::kInt32:
      return COperandValue::Integer(value.As<CRINT32Type>().GetValue());
    case ValueKind::kUInt32:
      // The language's integers are signed with 64 bits, so the whole unsigned range fits.
      return COperandValue::Integer(value.As<CRUINT32Type>().GetValue());
    case ValueKind::kFloat64:
      return COperandValue::Real(value.As<CRFLOAT64Type>().GetValue());
    case ValueKind::kString:
      return COperandValue::Text(value.As<CRStringType>().text());
    case ValueKind::kFixedPt:
      return FromFixedPt(value.As<CRFixedPtType>().GetValue());
    case ValueKind::kDate:
      return FromTime({.date = value.As<CRDateType>().GetValue()});
    case ValueKind::kTime:
      return FromTime(value.As<CRTimeType>().GetValue());
    default:
      // Types not listed give an operand without a kind.
      return {};
  }
}

}  // namespace

COperandValue CDT2Token::Convert(const CRDataType& value) {
  // A null is converted too, but only for its kind, which for a fixed-point value depends on its
  // decimals: integer with none, real otherwise.
  if (value.IsNull()) return {.kind = FromStored(value).kind, .null = true};
  return FromStored(value);
}

}  // namespace jvx::QFormulaParser
