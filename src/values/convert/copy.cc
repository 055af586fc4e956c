/*
 * Copies values into new holders, either counted or embedded in an owner. CopyStored does the work
 * for both and takes the way of allocating as its Maker parameter; it shares shapes and objects,
 * and drops the null state of numbers, dates and times. The public functions around it decide what
 * a null becomes, and the counted path replaces sharing with CopyShape, so that its shapes are
 * independent of the source.
 */
#include "values/convert/copy.h"

#include <utility>
#include <vector>

#include "values/geometry/memory_shape.h"

namespace jvx {
namespace {

// Empty when a part cannot be counted or has no points.
template <typename Shape>
std::optional<std::vector<uint32_t>> PartSizesOf(const Shape& shape) {
  std::vector<uint32_t> sizes;
  for (uint32_t part = 0; part < shape.GetPartCount(); ++part) {
    // A failed count and an empty part are treated alike. A shape with no parts at all passes,
    // with an empty list.
    sizes.push_back(shape.GetPartPointCount(part).value_or(0));
    if (sizes.back() == 0) return std::nullopt;
  }
  return sizes;
}

// Allocation policy for CopyStored: Result is what the function returns, and Make builds the
// concrete holder, which converts to it.
struct CountedMaker {
  using Result = Counted<CRDataType>;

  template <typename Holder>
  static Counted<Holder> Make(auto... content) {
    return MakeCounted<Holder>(std::move(content)...);
  }
};

struct EmbeddedMaker {
  using Result = std::unique_ptr<CRDTypeImplI>;

