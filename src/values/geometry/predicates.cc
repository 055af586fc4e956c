/*
 * Answers whether segments, polylines and rings touch, whether a ring holds a point, and where on
 * a segment or polyline the point nearest to another lies. SegmentsMeet carries the touching
 * tests: SegmentMeetsPolyline applies it along a run of points, and RingEdgesMeet repeats that for
 * the edges of a second ring. PointInRing instead feeds edges to a RingScanner and sums the
 * crossings. No state outlives a call.
 */
#include "values/geometry/predicates.h"

#include <algorithm>
#include <cmath>

#include "values/geometry/ring_scanner.h"

namespace jvx {
namespace {

// The ends of these intervals may come in either order.
bool IsBetween(double value, double a, double b) {
  return std::min(a, b) <= value && value <= std::max(a, b);
}

// The larger start must not pass the smaller end, so 5..2 and 5..9 overlap at 5.
bool IntervalsOverlap(double a1, double a2, double b1, double b2) {
  return std::max(std::min(a1, a2), std::min(b1, b2)) <=
         std::min(std::max(a1, a2), std::max(b1, b2));
}

double Distance(PointF64 a, PointF64 b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool ParallelSegmentsMeet(PointF64 p1, PointF64 p2, PointF64 q1, PointF64 q2) {
  if (p1 == p2 && q1 == q2) return p1 == q1;
  // The direction comes from a segment that has length. Once the cross product puts both on one
  // line, one axis decides: y if both are vertical, else x.
  const PointF64 along =
      p1 == p2 ? PointF64{q2.x - q1.x, q2.y - q1.y} : PointF64{p2.x - p1.x, p2.y - p1.y};
  if ((q1.x - p1.x) * along.y - (q1.y - p1.y) * along.x != 0) return false;
  if (p1.x == p2.x && q1.x == q2.x) return IntervalsOverlap(p1.y, p2.y, q1.y, q2.y);
  return IntervalsOverlap(p1.x, p2.x, q1.x, q2.x);
}

// For a point on the line through a and b.
bool IsWithinSegment(PointF64 point, PointF64 a, PointF64 b) {
  return a.x != b.x ? IsBetween(point.x, a.x, b.x) : IsBetween(point.y, a.y, b.y);
}

}  // namespace

bool SegmentsMeet(PointF64 p1, PointF64 p2, PointF64 q1, PointF64 q2) {
  const double d = (q2.x - q1.x) * (p2.y - p1.y) - (p2.x - p1.x) * (q2.y - q1.y);
  // Also taken when a segment has no length; beyond this line d can be a divisor.
  if (d == 0) return ParallelSegmentsMeet(p1, p2, q1, q2);
  if (!IntervalsOverlap(p1.x, p2.x, q1.x, q2.x) || !IntervalsOverlap(p1.y, p2.y, q1.y, q2.y)) {
    return false;
  }
  // Equality settles a shared end before rounding in the division can move the crossing off it.
  if (p1 == q1 || p1 == q2 || p2 == q1 || p2 == q2) return true;

  const double p = p2.y * p1.x - p1.y * p2.x;
  const double q = q2.y * q1.x - q1.y * q2.x;
  const PointF64 crossing{(p * (q2.x - q1.x) - q * (p2.x - p1.x)) / d,
                          (p * (q2.y - q1.y) - q * (p2.y - p1.y)) / d};
  return IsWithinSegment(crossing, p1, p2) && IsWithinSegment(crossing, q1, q2);
}

bool SegmentMeetsPolyline(PointF64 p1, PointF64 p2, std::span<const PointF64> points,
                          Closure closure) {
  for (size_t i = 1; i < points.size(); ++i) {
    if (SegmentsMeet(p1, p2, points[i - 1], points[i])) return true;
  }
  // For a lone vertex this is the only test; where the ring repeats its first vertex, it merely
  // tests that point again.
  return closure == Closure::kClosed && !points.empty() &&
         SegmentsMeet(p1, p2, points.front(), points.back());
}

// False when one ring lies inside the other without touching it.
bool RingEdgesMeet(std::span<const PointF64> a, std::span<const PointF64> b) {
  for (size_t i = 1; i < a.size(); ++i) {
    if (SegmentMeetsPolyline(a[i - 1], a[i], b, Closure::kClosed)) return true;
  }
  return !a.empty() && SegmentMeetsPolyline(a.front(), a.back(), b, Closure::kClosed);
}

bool PointSetExtentsOverlap(std::span<const PointF64> a, std::span<const PointF64> b) {
  return ExtentOf(a).Intersects(ExtentOf(b));
}

bool PointInRing(RingMode mode, std::span<const PointF64> ring, PointF64 point) {
  if (ring.size() < 2) return !ring.empty() && ring[0] == point;
  if (ring.front() == ring.back()) ring = ring.first(ring.size() - 1);

  RingScanner scanner(point.y);
  int64_t winding = 0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const bool is_last = i + 1 == ring.size();
    const PointF64 a = ring[i];
    const PointF64 b = ring[is_last ? 0 : i + 1];
    // ContactX gives a single x, so an edge lying on the scan line is tested by its whole x range.
    if (scanner.Reaches(a, b) &&
        (a.y == b.y ? IsBetween(point.x, a.x, b.x) : scanner.ContactX(a, b) == point.x)) {
      return mode.boundary_inside;
    }
    // The scanner must see edges to the right of the point too, as it remembers the last heading.
    const auto crossing = scanner.NextEdge(a, b, is_last);
    if (crossing && crossing->x < point.x) {
      winding += crossing->direction == RingScanner::Direction::kUp ? 1 : -1;
    }
  }
  // A ring that runs twice round the point has winding 2: inside by the winding rule, outside by
  // even-odd.
  return (mode.even_odd ? winding % 2 : winding) != 0;
}

NearestPoint DistancePointToSegment(PointF64 a, PointF64 b, PointF64 point) {
  PointF64 nearest = a;
  if (const double length = Distance(a, b); length > 0) {
    const PointF64 unit{(b.x - a.x) / length, (b.y - a.y) / length};
    // For a (0,0), b (4,0) and point (3,2), along is 3, so the nearest point is (3,0).
    const double along = (point.x - a.x) * unit.x + (point.y - a.y) * unit.y;
    if (along >= length) {
      nearest = b;
    } else if (along > 0) {
      nearest = {a.x + along * unit.x, a.y + along * unit.y};
    }
  }
  return {nearest, Distance(point, nearest)};
}

std::optional<NearestOnPolyline> DistancePointToPolyline(PointF64 point,
                                                         std::span<const PointF64> line) {
  if (line.size() < 2) return std::nullopt;
  NearestPoint best;
  double length_to_best = 0;
  double length = 0;
  for (size_t i = 1; i < line.size(); ++i) {
    const NearestPoint nearest = DistancePointToSegment(line[i - 1], line[i], point);
    // The initial distance is 0, so the first edge is taken without comparing.
    if (i == 1 || nearest.distance < best.distance) {
      best = nearest;
      length_to_best = length + Distance(line[i - 1], nearest.point);
    }
    length += Distance(line[i - 1], line[i]);
  }
  // For (0,0), (4,0), (4,4) and point (5,2), the nearest point lies 6 along a length of 8: 0.75. A
  // line without length gives 0 rather than 0/0.
  return NearestOnPolyline{best, length == 0 ? 0 : std::min(length_to_best / length, 1.0)};
}

}  // namespace jvx
