// The declared types of table columns. They are immutable, and made by their factories:
//
//   Counted<CDFieldType> type = CStringFFact{.width = 20}.CreateField();

#pragma once

#include <cassert>
#include <cstdint>
#include <optional>

#include "base/counted.h"
#include "values/geometry/shape.h"
#include "values/value.h"

namespace jvx {

class CDFieldVisitor;

// Numbered differently from ValueKind.
enum class FieldKind : uint8_t {
  kFloat64 = 0,
  kFixedPt = 1,
  kInt32 = 2,
  kUInt32 = 3,
  kString = 4,
  kShape32 = 5,
  kShape32Typed = 6,
  kShapeF64 = 7,
  kVoid = 8,
  kDate = 9,
  kTime = 10,
};

class CDFieldType {
 public:
  virtual ~CDFieldType() = default;

  FieldKind GetKind() const { return kind_; }

  // The type as the kind that it is known to be.
  template <typename Field>
  const Field& As() const {
    assert(kind_ == Field::kKind);
    return static_cast<const Field&>(*this);
  }
  // A null pointer when it is of another kind.
  template <typename Field>
  const Field* AsIf() const {
    return kind_ == Field::kKind ? &As<Field>() : nullptr;
  }

  // False when the visitor is refused.
  bool Accept(CDFieldVisitor& visitor) const;

  // An equal type with a count of its own.
  virtual Counted<CDFieldType> Copy() const = 0;

 protected:
  explicit CDFieldType(FieldKind kind) : kind_(kind) {}

 private:
  FieldKind kind_;
};

// A field type keeps the factory that made it, for that holds its parameters.
template <FieldKind kOfKind, typename Factory>
class CDFieldTypeL : public CDFieldType {
 public:
  static constexpr FieldKind kKind = kOfKind;

  explicit CDFieldTypeL(const Factory& factory) : CDFieldType(kKind), factory_(factory) {}

  Counted<CDFieldType> Copy() const final { return factory_.CreateField(); }

 protected:
  Factory factory_;
};

// Kinds without parameters.

template <FieldKind kKind>
struct PlainFieldFactory {
  Counted<CDFieldType> CreateField() const {
    return MakeCounted<CDFieldTypeL<kKind, PlainFieldFactory>>(*this);
  }
};

using CFLOAT64FFact = PlainFieldFactory<FieldKind::kFloat64>;
using CDateFFact = PlainFieldFactory<FieldKind::kDate>;
using CTimeFFact = PlainFieldFactory<FieldKind::kTime>;
using CFLOAT64Field = CDFieldTypeL<FieldKind::kFloat64, CFLOAT64FFact>;
using CDateField = CDFieldTypeL<FieldKind::kDate, CDateFFact>;
using CTimeField = CDFieldTypeL<FieldKind::kTime, CTimeFFact>;

// Kinds with a width: the digits of a number, the greatest length of a text.

template <FieldKind kKind, typename Factory>
class FieldWithWidth : public CDFieldTypeL<kKind, Factory> {
 public:
  using CDFieldTypeL<kKind, Factory>::CDFieldTypeL;

  std::optional<uint32_t> GetWidth() const { return this->factory_.width; }
};

template <FieldKind kKind>
struct WidthFieldFactory {
  std::optional<uint32_t> width = {};

  Counted<CDFieldType> CreateField() const {
    return MakeCounted<FieldWithWidth<kKind, WidthFieldFactory>>(*this);
  }
};

using CINT32FFact = WidthFieldFactory<FieldKind::kInt32>;
using CUINT32FFact = WidthFieldFactory<FieldKind::kUInt32>;
using CStringFFact = WidthFieldFactory<FieldKind::kString>;
using CINT32Field = FieldWithWidth<FieldKind::kInt32, CINT32FFact>;
using CUINT32Field = FieldWithWidth<FieldKind::kUInt32, CUINT32FFact>;
using CStringField = FieldWithWidth<FieldKind::kString, CStringFFact>;

struct CFixPNumFFact {
  std::optional<uint32_t> width = {};
  uint32_t decimals = 0;

  Counted<CDFieldType> CreateField() const;
};

class CFixedPtField : public FieldWithWidth<FieldKind::kFixedPt, CFixPNumFFact> {
 public:
  using FieldWithWidth::FieldWithWidth;

