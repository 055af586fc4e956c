#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/counted.h"
#include "values/geometry/shape.h"
#include "values/value.h"

namespace jvx {

// Shows an integer shape in real units without copying it. The view is a shape and, at once, the
// value that holds this shape. It keeps its source alive, and may be pointed at one after another.
class CShape32I2ShapeF64I final : public CountedObject, public CShapeF64I, public CRShapeF64IType {
 public:
  static constexpr uint32_t kMaxBatch = 4096;

  // Without a `type` the view has that of its source.
  explicit CShape32I2ShapeF64I(const CoordinateScale& scale,
                               std::optional<ShapeType> type = std::nullopt,
                               Residence residence = Residence::kHeap)
      : CountedObject(nullptr, residence), scale_(scale), declared_type_(type) {}

  // An empty `source` makes the view a null value. So does one whose parts cannot be counted, and
  // the answer is then false.
  bool SetShape(Counted<CShape32I> source);

  Counted<CShapeF64I> GetShape() const override;

  ShapeType GetShapeType() const override;
  std::optional<RectF64> GetExtent() const override;
  std::optional<PointF64> GetLabelPoint() const override;
  uint32_t GetPartCount() const override { return static_cast<uint32_t>(part_ends_.size()); }
  std::optional<uint32_t> GetPartPointCount(uint32_t part) const override;
  uint32_t GetPointCount() const override { return PartStart(GetPartCount()); }
  uint32_t GetMaxBatch() const override { return kMaxBatch; }
  std::optional<uint32_t> ReadPoints(uint32_t start, std::span<PointF64> points) const override;

 private:
  uint32_t PartStart(uint32_t part) const { return part == 0 ? 0 : part_ends_[part - 1]; }

  CoordinateScale scale_;
  std::optional<ShapeType> declared_type_;
  Counted<CShape32I> source_;
  std::vector<uint32_t> part_ends_;
  mutable std::vector<Point32> batch_;  // grows to at most kMaxBatch
};

}  // namespace jvx
