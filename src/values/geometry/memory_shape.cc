/*
 * Holds shapes in memory, with 32-bit or double coordinates, as one flat list of points divided
 * into parts. Both SetShape methods check the part sizes before they change any member, so a
 * refused shape leaves the old one in place. CShape32Im1 keeps running part starts and its bounds;
 * CStShpF64Im keeps plain sizes and works out its label point on demand.
 */
#include "values/geometry/memory_shape.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "base/exception.h"
#include "values/geometry/label_point.h"

namespace jvx {
namespace {

void CheckPartSizes(std::span<const uint32_t> part_sizes, size_t point_count) {
  ThrowMemoryExceptionIfFalse(std::in_range<int32_t>(point_count) &&
                              std::in_range<int32_t>(part_sizes.size()));
  // Summed in 64 bits, because 32-bit sizes could wrap round to the right total.
  ThrowNotSupportedIfFalse(std::accumulate(part_sizes.begin(), part_sizes.end(), uint64_t{0}) ==
                           point_count);
}

// Takes 64-bit arguments so that the sum of two extreme 32-bit coordinates cannot overflow. From 1
// to 4 the centre is 3.
int32_t Centre(int64_t min, int64_t max) { return static_cast<int32_t>((min + max + 1) / 2); }

}  // namespace

CShape32Im1::CShape32Im1(ShapeType type, std::span<const uint32_t> part_sizes,
                         std::vector<Point32> points) {
  SetShape(type, part_sizes, std::move(points));
}

void CShape32Im1::SetShape(ShapeType type, std::span<const uint32_t> part_sizes,
                           std::vector<Point32> points) {
  CheckPartSizes(part_sizes, points.size());
  part_starts_.resize(part_sizes.size() + 1);
  // Sizes 3 and 2 give the starts 0, 3 and 5. The first entry stays 0 from the resize, and the
  // extra last one lets GetPartPointCount subtract neighbours for every part.
  std::partial_sum(part_sizes.begin(), part_sizes.end(), part_starts_.begin() + 1);
  type_ = type;
  points_ = std::move(points);
  // Starting from the first point discards the bounds of an earlier shape. Without points the old
  // bounds remain, so the getters test for that before they use them.
  if (!points_.empty()) min_ = max_ = points_.front();
  for (const Point32& point : points_) {
    min_ = {std::min(min_.x, point.x), std::min(min_.y, point.y)};
    max_ = {std::max(max_.x, point.x), std::max(max_.y, point.y)};
  }
}

std::optional<Extent32> CShape32Im1::GetExtent() const {
  if (points_.empty()) return std::nullopt;
  return WithEndsPast({min_.x, min_.y, max_.x, max_.y});
}

std::optional<Point32> CShape32Im1::GetLabelPoint() const {
  if (points_.empty()) return std::nullopt;
  if (type_ == ShapeType::kPoint) return points_.front();
  return Point32{Centre(min_.x, max_.x), Centre(min_.y, max_.y)};
}

uint32_t CShape32Im1::GetPartCount() const {
  return static_cast<uint32_t>(part_starts_.size() - 1);
}

std::optional<uint32_t> CShape32Im1::GetPartPointCount(uint32_t part) const {
  if (part >= GetPartCount()) return std::nullopt;
  return part_starts_[part + 1] - part_starts_[part];
}

bool CShape32Im1::GetPointsAt(uint32_t part, uint32_t start, std::span<Point32> points) const {
  // All or nothing: a range that runs past the part copies no points. An unknown part counts as 0
  // points, so it is refused before part_starts_ is indexed.
  if (points.empty() || start + points.size() > GetPartPointCount(part).value_or(0)) return false;
  std::copy_n(points_.begin() + part_starts_[part] + start, points.size(), points.begin());
  return true;
}

CStShpF64Im::CStShpF64Im(ShapeType type, std::vector<uint32_t> part_sizes,
                         std::vector<PointF64> points) {
  SetShape(type, std::move(part_sizes), std::move(points));
}

void CStShpF64Im::SetShape(ShapeType type, std::vector<uint32_t> part_sizes,
                           std::vector<PointF64> points) {
  CheckPartSizes(part_sizes, points.size());
  // Stricter than CShape32Im1, which accepts a shape without points and parts of size 0.
  ThrowNotSupportedIfFalse(!points.empty() && std::ranges::count(part_sizes, 0u) == 0);
  type_ = type;
  part_sizes_ = std::move(part_sizes);
  points_ = std::move(points);
  extent_ = ExtentOf(points_);
  // The cached label belongs to the old points.
  label_point_.reset();
}

std::optional<PointF64> CStShpF64Im::GetLabelPoint() const {
  // Computed on the first call, as the polygon scan is costly. An empty result is not remembered,
  // and the next call tries again.
  if (!label_point_) {
    label_point_ = type_ == ShapeType::kLine      ? LineLabelPoint(*this)
                   : type_ == ShapeType::kPolygon ? ComputePolygonPoint(*this)
                                                  : ExtentCentreLabelPoint(*this);
  }
  return label_point_;
}

std::optional<uint32_t> CStShpF64Im::GetPartPointCount(uint32_t part) const {
  if (part >= part_sizes_.size()) return std::nullopt;
  return part_sizes_[part];
}

std::optional<uint32_t> CStShpF64Im::ReadPoints(uint32_t start, std::span<PointF64> points) const {
  if (start >= points_.size()) return std::nullopt;
  // Clips at the end of the points, regardless of parts: with 10 points, a start of 8 and room for
  // 5, it copies 2 and returns 2.
  const size_t count = std::min(points.size(), points_.size() - start);
  std::copy_n(points_.begin() + start, count, points.begin());
  return static_cast<uint32_t>(count);
}

}  // namespace jvx
