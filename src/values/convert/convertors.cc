/*
 * Computes derived values: shapes in real units, group numbers and lengths of lines. Views and
 * number holders come from caches through Acquire and are filled before they are returned, while
 * double shapes are copied afresh. An empty pointer reports a value that could not be converted.
 */
#include "values/convert/convertors.h"

#include "base/exception.h"
#include "values/convert/copy.h"

namespace jvx {
namespace {

// These two overloads let Measure read either kind of shape. Here 0 is a part number; in the
// overload for doubles it is the index of the first point.
bool ReadFirstPart(const CShape32I& shape, std::span<Point32> points) {
  return shape.GetPoints(0, points);
}

bool ReadFirstPart(const CShapeF64I& shape, std::span<PointF64> points) {
  return shape.ReadExactly(0, points);
}

}  // namespace

CShapeUnitsConvertor::CShapeUnitsConvertor(const CDFieldType& source)
    : source_kind_(source.GetKind() == FieldKind::kShapeF64 ? ValueKind::kShapeF64
                                                            : ValueKind::kShape32) {
  const std::optional<ShapeFieldInfo> info = DescribeShapeField(source);
  // The initializer labels anything but a double shape as kShape32, so this test is what keeps
  // other fields out.
  if (!info) ThrowNotSupportedException();
  source_ = *info;
}

Counted<CDFieldType> CShapeUnitsConvertor::GetFieldType() const {
  return CShpF64FFact{source_.shape_type, source_.param1, source_.param2}.CreateField();
}

Counted<CRDataType> CShapeUnitsConvertor::Convert(const Counted<CRDataType>& value) {
  if (value->GetType() != source_kind_) return nullptr;
  // A null shape is a valid input and gives a null holder, not a failure.
  if (value->IsNull()) return MakeCounted<CStShapeF64TImpl>();

  if (const auto* stored = value->AsIf<CRShape32IType>()) {
    // The field's shape type overrules the shape's own only when the field is fully described.
    Counted<CShape32I2ShapeF64I> view =
        views_.Acquire(source_.coordinates, source_.param1 ? source_.shape_type : std::nullopt);
    if (!view->SetShape(stored->GetShape())) return nullptr;
    return view;
  }
  Counted<CShapeF64I> copy =
      CopyShape(*value->As<CRShapeF64IType>().shape(), source_.coordinates.scale);
  if (!copy) return nullptr;
  return MakeCounted<CStShapeF64TImpl>(std::move(copy));
}

Counted<CRDataType> CGroupDataConvertor::Convert(const Counted<CRDataType>& value) {
  Counted<CUINT32TypeImpl> result = results_.Acquire();
  result->SetValue(groups_.Convert(*value).value_or(0));
  return result;
}

template <typename Shape, typename Point>
std::optional<double> CLengthConvertor::Measure(const Shape* shape,
                                                std::vector<Point>& points) const {
  // A null shape ends here without a length, whereas a readable part with no points or one point
  // measures 0.
  const std::optional<uint32_t> count = shape ? shape->GetPartPointCount(0) : std::nullopt;
  if (!count) return std::nullopt;
  points.resize(*count);
  if (!points.empty() && !ReadFirstPart(*shape, points)) return std::nullopt;

  double length = 0;
  for (size_t i = 1; i < points.size(); ++i) {
    // Points are scaled before measuring, because the calculator is given real coordinates. One
    // failed step voids the whole length, so a partial sum is never returned.
    const std::optional<double> step = calculator_->GetDistance(
        scale_.ToReal(points[i - 1].x, points[i - 1].y), scale_.ToReal(points[i].x, points[i].y));
    if (!step) return std::nullopt;
    length += *step;
  }
  return length;
}

Counted<CRDataType> CLengthConvertor::Convert(const Counted<CRDataType>& value) {
  std::optional<double> length;
  if (const auto* stored = value->AsIf<CRShape32IType>()) {
    length = Measure(stored->shape(), integer_points_);
  } else if (const auto* real = value->AsIf<CRShapeF64IType>()) {
    length = Measure(real->shape(), double_points_);
  }
  if (!length) return nullptr;
  Counted<CFLOAT64TypeImpl> result = results_.Acquire();
  // The factor applies once to the sum: 1500 with a factor of 0.001 gives 1.5.
  result->SetValue(*length * factor_);
  return result;
}

void CLengthConvertor::ClearCache() {
  results_.Clear();
  // Assigning new vectors gives the memory back; clear() would keep the capacity.
  integer_points_ = std::vector<Point32>();
  double_points_ = std::vector<PointF64>();
}

}  // namespace jvx
