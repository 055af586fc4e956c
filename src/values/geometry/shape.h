// A shape is the value of a shape field: parts, each a run of points.
//
// An empty answer, or false, means that the shape has no such thing. A shape that is decoded on
// demand throws when its data is damaged. Shapes are used by one thread at a time.

#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "values/geometry/primitives.h"

namespace jvx {

// Files may hold other codes as well.
enum class ShapeType : uint32_t { kPoint = 0, kLine = 1, kPolygon = 2, kMultipoint = 3 };

// A shape in stored coordinates. Its field type says how they become real units.
class CShape32I {
 public:
  virtual ~CShape32I() = default;

  virtual ShapeType GetShapeType() const = 0;
  virtual std::optional<Extent32> GetExtent() const = 0;
  virtual std::optional<Point32> GetLabelPoint() const = 0;
  virtual uint32_t GetPartCount() const = 0;
  virtual std::optional<uint32_t> GetPartPointCount(uint32_t part) const = 0;
  // Fills all of `points`. False when that is empty or reaches past the end of the part.
  virtual bool GetPointsAt(uint32_t part, uint32_t start, std::span<Point32> points) const = 0;
  // The points of a part where the shape keeps them side by side, to be read without a copy; empty
  // where it does not, and GetPointsAt must copy them.
  virtual std::span<const Point32> BorrowPoints(uint32_t /*part*/) const { return {}; }

  bool GetPoints(uint32_t part, std::span<Point32> points) const {
    return GetPointsAt(part, 0, points);
  }
  std::optional<Point32> GetPoint(uint32_t part, uint32_t index) const {
    Point32 point;
    if (!GetPointsAt(part, index, {&point, 1})) return std::nullopt;
    return point;
  }
};

// A shape in real units. The points of all its parts are numbered in one sequence.
class CShapeF64I {
 public:
  virtual ~CShapeF64I() = default;

  virtual ShapeType GetShapeType() const = 0;
  virtual std::optional<RectF64> GetExtent() const = 0;
  virtual std::optional<PointF64> GetLabelPoint() const = 0;
  virtual uint32_t GetPartCount() const = 0;
  virtual std::optional<uint32_t> GetPartPointCount(uint32_t part) const = 0;
  // Of all parts together.
  virtual uint32_t GetPointCount() const = 0;
  // How many points are read in one step. ReadPoints takes more than that too.
  virtual uint32_t GetMaxBatch() const = 0;
  // Fills `points` as far as the shape reaches, and says how many it read.
  virtual std::optional<uint32_t> ReadPoints(uint32_t start, std::span<PointF64> points) const = 0;

  // True when all of `points` was filled.
  bool ReadExactly(uint32_t start, std::span<PointF64> points) const {
    return points.empty() || ReadPoints(start, points) == points.size();
  }
};

}  // namespace jvx
