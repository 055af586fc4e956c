/*
 * Presents an integer shape in real units, converting coordinates only when they are asked for.
 * SetShape stores running totals of the points in the parts, and from these totals come the part
 * sizes, the part starts and the place where a read begins. ReadPoints goes through a scratch
 * buffer that belongs to the view, so two reads of one view must not run at once.
 */
#include "values/geometry/shape_view.h"

#include <algorithm>
#include <utility>

namespace jvx {

bool CShape32I2ShapeF64I::SetShape(Counted<CShape32I> source) {
  // The view is null until the new source has been read, for reading may throw.
  ShowShape(nullptr);
  source_.Reset();
  part_ends_.clear();
  if (!source) return true;

  const uint32_t part_count = source->GetPartCount();
  uint32_t total = 0;
  for (uint32_t part = 0; part < part_count; ++part) {
    const std::optional<uint32_t> count = source->GetPartPointCount(part);
    // The totals number the points of the whole shape, so their sum must fit 32 bits. Parts of 3,
    // 0 and 4 points give the ends 3, 3 and 7.
    if (!count || __builtin_add_overflow(total, *count, &total)) {
      part_ends_.clear();
      return false;
    }
    part_ends_.push_back(total);
  }
  source_ = std::move(source);
  ShowShape(this);
  return true;
}

// The shape handed out is the view itself, so a later SetShape changes what its holder sees.
Counted<CShapeF64I> CShape32I2ShapeF64I::GetShape() const {
  if (IsNull()) return nullptr;
  // Nothing can be changed through a CShapeF64I.
  return Share<CShapeF64I>(const_cast<CShape32I2ShapeF64I*>(this));
}

ShapeType CShape32I2ShapeF64I::GetShapeType() const {
  if (declared_type_) return *declared_type_;
  return source_ ? source_->GetShapeType() : ShapeType::kPoint;
}

std::optional<RectF64> CShape32I2ShapeF64I::GetExtent() const {
  if (!source_) return std::nullopt;
  // The type shown decides, not the source's own: a source shown as a point gets the extent of its
  // label point, without width or height.
  if (GetShapeType() == ShapeType::kPoint) {
    const std::optional<PointF64> point = GetLabelPoint();
    if (!point) return std::nullopt;
    return RectF64{point->x, point->y, point->x, point->y};
  }
  const std::optional<Extent32> stored = source_->GetExtent();
  if (!stored) return std::nullopt;
  const auto [x_min, x_end] = std::minmax(stored->x_min, stored->x_end);
  const auto [y_min, y_end] = std::minmax(stored->y_min, stored->y_end);
  const PointF64 low = scale_.ToReal(x_min, y_min);
  const PointF64 high = scale_.ToReal(LargestReached(x_end), LargestReached(y_end));
  // The y values change places: the one scaled from the larger integer y goes second.
  return RectF64{low.x, high.y, high.x, low.y};
}

std::optional<PointF64> CShape32I2ShapeF64I::GetLabelPoint() const {
  const std::optional<Point32> point = source_ ? source_->GetLabelPoint() : std::nullopt;
  if (!point) return std::nullopt;
  return scale_.ToReal(point->x, point->y);
}

std::optional<uint32_t> CShape32I2ShapeF64I::GetPartPointCount(uint32_t part) const {
  if (part >= GetPartCount()) return std::nullopt;
  return part_ends_[part] - PartStart(part);
}

std::optional<uint32_t> CShape32I2ShapeF64I::ReadPoints(uint32_t start,
                                                        std::span<PointF64> points) const {
  uint32_t part = 0;
  if (start > 0) {
    // Finds the first part that ends after `start`, passing over empty ones. With the ends 3, 3
    // and 7, point 3 lies in part 2, and point 7 in none.
    part = static_cast<uint32_t>(std::ranges::upper_bound(part_ends_, start) - part_ends_.begin());
    if (part == GetPartCount()) return std::nullopt;
  }
  if (points.empty()) return 0;
  if (!source_ || part_ends_.empty()) return std::nullopt;

  uint32_t read = 0;
  while (read < points.size() && part < GetPartCount()) {
    const uint32_t next = start + read;
    // A batch stops at the end of its part, since the source is read by part and position within
    // it.
    const size_t count =
        std::min<size_t>({kMaxBatch, points.size() - read, part_ends_[part] - next});
    if (batch_.size() < count) batch_.resize(count);
    const std::span<Point32> batch(batch_.data(), count);
    if (!source_->GetPointsAt(part, next - PartStart(part), batch)) return std::nullopt;
    for (const Point32& point : batch) points[read++] = scale_.ToReal(point.x, point.y);
    if (start + read == part_ends_[part]) ++part;
  }
  return read;
}

}  // namespace jvx
