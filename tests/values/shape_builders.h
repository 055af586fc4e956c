// Shapes written as lists of parts:  MakeShapeF64(ShapeType::kLine, {{{0, 0}, {3, 4}}})

#pragma once

#include <iosfwd>
#include <vector>

#include "base/counted.h"
#include "values/geometry/shape.h"

namespace jvx {

using Parts32 = std::vector<std::vector<Point32>>;
using PartsF64 = std::vector<std::vector<PointF64>>;

Counted<CShape32I> MakeShape32(ShapeType type, const Parts32& parts);
Counted<CShapeF64I> MakeShapeF64(ShapeType type, const PartsF64& parts);

// A closed ring, counter-clockwise when `low` is the lower left corner.
std::vector<PointF64> BoxRing(PointF64 low, PointF64 high);

// Reads a shape back. A part that cannot be read fails the test.
Parts32 PartsOf(const CShape32I& shape);
PartsF64 PartsOf(const CShapeF64I& shape);

// For the messages of failed tests.
void PrintTo(const Point32& point, std::ostream* out);
void PrintTo(const PointF64& point, std::ostream* out);

}  // namespace jvx