  uint32_t GetDecimals() const { return factory_.decimals; }
};

// Shapes. Their two parameters come from the file unchecked: size nothing by them.

struct CShp32FFact {
  std::optional<uint32_t> param1 = {};
  std::optional<uint32_t> param2 = {};
  double scale = 1;
  PointF64 origin = {};

  Counted<CDFieldType> CreateField() const;
};

struct CShp32TypedFFact {
  ShapeType shape_type = ShapeType::kPoint;
  std::optional<uint32_t> param1 = {};
  std::optional<uint32_t> param2 = {};
  double scale = 1;
  PointF64 origin = {};

  Counted<CDFieldType> CreateField() const;
};

struct CShpF64FFact {
  std::optional<ShapeType> shape_type = {};
  std::optional<uint32_t> param1 = {};
  std::optional<uint32_t> param2 = {};
  std::optional<double> scale = {};

  Counted<CDFieldType> CreateField() const;
};

// A kind has the getters for which its factory has a member, and of that member's type.
template <FieldKind kKind, typename Factory>
class ShapeField : public CDFieldTypeL<kKind, Factory> {
 public:
  using CDFieldTypeL<kKind, Factory>::CDFieldTypeL;

  auto GetShapeType() const { return this->factory_.shape_type; }
  std::optional<uint32_t> GetParam1() const { return this->factory_.param1; }
  std::optional<uint32_t> GetParam2() const { return this->factory_.param2; }
  auto GetScale() const { return this->factory_.scale; }
  PointF64 GetOrigin() const { return this->factory_.origin; }
};

using CShape32IField = ShapeField<FieldKind::kShape32, CShp32FFact>;
using CShape32ITypedField = ShapeField<FieldKind::kShape32Typed, CShp32TypedFFact>;
using CShapeF64Field = ShapeField<FieldKind::kShapeF64, CShpF64FFact>;

// What the three shape kinds say, in one form.
struct ShapeFieldInfo {
  std::optional<ShapeType> shape_type;
  std::optional<uint32_t> param1;
  std::optional<uint32_t> param2;
  CoordinateScale coordinates;
};

// Empty for a field that holds no shapes.
std::optional<ShapeFieldInfo> DescribeShapeField(const CDFieldType& type);

struct CVoidFFact {
  void* param = nullptr;

  Counted<CDFieldType> CreateField() const;
};

class CVoidField : public CDFieldTypeL<FieldKind::kVoid, CVoidFFact> {
 public:
  using CDFieldTypeL::CDFieldTypeL;

  void* GetParam() const { return factory_.param; }
};

// A visitor overrides the kinds that it knows; the others are passed over.
class CDFieldVisitor {
 public:
  virtual uint32_t GetVersion() const { return kVisitorVersion; }
  virtual void VisitTime(const CTimeField&) {}
  virtual void VisitDate(const CDateField&) {}
  virtual void VisitVoid(const CVoidField&) {}
  virtual void VisitShapeF64(const CShapeF64Field&) {}
  virtual void VisitShape32Typed(const CShape32ITypedField&) {}
  virtual void VisitShape32(const CShape32IField&) {}
  virtual void VisitString(const CStringField&) {}
  virtual void VisitUINT32(const CUINT32Field&) {}
  virtual void VisitINT32(const CINT32Field&) {}
  virtual void VisitFixedPt(const CFixedPtField&) {}
  virtual void VisitFLOAT64(const CFLOAT64Field&) {}

 protected:
  ~CDFieldVisitor() = default;
};

// What a query can compare a field with.
enum class QueryClass : uint32_t { kNumber = 0, kText = 1, kDate = 2, kNotComparable = 3 };

class CQryFldInfoVisitor final : private CDFieldVisitor {
 public:
  QueryClass Classify(const CDFieldType& type);

 private:
  void VisitDate(const CDateField&) override { class_ = QueryClass::kDate; }
  void VisitString(const CStringField&) override { class_ = QueryClass::kText; }
  void VisitUINT32(const CUINT32Field&) override { class_ = QueryClass::kNumber; }
  void VisitINT32(const CINT32Field&) override { class_ = QueryClass::kNumber; }
  void VisitFixedPt(const CFixedPtField&) override { class_ = QueryClass::kNumber; }
  void VisitFLOAT64(const CFLOAT64Field&) override { class_ = QueryClass::kNumber; }

  QueryClass class_ = QueryClass::kNotComparable;
};

}  // namespace jvx
