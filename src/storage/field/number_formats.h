// The formats of numbers and dates that are stored in binary. Those of format 1 take the first
// bytes of a field; those of format 2 want exactly as many as the number has.

#pragma once

#include "storage/field/field_format.h"
#include "storage/field/format_params.h"

namespace jvx {

class CFieldFormatINT32 : public CFieldFormat {
 public:
  explicit CFieldFormatINT32(const IntegerParams& params) : null_value_(params.null_value) {}

  bool FillUInt32(FieldBytes bytes, CUINT32TypeImpl& holder) override;
  bool FillInt32(FieldBytes bytes, CINT32TypeImpl& holder) override;
  std::optional<Int32Layout> PlainInt32() const override { return Int32Layout{false, null_value_}; }

 protected:
  std::optional<uint32_t> null_value_;
};

// Also holds 64-bit integers, which it gives as fixed-point numbers.
class CFieldFormatINT32_2 : public CFieldFormatINT32 {
 public:
  using CFieldFormatINT32::CFieldFormatINT32;

  bool FillFixedPt(FieldBytes bytes, CFixedPtTypeImpl& holder) override;
  bool FillUInt32(FieldBytes bytes, CUINT32TypeImpl& holder) override;
  bool FillInt32(FieldBytes bytes, CINT32TypeImpl& holder) override;
  std::optional<Int32Layout> PlainInt32() const override { return Int32Layout{true, null_value_}; }
};

// Year, month and day packed into an integer. A day that does not exist, or lies before 1900, is
// null.
class CFieldFormatINT2Date2 final : public CFieldFormatINT32_2 {
 public:
  using CFieldFormatINT32_2::CFieldFormatINT32_2;

  bool FillDate(FieldBytes bytes, CDateTypeImpl& holder) override;
};

// A double, rounded half away from zero where it becomes a fixed-point number. It is null when that
// number does not fit.
class CFieldFormatFLOAT64 : public CFieldFormat {
 public:
  explicit CFieldFormatFLOAT64(const FloatParams& params);

  bool FillFixedPt(FieldBytes bytes, CFixedPtTypeImpl& holder) override;
  bool FillFloat64(FieldBytes bytes, CFLOAT64TypeImpl& holder) override;

 private:
  std::optional<double> null_value_;
  uint32_t decimals_;
  double scale_;
};

class CFieldFormatFLOAT64_2 final : public CFieldFormatFLOAT64 {
 public:
  explicit CFieldFormatFLOAT64_2(const FloatParams& params)
      : CFieldFormatFLOAT64({params.null_value, params.width, params.NonNegativeDecimals()}) {}

  bool FillFixedPt(FieldBytes bytes, CFixedPtTypeImpl& holder) override;
  bool FillFloat64(FieldBytes bytes, CFLOAT64TypeImpl& holder) override;
};

}  // namespace jvx
