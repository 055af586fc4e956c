// Convertors compute a derived field's value from another field's. Each belongs to one thread.

#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "base/counted.h"
#include "values/convert/group_ranges.h"
#include "values/field_type.h"
#include "values/geometry/distance_calculator.h"
#include "values/geometry/shape_view.h"
#include "values/holders.h"
#include "values/ref_count_cache.h"

namespace jvx {

class CRDataTypeConvertorI {
 public:
  virtual ~CRDataTypeConvertorI() = default;

  // Empty when the value cannot be converted. A result does not change while it is held.
  virtual Counted<CRDataType> Convert(const Counted<CRDataType>& value) = 0;
  // Releases the results that are kept for reuse, and whatever they hold.
  virtual void ClearCache() = 0;
};

class CDummyRDataTypeConvertor : public CRDataTypeConvertorI {
 public:
  Counted<CRDataType> Convert(const Counted<CRDataType>& value) override { return value; }
  void ClearCache() override {}
};

// Brings shapes to real units: integer shapes as views, double shapes as copies.
class CShapeUnitsConvertor : public CRDataTypeConvertorI {
 public:
  // Throws CNotSupportedException unless `source` is a shape field.
  explicit CShapeUnitsConvertor(const CDFieldType& source);

  Counted<CDFieldType> GetFieldType() const;
  Counted<CRDataType> Convert(const Counted<CRDataType>& value) override;
  // A view that is kept for reuse still holds the last shape it showed, and so that shape's block.
  void ClearCache() override { views_.Clear(); }

 private:
  ValueKind source_kind_;
  ShapeFieldInfo source_;
  CRefCountCache<CShape32I2ShapeF64I> views_;
};

// Gives the number of a value's group, and 0 too for a value that has none.
class CGroupDataConvertor : public CRDataTypeConvertorI {
 public:
  explicit CGroupDataConvertor(Counted<CStringSetI> definitions)
      : groups_(std::move(definitions)) {}

  Counted<CDFieldType> GetFieldType() const { return CUINT32FFact{}.CreateField(); }
  Counted<CRDataType> Convert(const Counted<CRDataType>& value) override;
  void ClearCache() override { results_.Clear(); }

 private:
  QHelperVisitors::CGroupRangeVisitor groups_;
  CRefCountCache<CUINT32TypeImpl> results_;
};

// Gives the length of a shape's first part, times `factor`.
class CLengthConvertor : public CRDataTypeConvertorI {
 public:
  CLengthConvertor(Counted<CDistanceCalculatorI> calculator, const CoordinateScale& scale,
                   double factor)
      : calculator_(std::move(calculator)), scale_(scale), factor_(factor) {}

  Counted<CDFieldType> GetFieldType() const { return CFLOAT64FFact{}.CreateField(); }
  Counted<CRDataType> Convert(const Counted<CRDataType>& value) override;
  void ClearCache() override;

 private:
  template <typename Shape, typename Point>
  std::optional<double> Measure(const Shape* shape, std::vector<Point>& points) const;

  Counted<CDistanceCalculatorI> calculator_;
  CoordinateScale scale_;
  double factor_;
  std::vector<Point32> integer_points_;
  std::vector<PointF64> double_points_;
  CRefCountCache<CFLOAT64TypeImpl> results_;
};

}  // namespace jvx
