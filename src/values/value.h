// Typed, nullable values, as their readers see them. Whoever fills them uses "values/holders.h".
//
//   switch (value.GetType()) {
//     case ValueKind::kInt32: return value.As<CRINT32Type>().GetValue();
//     ...
//
// Getters answer what is stored even when the value is null, so ask IsNull first. A value belongs
// to the thread that works with the record, query or formula that made it.

#pragma once

#include <cassert>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/counted.h"
#include "base/ole_date.h"
#include "values/fixed_point.h"

namespace jvx {

class CRDataTypeVisitor;
class CShape32I;
class CShapeF64I;

enum class ValueKind : uint8_t {
  kFloat64 = 0,
  kInt32 = 1,
  kString = 2,
  kShape32 = 3,
  kShapeF64 = 4,
  kUInt32 = 5,
  kVoid = 6,
  kFixedPt = 7,
  kDate = 8,
  kTime = 9,
};

// Values and field types refuse a visitor that is older than this.
inline constexpr uint32_t kVisitorVersion = 1;

class CRDataType {
 public:
  CRDataType(const CRDataType&) = delete;
  CRDataType& operator=(const CRDataType&) = delete;
  virtual ~CRDataType() = default;

  ValueKind GetType() const { return kind_; }
  bool IsNull() const { return null_; }

  // The value as the kind that it is known to be.
  template <typename Kind>
  const Kind& As() const {
    assert(kind_ == Kind::kKind);
    return static_cast<const Kind&>(*this);
  }
  // A null pointer when it is of another kind.
  template <typename Kind>
  const Kind* AsIf() const {
    return kind_ == Kind::kKind ? &As<Kind>() : nullptr;
  }

  // False when the visitor is refused.
  bool Accept(CRDataTypeVisitor& visitor) const;

 protected:
  explicit CRDataType(ValueKind kind) : kind_(kind) {}

  bool null_ = true;

 private:
  ValueKind kind_;
};

template <ValueKind kOfKind>
class ValueOfKind : public CRDataType {
 public:
  static constexpr ValueKind kKind = kOfKind;

 protected:
  ValueOfKind() : CRDataType(kKind) {}
};

template <ValueKind kOfKind, typename Number>
class NumberValue : public ValueOfKind<kOfKind> {
 public:
  Number GetValue() const { return value_; }

 protected:
  NumberValue() = default;

  Number value_ = 0;
};

using CRFLOAT64Type = NumberValue<ValueKind::kFloat64, double>;
using CRINT32Type = NumberValue<ValueKind::kInt32, int32_t>;
using CRUINT32Type = NumberValue<ValueKind::kUInt32, uint32_t>;

class CRFixedPtType : public ValueOfKind<ValueKind::kFixedPt> {
 public:
  FixedPt GetValue() const { return value_; }
  int64_t GetRawValue() const { return value_.raw; }
  uint32_t GetDecimals() const { return value_.decimals; }

 protected:
  CRFixedPtType() = default;

  FixedPt value_;
};

// The text is followed by a zero unit, and is valid until the holder is filled again.
class CRStringType : public ValueOfKind<ValueKind::kString> {
 public:
  // No text when the value is null.
  std::optional<std::u16string_view> GetText() const {
    return null_ ? std::nullopt : std::optional(text_);
  }
  // The empty text when the value is null.
  std::u16string_view text() const { return null_ ? u"" : text_; }

 protected:
  CRStringType() = default;

  std::u16string_view text_ = u"";
};

// Month and day count from 0: 15 March 2009 is {2009, 2, 14}.
struct DateValue {
  int32_t year = 0;
  uint32_t month = 0;
  uint32_t day = 0;

  // Every fourth year is a leap year here, 1900 and 2100 too.
  bool IsValid() const;

  bool operator==(const DateValue&) const = default;
};

struct TimeValue {
  static constexpr uint32_t kMillisecondsPerSecond = 1000;

  DateValue date = {};
  uint32_t hour = 0;
  uint32_t minute = 0;
  uint32_t milliseconds = 0;  // of the minute

  bool IsValid() const;

  bool operator==(const TimeValue&) const = default;
};

// Months and days from 1, and whole seconds. A field too large for the parts makes no date.
DateParts DatePartsOf(const TimeValue& time);

class CRDateType : public ValueOfKind<ValueKind::kDate> {
 public:
  const DateValue& GetValue() const { return value_; }
  int32_t GetYear() const { return value_.year; }
  uint32_t GetMonth() const { return value_.month; }
  uint32_t GetDay() const { return value_.day; }

 protected:
  CRDateType() = default;

  DateValue value_;
};

class CRTimeType : public ValueOfKind<ValueKind::kTime> {
 public:
  const TimeValue& GetValue() const { return value_; }
  int32_t GetYear() const { return value_.date.year; }
  uint32_t GetMonth() const { return value_.date.month; }
  uint32_t GetDay() const { return value_.date.day; }
  uint32_t GetHour() const { return value_.hour; }
  uint32_t GetMinute() const { return value_.minute; }
  uint32_t GetMilliseconds() const { return value_.milliseconds; }

 protected:
  CRTimeType() = default;

  TimeValue value_;
};

template <ValueKind kOfKind, typename Shape>
class ShapeValue : public ValueOfKind<kOfKind> {
 public:
  // Empty when the value is null.
  virtual Counted<Shape> GetShape() const = 0;
  // The same, borrowed until the holder is filled again.
  const Shape* shape() const { return shape_; }

 protected:
  void ShowShape(const Shape* shape) {
    shape_ = shape;
    this->null_ = shape == nullptr;
  }

 private:
  const Shape* shape_ = nullptr;
};

using CRShape32IType = ShapeValue<ValueKind::kShape32, CShape32I>;
using CRShapeF64IType = ShapeValue<ValueKind::kShapeF64, CShapeF64I>;

// What a Void value holds: an object of which the engine knows only how to keep it alive.
class VoidObjectI {
 public:
  virtual ~VoidObjectI() = default;

  // Empty when the object cannot be held.
  virtual Counted<VoidObjectI> GetCountedPair() = 0;
};

class CRVoidType : public ValueOfKind<ValueKind::kVoid> {
 public:
  // Borrowed. A null pointer when the value is null.
  VoidObjectI* GetObject() const { return object_.get(); }

 protected:
  CRVoidType() = default;

  Counted<VoidObjectI> object_;
};

// A visitor overrides the kinds that it knows; the others are passed over.
class CRDataTypeVisitor {
 public:
  virtual uint32_t GetVersion() const { return kVisitorVersion; }
  virtual void VisitTime(const CRTimeType&) {}
  virtual void VisitDate(const CRDateType&) {}
  virtual void VisitFixedPt(const CRFixedPtType&) {}
  virtual void VisitVoid(const CRVoidType&) {}
  virtual void VisitShapeF64(const CRShapeF64IType&) {}
  virtual void VisitShape32(const CRShape32IType&) {}
  virtual void VisitString(const CRStringType&) {}
  virtual void VisitUINT32(const CRUINT32Type&) {}
  virtual void VisitINT32(const CRINT32Type&) {}
  virtual void VisitFLOAT64(const CRFLOAT64Type&) {}

 protected:
  ~CRDataTypeVisitor() = default;
};

}  // namespace jvx
