// Values and records made from literals:
//
//   FakeRecord record({Int32Value(7), TextValue(u"Main St"), NullValue<CFLOAT64TypeImpl>()});

#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "values/holders.h"
#include "values/record.h"

namespace jvx {

// A holder made without content is null, and the template argument decides the type of that null.
template <typename Holder>
Counted<CRDataType> NullValue() {
  return MakeCounted<Holder>();
}

Counted<CRDataType> Int32Value(int32_t number);
Counted<CRDataType> UInt32Value(uint32_t number);
Counted<CRDataType> Float64Value(double number);
Counted<CRDataType> FixedPtValue(int64_t raw, uint32_t decimals);
Counted<CRDataType> TextValue(std::u16string_view text);
Counted<CRDataType> ValueOf(const DateValue& date);
Counted<CRDataType> ValueOf(const TimeValue& time);
Counted<CRDataType> ValueOf(Counted<CShape32I> shape);
Counted<CRDataType> ValueOf(Counted<CShapeF64I> shape);

// An empty entry stands for a field whose content does not convert.
class FakeRecord : public IM::CSTRecordI {
 public:
  explicit FakeRecord(std::vector<Counted<CRDataType>> values = {}) : values(std::move(values)) {}

  uint32_t FieldCount() const override { return static_cast<uint32_t>(values.size()); }
  // Counts the read even when the index is out of range; such an index and an empty entry both
  // give null.
  Counted<CRDataType> GetValue(uint32_t index) override {
    ++reads;
    return index < values.size() ? values[index] : nullptr;
  }
  // Counts as a read as well. The temporary reference ends here, so the pointer stays good only
  // while the entry remains in the record.
  const CRDataType* BorrowValue(uint32_t index) override { return GetValue(index).get(); }
  // The type is tested before null, so a null text is kOther and not kNull, as are an empty entry
  // and an index out of range. The number is written only together with kValue.
  Int32Read ReadInt32(uint32_t index, int32_t& number) override {
    ++int32_reads;
    const CRDataType* value = index < values.size() ? values[index].get() : nullptr;
    if (!value || value->GetType() != ValueKind::kInt32) return Int32Read::kOther;
    if (value->IsNull()) return Int32Read::kNull;
    number = value->As<CRINT32Type>().GetValue();
    return Int32Read::kValue;
  }

  // Open to tests, which can swap entries between reads.
  std::vector<Counted<CRDataType>> values;
  int reads = 0;  // of values, not of 32-bit integers
  int int32_reads = 0;
};

}  // namespace jvx
