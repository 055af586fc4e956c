/*
 * Turns nested lists of points into the flat form that shapes are built from, and reads shapes
 * back into nested lists for comparison.
 */
#include "values/shape_builders.h"

#include <gtest/gtest.h>

#include <ostream>

#include "values/geometry/memory_shape.h"

namespace jvx {
namespace {

// Parts are laid end to end, with their sizes kept beside them: parts of 2 and 1 points give sizes
// {2, 1} and three points.
template <typename Shape, typename Point>
Counted<Shape> MakeShape(ShapeType type, const std::vector<std::vector<Point>>& parts) {
  std::vector<uint32_t> sizes;
  std::vector<Point> points;
  for (const std::vector<Point>& part : parts) {
    sizes.push_back(static_cast<uint32_t>(part.size()));
    points.insert(points.end(), part.begin(), part.end());
  }
  return MakeCounted<Shape>(type, sizes, points);
}

}  // namespace

Counted<CShape32I> MakeShape32(ShapeType type, const Parts32& parts) {
  return MakeShape<CShape32Im1>(type, parts);
}

Counted<CShapeF64I> MakeShapeF64(ShapeType type, const PartsF64& parts) {
  return MakeShape<CStShpF64Im>(type, parts);
}

// Closed, and counterclockwise when low really is below high. Swapping the two y values reverses
// it, which makes a hole.
std::vector<PointF64> BoxRing(PointF64 low, PointF64 high) {
  return {low, {high.x, low.y}, high, {low.x, high.y}, low};
}

Parts32 PartsOf(const CShape32I& shape) {
  Parts32 parts;
  for (uint32_t part = 0; part < shape.GetPartCount(); ++part) {
    auto& points = parts.emplace_back(shape.GetPartPointCount(part).value());
    // An empty part is skipped, as there is nothing to read into.
    EXPECT_TRUE(points.empty() || shape.GetPoints(part, points)) << "part " << part;
  }
  return parts;
}

PartsF64 PartsOf(const CShapeF64I& shape) {
  PartsF64 parts;
  uint32_t start = 0;
  for (uint32_t part = 0; part < shape.GetPartCount(); ++part) {
    const uint32_t count = shape.GetPartPointCount(part).value();
    // Double shapes number their points across parts, so each part starts where the previous ones
    // end.
    EXPECT_TRUE(shape.ReadExactly(start, parts.emplace_back(count))) << "part " << part;
    start += count;
  }
  return parts;
}

// GoogleTest finds this through the namespace of the point and uses it in failure messages.
void PrintTo(const Point32& point, std::ostream* out) {
  *out << '(' << point.x << ", " << point.y << ')';
}

void PrintTo(const PointF64& point, std::ostream* out) {
  *out << '(' << point.x << ", " << point.y << ')';
}

}  // namespace jvx
