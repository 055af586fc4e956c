// Value holders: values with the operations that fill them.
//
// A holder starts null, and is meant to be filled again for every record: no setter allocates,
// except for a text that is longer than all before it. A setter that answers false has changed
// nothing. A holder is either made with MakeCounted, or embedded in an owner whose count it uses.

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "base/counted.h"
#include "values/value.h"

namespace jvx {

class CRDTypeVisitor;

enum class HolderId : uint8_t {
  kFloat64 = 0,
  kInt32 = 1,
  kString = 2,
  kShape32 = 3,
  kShapeF64 = 4,
  kUInt32 = 5,
  kChar64 = 6,
  kVoid = 7,
  kFixedPt = 8,
  kDate = 9,
  kTime = 10,
};

// Any holder, as its producer sees it.
class CRDTypeImplI {
 public:
  virtual ~CRDTypeImplI() = default;

  HolderId GetImplId() const { return id_; }
  CRDataType& GetDataType() const { return data_; }
  // False when the visitor is refused.
  bool Accept(CRDTypeVisitor& visitor);

  // A number, date or time stays stored; a shape or object is released.
  virtual void SetNull() = 0;

  // Names the counted part that keeps an embedded holder alive. The holder does not count it.
  void SetOwner(CMyUnknownI* owner) { owner_ = owner; }
  // Empty for a holder without an owner.
  Counted<CRDataType> GetCountedPair() const { return {owner_, &data_}; }

 protected:
  CRDTypeImplI(HolderId id, CRDataType& value) : data_(value), id_(id) {}

 private:
  CRDataType& data_;
  CMyUnknownI* owner_ = nullptr;
  HolderId id_;
};

// Joins the two sides of a holder.
template <typename Kind, HolderId kId>
class CRDTypeImplL : public Kind, public CRDTypeImplI {
 public:
  using CRDTypeImplI::Accept;
  using Kind::Accept;

 protected:
  CRDTypeImplL() : CRDTypeImplI(kId, *this) {}
};

// A holder that has nothing to release when it becomes null.
template <typename Kind, HolderId kId>
class PlainHolder : public CRDTypeImplL<Kind, kId> {
 public:
  void SetNull() final { this->null_ = true; }
};

template <typename Kind, HolderId kId, typename Number>
class NumberHolder : public PlainHolder<Kind, kId> {
 public:
  NumberHolder() = default;
  explicit NumberHolder(Number value) { SetValue(value); }

  void SetValue(Number value) {
    this->value_ = value;
    this->null_ = false;
  }
};

using CFLOAT64TypeImpl = NumberHolder<CRFLOAT64Type, HolderId::kFloat64, double>;
using CINT32TypeImpl = NumberHolder<CRINT32Type, HolderId::kInt32, int32_t>;
using CUINT32TypeImpl = NumberHolder<CRUINT32Type, HolderId::kUInt32, uint32_t>;

class CFixedPtTypeImpl : public PlainHolder<CRFixedPtType, HolderId::kFixedPt> {
 public:
  enum class Parsing { kLenient, kStrict };

  CFixedPtTypeImpl() = default;
  explicit CFixedPtTypeImpl(FixedPt value) { SetValue(value); }

  // False for more than kMaxFixedPtDecimals.
  bool SetValue(FixedPt value) {
    if (value.decimals > kMaxFixedPtDecimals) return false;
    value_ = value;
    null_ = false;
    return true;
  }
  // Reads a decimal text, with or without an exponent, and rounds it to `decimals`.
  bool SetFromText(uint32_t decimals, std::u16string_view text, Parsing parsing);
};

class CStringTypeImpl : public PlainHolder<CRStringType, HolderId::kString> {
 public:
  CStringTypeImpl() = default;
  explicit CStringTypeImpl(std::u16string_view text) { SetText(text); }

  // `text` may be a part of the holder's own.
  void SetText(std::u16string_view text);

  // To write a text in place: take room for `units` units and a terminator, write, and commit
  // the length. In between, the holder's text must not be read.
  std::span<char16_t> GetBuffer(size_t units) {
    if (buffer_.size() <= units) Grow(units);
    return {buffer_.data(), units + 1};
  }
  void CommitText(size_t length) {
    assert(length < buffer_.size());
    buffer_[length] = 0;
    text_ = {buffer_.data(), length};
    null_ = false;
  }

 private:
  void Grow(size_t units);

  std::vector<char16_t> buffer_;
};

// A short text, kept inside the holder. To its readers it is a string like any other.
class CChar64TypeImpl : public PlainHolder<CRStringType, HolderId::kChar64> {
 public:
  static constexpr size_t kMaxUnits = 64;

  // A longer text is cut.
  void SetText(std::u16string_view text);

  // As for CStringTypeImpl.
  std::span<char16_t> GetBuffer() { return buffer_; }
  void CommitText(size_t length) {
    assert(length <= kMaxUnits);
    buffer_[length] = 0;
    text_ = {buffer_.data(), length};
    null_ = false;
  }

 private:
  std::array<char16_t, kMaxUnits + 1> buffer_ = {};
};

class CDateTypeImpl : public PlainHolder<CRDateType, HolderId::kDate> {
 public:
  // False when there is no such day.
  bool SetDate(const DateValue& date);
};

class CTimeTypeImpl : public PlainHolder<CRTimeType, HolderId::kTime> {
 public:
  // False when there is no such day or time of day.
  bool SetDateTime(const TimeValue& time);
};

template <typename Kind, HolderId kId, typename Shape>
class ShapeHolder : public CRDTypeImplL<Kind, kId> {
 public:
  ShapeHolder() = default;
  explicit ShapeHolder(Counted<Shape> shape) { SetShape(std::move(shape)); }

  Counted<Shape> GetShape() const final { return held_; }
  // An empty `shape` makes the holder null.
  void SetShape(Counted<Shape> shape) {
    this->ShowShape(shape.get());
    held_ = std::move(shape);
  }
  void SetNull() final { SetShape(nullptr); }

 private:
  Counted<Shape> held_;
};

using CStShape32TImpl = ShapeHolder<CRShape32IType, HolderId::kShape32, CShape32I>;
using CStShapeF64TImpl = ShapeHolder<CRShapeF64IType, HolderId::kShapeF64, CShapeF64I>;

class CVoidTypeImpl : public CRDTypeImplL<CRVoidType, HolderId::kVoid> {
 public:
  // False when the object cannot be held.
  bool SetObject(VoidObjectI& object);
  void SetNull() final;
};

// Visits holders, to fill them. It overrides those that it knows; the others are passed over.
class CRDTypeVisitor {
 public:
  virtual uint32_t GetVersion() const { return kVisitorVersion; }
  virtual void VisitTime(CTimeTypeImpl&) {}
  virtual void VisitDate(CDateTypeImpl&) {}
  virtual void VisitFixedPt(CFixedPtTypeImpl&) {}
  virtual void VisitVoid(CVoidTypeImpl&) {}
  virtual void VisitShapeF64T(CStShapeF64TImpl&) {}
  virtual void VisitShape32T(CStShape32TImpl&) {}
  virtual void VisitChar64(CChar64TypeImpl&) {}
  virtual void VisitString(CStringTypeImpl&) {}
  virtual void VisitUINT32(CUINT32TypeImpl&) {}
  virtual void VisitINT32(CINT32TypeImpl&) {}
  virtual void VisitFLOAT64(CFLOAT64TypeImpl&) {}

 protected:
  ~CRDTypeVisitor() = default;
};

}  // namespace jvx
