// Where a shape's label goes. Each answers nothing when the shape cannot be read.

#pragma once

#include <optional>

#include "values/geometry/shape.h"

namespace jvx {

std::optional<PointF64> ExtentCentreLabelPoint(const CShapeF64I& shape);

// The middle vertex of the middle part, or halfway between its two middle vertices.
std::optional<PointF64> LineLabelPoint(const CShapeF64I& shape);

// Of a 50 by 50 grid over the extent, the point inside that is farthest from the boundary along
// the axes; (0, 0) when none is inside. Rings must be closed, and holes run the other way round.
std::optional<PointF64> ComputePolygonPoint(const CShapeF64I& shape);

}  // namespace jvx
