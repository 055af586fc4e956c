// Shapes that own their points. Make them with MakeCounted.

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "values/geometry/shape.h"

namespace jvx {

class CShape32Im1 : public CShape32I {
 public:
  CShape32Im1() = default;
  CShape32Im1(ShapeType type, std::span<const uint32_t> part_sizes, std::vector<Point32> points);

  // Throws CNotSupportedException unless the sizes add up to the number of points.
  void SetShape(ShapeType type, std::span<const uint32_t> part_sizes, std::vector<Point32> points);

  ShapeType GetShapeType() const override { return type_; }
  std::optional<Extent32> GetExtent() const override;
  // The point of a point shape; the centre of the extent for any other.
  std::optional<Point32> GetLabelPoint() const override;
  uint32_t GetPartCount() const override;
  std::optional<uint32_t> GetPartPointCount(uint32_t part) const override;
  bool GetPointsAt(uint32_t part, uint32_t start, std::span<Point32> points) const override;

 private:
  ShapeType type_ = ShapeType::kPoint;
  std::vector<Point32> points_;
  std::vector<uint32_t> part_starts_ = {0};  // one entry for each part, then the total
  Point32 min_;
  Point32 max_;
};

class CStShpF64Im : public CShapeF64I {
 public:
  CStShpF64Im() = default;
  CStShpF64Im(ShapeType type, std::vector<uint32_t> part_sizes, std::vector<PointF64> points);

  // Throws CNotSupportedException when there are no points, a part has none, or the sizes do not
  // add up to the number of points.
  void SetShape(ShapeType type, std::vector<uint32_t> part_sizes, std::vector<PointF64> points);

  ShapeType GetShapeType() const override { return type_; }
  std::optional<RectF64> GetExtent() const override { return extent_; }
  std::optional<PointF64> GetLabelPoint() const override;
  uint32_t GetPartCount() const override { return static_cast<uint32_t>(part_sizes_.size()); }
  std::optional<uint32_t> GetPartPointCount(uint32_t part) const override;
  uint32_t GetPointCount() const override { return static_cast<uint32_t>(points_.size()); }
  uint32_t GetMaxBatch() const override { return GetPointCount(); }
  std::optional<uint32_t> ReadPoints(uint32_t start, std::span<PointF64> points) const override;

 private:
  ShapeType type_ = ShapeType::kLine;
  std::vector<PointF64> points_;
  std::vector<uint32_t> part_sizes_;
  RectF64 extent_;
  mutable std::optional<PointF64> label_point_;
};

}  // namespace jvx
