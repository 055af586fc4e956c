// Visitors that bring a value to one kind. Their result is empty for a kind that they do not
// convert, and their texts follow the calling thread's locale.
//
//   std::optional<double> number = CRDType2Float().Convert(value);

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "values/value.h"

namespace jvx {

// A visitor with a result, which stays as made when the visit does not set it.
template <typename Result>
class ValueConversion : protected CRDataTypeVisitor {
 public:
  Result Convert(const CRDataType& value) {
    value.Accept(*this);
    return std::exchange(result_, Result());
  }

 protected:
  ~ValueConversion() = default;

  Result result_ = {};
};

// The four kinds of number. A null one gives the number that it has stored.
class CFloat64Conv : public ValueConversion<std::optional<double>> {
 private:
  void VisitFixedPt(const CRFixedPtType& value) final { result_ = value.GetValue().ToDouble(); }
  void VisitUINT32(const CRUINT32Type& value) final { result_ = value.GetValue(); }
  void VisitINT32(const CRINT32Type& value) final { result_ = value.GetValue(); }
  void VisitFLOAT64(const CRFLOAT64Type& value) final { result_ = value.GetValue(); }
};

// The four kinds of number. A null one gives 0.
class CRDType2Float {
 public:
  std::optional<double> Convert(const CRDataType& value) const {
    const std::optional<double> number = CFloat64Conv().Convert(value);
    return number && value.IsNull() ? 0.0 : number;
  }
};

// Dates only. A null one gives the first day of year 0.
class CRDType2Date final : public ValueConversion<std::optional<DateValue>> {
 private:
  void VisitDate(const CRDateType& value) override {
    result_ = value.IsNull() ? DateValue() : value.GetValue();
  }
};

// Any value as people read it: numbers without trailing zeros, dates in the locale's form. Null
// values, shapes and Void values give the empty text.
class CRDType2CString final : private ValueConversion<std::optional<std::u16string>> {
 public:
  std::optional<std::u16string> Convert(const CRDataType& value);

 private:
  void VisitTime(const CRTimeType& value) override;
  void VisitDate(const CRDateType& value) override;
  void VisitFixedPt(const CRFixedPtType& value) override;
  void VisitVoid(const CRVoidType&) override { result_.emplace(); }
  void VisitShapeF64(const CRShapeF64IType&) override { result_.emplace(); }
  void VisitShape32(const CRShape32IType&) override { result_.emplace(); }
  void VisitString(const CRStringType& value) override { result_.emplace(value.text()); }
  void VisitUINT32(const CRUINT32Type& value) override;
  void VisitINT32(const CRINT32Type& value) override;
  void VisitFLOAT64(const CRFLOAT64Type& value) override;
};

// The same text in the caller's buffer, cut to fit and terminated. A null string is not converted.
class CRDType2TSTR {
 public:
  explicit CRDType2TSTR(std::span<char16_t> buffer) : buffer_(buffer) {}

  std::optional<std::u16string_view> Convert(const CRDataType& value) const;

 private:
  std::span<char16_t> buffer_;
};

// `pattern` holds conversions such as "%x". Empty when they give no text.
std::optional<std::u16string> FormatDateText(std::u16string_view pattern, const TimeValue& time);

// Reads a date in the thread's locale. Empty for any other text, and after 31 December 9999.
std::optional<DateValue> ParseDateText(std::u16string_view text);

// What CFloat64Visitor converts, except fixed-point numbers, to the nearest float.
class CFloat32Visitor {
 public:
  std::optional<float> Convert(const CRDataType& value) const;
};

namespace QHelperVisitors {

// Numbers as CFloat64Conv has them, and texts with '.' or ','. A text that is no number gives 0.
class CFloat64Visitor final : public CFloat64Conv {
 private:
  void VisitString(const CRStringType& value) override;
};

// Texts, and numbers with all their decimals (six for a double, at least one for fixed point).
// A null number gives the one that it has stored.
class CStringVisitor final : public ValueConversion<std::optional<std::u16string>> {
 private:
  void VisitFixedPt(const CRFixedPtType& value) override;
  void VisitString(const CRStringType& value) override { result_.emplace(value.text()); }
  void VisitUINT32(const CRUINT32Type& value) override;
  void VisitINT32(const CRINT32Type& value) override;
  void VisitFLOAT64(const CRFLOAT64Type& value) override;
};

// The numbering of kinds that formulas use.
enum class TypeCode : uint32_t {
  kFloat64 = 0,
  kInt32 = 1,
  kUInt32 = 2,
  kString = 3,
  kShape32 = 4,
  kShapeF64 = 5,
  kVoid = 6,
  kFixedPt = 7,
  kDate = 8,
  kTime = 9,
};

class CGetTypeRDType final : public ValueConversion<TypeCode> {
 private:
  void VisitTime(const CRTimeType&) override { result_ = TypeCode::kTime; }
  void VisitDate(const CRDateType&) override { result_ = TypeCode::kDate; }
  void VisitFixedPt(const CRFixedPtType&) override { result_ = TypeCode::kFixedPt; }
  void VisitVoid(const CRVoidType&) override { result_ = TypeCode::kVoid; }
  void VisitShapeF64(const CRShapeF64IType&) override { result_ = TypeCode::kShapeF64; }
  void VisitShape32(const CRShape32IType&) override { result_ = TypeCode::kShape32; }
  void VisitString(const CRStringType&) override { result_ = TypeCode::kString; }
  void VisitUINT32(const CRUINT32Type&) override { result_ = TypeCode::kUInt32; }
  void VisitINT32(const CRINT32Type&) override { result_ = TypeCode::kInt32; }
  void VisitFLOAT64(const CRFLOAT64Type&) override { result_ = TypeCode::kFloat64; }
};

}  // namespace QHelperVisitors
}  // namespace jvx
