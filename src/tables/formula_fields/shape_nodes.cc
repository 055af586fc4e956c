/*
 * Computes one number per record from a shape field: its length, a coordinate of its first or last
 * point, or the azimuth of its first or last segment. MakeShapeEvaluator picks the evaluator for a
 * function; Evaluate then takes the field's value from the record and hands it to that evaluator's
 * Measure. A missing value or an empty measurement comes out as a null pointer. The number is
 * stored in the evaluator itself, so a result must be used before the same evaluator runs again.
 */
#include <array>
#include <cmath>
#include <numbers>

#include "tables/formula_fields/nodes.h"
#include "values/convert/convertors.h"

namespace jvx::QFormulaParser {
namespace {

// A number that is computed from the value of a shape field.
class ShapeEvaluator : public OwnFieldEvaluator {
 public:
  const CRDataType* Evaluate(IM::CSTRecordI& record, EvalStack&) final {
    const Counted<CRDataType> value = record.GetValue(position());
    const std::optional<double> number = value ? Measure(value) : std::nullopt;
    if (!number) return nullptr;
    result_.SetValue(*number);
    return &result_;
  }

 protected:
  using OwnFieldEvaluator::OwnFieldEvaluator;

  // Evaluate tests the value first, so overrides may dereference it at once. Empty means that the
  // shape has no such number.
  virtual std::optional<double> Measure(const Counted<CRDataType>& value) = 0;

 private:
  CFLOAT64TypeImpl result_;
};

class CShapeLenEvaluator : public ShapeEvaluator {
 public:
  CShapeLenEvaluator(const CAttFieldI& field, const Counted<CDistanceCalculatorI>& calculator)
      : ShapeEvaluator(field), convertor_(calculator, ScaleOf(*field.GetFieldType()), 1) {}

 private:
  // A field of any type other than CShape32ITypedField is measured with a default CoordinateScale.
  static CoordinateScale ScaleOf(const CDFieldType& type) {
    const auto* typed = type.AsIf<CShape32ITypedField>();
    return typed ? CoordinateScale{typed->GetScale(), typed->GetOrigin()} : CoordinateScale{};
  }

  std::optional<double> Measure(const Counted<CRDataType>& value) override {
    const Counted<CRDataType> length = convertor_.Convert(value);
    if (!length) return std::nullopt;
    return length->As<CRFLOAT64Type>().GetValue();
  }

  CLengthConvertor convertor_;
};

enum class End { kFirst, kLast };

class CShapeCoordEvaluator : public ShapeEvaluator {
 public:
  CShapeCoordEvaluator(const CAttFieldI& field, End end, double PointF64::*coordinate)
      : ShapeEvaluator(field),
        convertor_(*field.GetFieldType()),
        end_(end),
        coordinate_(coordinate) {}

  void ClearCache() override { convertor_.ClearCache(); }

 private:
  std::optional<double> Measure(const Counted<CRDataType>& value) override {
    const Counted<CRDataType> converted = convertor_.Convert(value);
    const CShapeF64I* shape = converted ? converted->As<CRShapeF64IType>().shape() : nullptr;
    if (!shape) return std::nullopt;
    // The last point is that of part 0: with 5 points there, index 4 is read. A missing part
    // counts as 0 and is turned away before count - 1 could wrap around.
    const uint32_t count = end_ == End::kFirst ? 1 : shape->GetPartPointCount(0).value_or(0);
    PointF64 point;
    if (count == 0 || !shape->ReadExactly(count - 1, {&point, 1})) return std::nullopt;
    return point.*coordinate_;
  }

  CShapeUnitsConvertor convertor_;
  End end_;
  // Points to x or y, so that one class serves all four coordinate functions.
  double PointF64::*coordinate_;
};

// A segment without length points along the x axis.
double ComputeAzimuth(Point32 from, Point32 to) {
  constexpr double kDegreesPerRadian = 57.29577951308232;
  // Subtracting as doubles keeps coordinates that lie far apart from overflowing.
  const double dx = static_cast<double>(to.x) - from.x;
  const double dy = static_cast<double>(to.y) - from.y;
  // atan2 turns counterclockwise from the x axis, an azimuth clockwise from the y axis. So dx 0,
  // dy 1 gives 0 degrees and dx 1, dy 0 gives 90. For dx -1, dy 1 the angle is -pi/4, and the full
  // turn added below makes it 315 degrees.
  const double angle = std::numbers::pi / 2 - std::atan2(dy, dx);
  return (angle < 0 ? angle + 2 * std::numbers::pi : angle) * kDegreesPerRadian;
}

class CAzimuthEvaluator : public ShapeEvaluator {
 public:
  CAzimuthEvaluator(const CAttFieldI& field, End end) : ShapeEvaluator(field), end_(end) {}

 private:
  std::optional<double> Measure(const Counted<CRDataType>& value) override {
    const auto* stored = value->AsIf<CRShape32IType>();
    const CShape32I* shape = stored ? stored->shape() : nullptr;
    // The last segment starts at count - 2: of 5 points it takes 3 and 4. Fewer than two points
    // make no segment, and testing that first keeps the subtraction from wrapping. With exactly
    // two points both ends give the same segment.
    const uint32_t count = shape ? shape->GetPartPointCount(0).value_or(0) : 0;
    std::array<Point32, 2> segment;
    if (count < 2 || !shape->GetPointsAt(0, end_ == End::kFirst ? 0 : count - 2, segment)) {
      return std::nullopt;
    }
    return ComputeAzimuth(segment[0], segment[1]);
  }

  End end_;
};

// Null when DescribeShapeField does not know the field's type, so no convertor is built for it.
Evaluator MakeCoordinate(const CAttFieldI& field, End end, double PointF64::*coordinate) {
  if (!DescribeShapeField(*field.GetFieldType())) return nullptr;
  return MakeCounted<CShapeCoordEvaluator>(field, end, coordinate);
}

}  // namespace

Evaluator MakeShapeEvaluator(ShapeFunction function, const CAttFieldI& field,
                             const Counted<CDistanceCalculatorI>& calculator) {
  switch (function) {
    case ShapeFunction::kLength:
      if (!calculator) return nullptr;
      return MakeCounted<CShapeLenEvaluator>(field, calculator);
    case ShapeFunction::kFirstPointX:
      return MakeCoordinate(field, End::kFirst, &PointF64::x);
    case ShapeFunction::kFirstPointY:
      return MakeCoordinate(field, End::kFirst, &PointF64::y);
    case ShapeFunction::kLastPointX:
      return MakeCoordinate(field, End::kLast, &PointF64::x);
    case ShapeFunction::kLastPointY:
      return MakeCoordinate(field, End::kLast, &PointF64::y);
    case ShapeFunction::kFromAzimuth:
      return MakeCounted<CAzimuthEvaluator>(field, End::kFirst);
    case ShapeFunction::kToAzimuth:
      return MakeCounted<CAzimuthEvaluator>(field, End::kLast);
  }
  return nullptr;
}

}  // namespace jvx::QFormulaParser
