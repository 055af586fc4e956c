// Planar tests. They compare exactly, without a tolerance, and allocate nothing.

#pragma once

#include <optional>
#include <span>

#include "values/geometry/primitives.h"

namespace jvx {

// Segments include their ends, and may have no length.
bool SegmentsMeet(PointF64 p1, PointF64 p2, PointF64 q1, PointF64 q2);

enum class Closure { kOpen, kClosed };

bool SegmentMeetsPolyline(PointF64 p1, PointF64 p2, std::span<const PointF64> points,
                          Closure closure);

// Both rings are taken as closed.
bool RingEdgesMeet(std::span<const PointF64> a, std::span<const PointF64> b);

// Touching counts.
bool PointSetExtentsOverlap(std::span<const PointF64> a, std::span<const PointF64> b);

struct RingMode {
  bool boundary_inside = false;
  bool even_odd = false;  // rather than the winding rule
};

// The ring may be given open or closed. A ring of one vertex holds that point in every mode.
bool PointInRing(RingMode mode, std::span<const PointF64> ring, PointF64 point);

struct NearestPoint {
  PointF64 point;
  double distance = 0;
};

NearestPoint DistancePointToSegment(PointF64 a, PointF64 b, PointF64 point);

struct NearestOnPolyline : NearestPoint {
  double fraction = 0;  // of the line's length that lies before the point
};

// Of equally near edges the first wins. Empty for fewer than two points.
std::optional<NearestOnPolyline> DistancePointToPolyline(PointF64 point,
                                                         std::span<const PointF64> line);

}  // namespace jvx