  template <typename Holder>
  static std::unique_ptr<Holder> Make(auto... content) {
    return std::make_unique<Holder>(std::move(content)...);
  }
};

// A holder of what `value` has stored. Shapes and objects are shared. Only null texts, shapes and
// objects stay null.
template <typename Maker>
typename Maker::Result CopyStored(const CRDataType& value) {
  switch (value.GetType()) {
    case ValueKind::kFloat64:
      return Maker::template Make<CFLOAT64TypeImpl>(value.As<CRFLOAT64Type>().GetValue());
    case ValueKind::kInt32:
      return Maker::template Make<CINT32TypeImpl>(value.As<CRINT32Type>().GetValue());
    case ValueKind::kUInt32:
      return Maker::template Make<CUINT32TypeImpl>(value.As<CRUINT32Type>().GetValue());
    case ValueKind::kFixedPt:
      return Maker::template Make<CFixedPtTypeImpl>(value.As<CRFixedPtType>().GetValue());
    case ValueKind::kShape32:
      return Maker::template Make<CStShape32TImpl>(value.As<CRShape32IType>().GetShape());
    case ValueKind::kShapeF64:
      return Maker::template Make<CStShapeF64TImpl>(value.As<CRShapeF64IType>().GetShape());
    case ValueKind::kString: {
      auto copy = Maker::template Make<CStringTypeImpl>();
      // The holder is left untouched when there is no text, which is how a null string stays null.
      if (const auto text = value.As<CRStringType>().GetText()) copy->SetText(*text);
      return copy;
    }
    case ValueKind::kDate: {
      auto copy = Maker::template Make<CDateTypeImpl>();
      copy->SetDate(value.As<CRDateType>().GetValue());
      return copy;
    }
    case ValueKind::kTime: {
      auto copy = Maker::template Make<CTimeTypeImpl>();
      copy->SetDateTime(value.As<CRTimeType>().GetValue());
      return copy;
    }
    case ValueKind::kVoid: {
      auto copy = Maker::template Make<CVoidTypeImpl>();
      if (VoidObjectI* object = value.As<CRVoidType>().GetObject()) copy->SetObject(*object);
      return copy;
    }
  }
  return nullptr;
}

// Keeps two cases apart: no shape gives a null holder, while a shape that cannot be copied gives
// an empty pointer.
template <typename Holder, typename Shape>
Counted<CRDataType> HoldCopyOf(const Shape* shape) {
  if (!shape) return MakeCounted<Holder>();
  Counted<Shape> copy = CopyShape(*shape);
  if (!copy) return nullptr;
  return MakeCounted<Holder>(std::move(copy));
}

std::unique_ptr<CRDTypeImplI> CopyForOwner(const CRDataType& value, CMyUnknownI* owner) {
  std::unique_ptr<CRDTypeImplI> copy = CopyStored<EmbeddedMaker>(value);
  copy->SetOwner(owner);
  return copy;
}

}  // namespace

Counted<CShapeF64I> CopyShape(const CShapeF64I& shape, double factor) {
  std::optional<std::vector<uint32_t>> sizes = PartSizesOf(shape);
  std::vector<PointF64> points(shape.GetPointCount());
  // The test for no points also catches a shape without parts, for which PartSizesOf succeeds.
  if (!sizes || points.empty() || !shape.ReadExactly(0, points)) return nullptr;
  // Scaling works on the points just read, so the source shape keeps its coordinates.
  for (PointF64& point : points) point = {point.x * factor, point.y * factor};
  return MakeCounted<CStShpF64Im>(shape.GetShapeType(), std::move(*sizes), std::move(points));
}

Counted<CShape32I> CopyShape(const CShape32I& shape) {
  const std::optional<std::vector<uint32_t>> sizes = PartSizesOf(shape);
  if (!sizes) return nullptr;
  std::vector<Point32> points;
  for (uint32_t part = 0; part < sizes->size(); ++part) {
    // Each part is read into the tail that was just added. With sizes 3 and 2, the first read
    // fills points 0 to 2, then the vector grows to 5 and the second fills points 3 and 4. Without
    // parts the loop is skipped and the copy has no points.
    points.resize(points.size() + (*sizes)[part]);
    if (!shape.GetPoints(part, std::span(points).last((*sizes)[part]))) return nullptr;
  }
  return MakeCounted<CShape32Im1>(shape.GetShapeType(), *sizes, std::move(points));
}

namespace QHelperVisitors {

Counted<CRDataType> CCopyRDataType::Copy(const CRDataType& value) {
  // Shapes must be handled before CopyStored, which would share them. Null fixed-point numbers,
  // dates and times must be stopped here as well, since CopyStored would return them as ordinary
  // values.
  switch (value.GetType()) {
    case ValueKind::kShape32:
      return HoldCopyOf<CStShape32TImpl>(value.As<CRShape32IType>().shape());
    case ValueKind::kShapeF64:
      return HoldCopyOf<CStShapeF64TImpl>(value.As<CRShapeF64IType>().shape());
    case ValueKind::kFixedPt:
    case ValueKind::kDate:
    case ValueKind::kTime:
      if (value.IsNull()) return nullptr;
      break;
    default:
      break;
  }
  Counted<CRDataType> copy = CopyStored<CountedMaker>(value);
  // The object of a Void value may refuse to be held.
  return copy->IsNull() && !value.IsNull() ? nullptr : copy;
}

std::unique_ptr<CRDTypeImplI> CCopyRDTypeImpl::Copy(const CRDataType& value, CMyUnknownI* owner) {
  const ValueKind kind = value.GetType();
  const bool is_reference =
      kind == ValueKind::kShape32 || kind == ValueKind::kShapeF64 || kind == ValueKind::kVoid;
  // A null string is not among the reference kinds, so it goes on to CopyForOwner and comes back
  // as a null holder.
  return is_reference && value.IsNull() ? nullptr : CopyForOwner(value, owner);
}

std::unique_ptr<CRDTypeImplI> CCopyRDTypeImpl::CopyKeepingNull(const CRDataType& value,
                                                               CMyUnknownI* owner) {
  std::unique_ptr<CRDTypeImplI> copy = CopyForOwner(value, owner);
  // The null state is set last because CopyStored makes a number, date or time that is not null
  // even from a null source.
  if (value.IsNull()) copy->SetNull();
  return copy;
}

}  // namespace QHelperVisitors
}  // namespace jvx
