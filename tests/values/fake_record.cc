/*
 * Builds the values the tests use, each wrapped in a new counted holder of the matching type.
 */
#include "values/fake_record.h"

#include "base/exception.h"

namespace jvx {

Counted<CRDataType> Int32Value(int32_t number) { return MakeCounted<CINT32TypeImpl>(number); }
Counted<CRDataType> UInt32Value(uint32_t number) { return MakeCounted<CUINT32TypeImpl>(number); }
Counted<CRDataType> Float64Value(double number) { return MakeCounted<CFLOAT64TypeImpl>(number); }

// The raw number is stored without its point: -125 with 2 decimals means -1.25.
Counted<CRDataType> FixedPtValue(int64_t raw, uint32_t decimals) {
  return MakeCounted<CFixedPtTypeImpl>(FixedPt{raw, decimals});
}

Counted<CRDataType> TextValue(std::u16string_view text) {
  return MakeCounted<CStringTypeImpl>(text);
}

Counted<CRDataType> ValueOf(const DateValue& date) {
  auto value = MakeCounted<CDateTypeImpl>();
  // A date the holder refuses stops the test here, before a value with other content can reach a
  // check.
  ThrowExceptionIfFalse(value->SetDate(date));
  return value;
}

Counted<CRDataType> ValueOf(const TimeValue& time) {
  auto value = MakeCounted<CTimeTypeImpl>();
  ThrowExceptionIfFalse(value->SetDateTime(time));
  return value;
}

// Only the reference moves in, so the value shares the caller's shape.
Counted<CRDataType> ValueOf(Counted<CShape32I> shape) {
  return MakeCounted<CStShape32TImpl>(std::move(shape));
}

Counted<CRDataType> ValueOf(Counted<CShapeF64I> shape) {
  return MakeCounted<CStShapeF64TImpl>(std::move(shape));
}

}  // namespace jvx
