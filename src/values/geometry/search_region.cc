/*
 * Tests shapes against a rectangle, polygon or polyline region. CBaseSearchRegion first tries to
 * settle a shape by its extent, and only then reads its points, part by part, through AnyPart. The
 * points and segments go to the virtual tests that each region supplies, which rest on the exact
 * predicates and on extent checks that reject cheaply. AnyPart reads into a buffer that the region
 * reuses, so even the const tests change shared state. SetGeometry must keep vertices and extent
 * in step, since the polygon tests rely on the extent to screen out an empty ring.
 */
#include "values/geometry/search_region.h"

#include <algorithm>
#include <array>

#include "values/geometry/predicates.h"

namespace jvx {
namespace {

// In real units. It applies to ContainsPoint of a line region alone; the segment tests there stay
// exact.
constexpr double kLineTolerance = 1e-6;

std::array<PointF64, 4> CornersOf(const RectF64& rect) {
  return {{{rect.left, rect.top},
           {rect.right, rect.top},
           {rect.right, rect.bottom},
           {rect.left, rect.bottom}}};
}

// A segment wholly inside crosses no side, so the ends are tested before the sides.
bool SegmentMeetsRect(PointF64 p, PointF64 q, const RectF64& rect) {
  if (rect.Contains(p) || rect.Contains(q)) return true;
  return rect.Intersects(ExtentOf(std::array{p, q})) &&
         SegmentMeetsPolyline(p, q, CornersOf(rect), Closure::kClosed);
}

template <typename Test>
bool AnySegment(std::span<const PointF64> points, Test test) {
  // The test gets neighbouring points as segment ends. No segment joins the last point to the
  // first, and fewer than two points give false.
  return std::adjacent_find(points.begin(), points.end(), test) != points.end();
}

}  // namespace

// Empty when a part cannot be read before one has passed the test.
template <typename Test>
std::optional<bool> CBaseSearchRegion::AnyPart(const CShapeF64I& shape, Test test) const {
  const uint32_t part_count = shape.GetPartCount();
  // Points are numbered across parts, so parts of 3 and 4 points are read from 0 and 3.
  uint32_t start = 0;
  for (uint32_t part = 0; part < part_count; ++part) {
    const std::optional<uint32_t> count = shape.GetPartPointCount(part);
    if (!count) return std::nullopt;
    if (*count == 0) continue;
    // The buffer only grows; the span below hides points left over from a longer part.
    if (part_.size() < *count) part_.resize(*count);
    const std::span<PointF64> points(part_.data(), *count);
    if (!shape.ReadExactly(start, points)) return std::nullopt;
    if (test(points)) return true;
    start += *count;
  }
  return false;
}

bool CBaseSearchRegion::IntersectsAnyPoint(Points points) const {
  return std::ranges::any_of(points, [&](PointF64 point) { return ContainsPoint(point); });
}

bool CBaseSearchRegion::IntersectsAnySegment(Points points) const {
  return AnySegment(points, [&](PointF64 p, PointF64 q) { return IntersectsSegment(p, q); });
}

bool CBaseSearchRegion::IntersectsPolygon(const CShapeF64I& shape) const {
  // A region that touches no ring lies wholly inside or outside, as any one of its points does.
  const std::optional<PointF64> probe = GetFirstPoint();
  // Flipped by each ring around the probe, so a region within a hole is flipped twice and ends up
  // outside.
  bool probe_inside = false;
  const std::optional<bool> touched = AnyPart(shape, [&](Points ring) {
    if (IntersectsAnyPoint(ring)) return true;
    if (probe && PointInRing({}, ring, *probe)) probe_inside = !probe_inside;
    // With one ring, a probe inside settles the answer. With more, a later ring may be a hole
    // around the probe, so all must be read unless one is touched.
    return (probe_inside && shape.GetPartCount() == 1) || IntersectsAnySegment(ring);
  });
  // A part that cannot be read makes the answer false, whatever the rings before it did to the
  // probe.
  return touched.has_value() && (*touched || probe_inside);
}

bool CBaseSearchRegion::IntersectsShape(const CShapeF64I& shape) const {
  // Comes before the extent tests, because ContainsRect can say yes to an empty extent.
  if (shape.GetPointCount() == 0) return false;
  const std::optional<RectF64> extent = shape.GetExtent();
  if (!extent) return false;
  if (ContainsRect(*extent)) return true;
  if (!IntersectsRect(*extent)) return false;

  switch (shape.GetShapeType()) {
    case ShapeType::kPoint:
    case ShapeType::kMultipoint:
      return AnyPart(shape, [&](Points part) { return IntersectsAnyPoint(part); }).value_or(false);
    case ShapeType::kLine:
      return AnyPart(shape, [&](Points part) { return IntersectsAnySegment(part); })
          .value_or(false);
    case ShapeType::kPolygon:
      return IntersectsPolygon(shape);
  }
  // Other type codes meet nothing, unless the region contained their extent above.
  return false;
}

bool CBaseSearchRegion::ContainsShape(const CShapeF64I& shape) const {
  const std::optional<RectF64> extent = shape.GetExtent();
  if (!extent) return false;
  if (ContainsRect(*extent)) return true;
  if (!IntersectsRect(*extent)) return false;

  const ShapeType type = shape.GetShapeType();
  // A rectangle is convex: when both ends of a segment are inside, so is the rest. Other regions
  // must test the segments as well.
  const bool test_segments =
      !IsRectangle() && (type == ShapeType::kLine || type == ShapeType::kPolygon);
  const auto point_outside = [&](PointF64 point) { return !ContainsPointInner(point); };
  const auto segment_outside = [&](PointF64 p, PointF64 q) { return !ContainsSegment(p, q); };
  const std::optional<bool> sticks_out = AnyPart(shape, [&](Points part) {
    return std::ranges::any_of(part, point_outside) ||
           (test_segments && AnySegment(part, segment_outside));
  });
  // An unreadable part counts as sticking out, so the shape is not reported as contained.
  return !sticks_out.value_or(true);
}

bool CRectangleSearchRegion::IntersectsSegment(PointF64 p, PointF64 q) const {
  return SegmentMeetsRect(p, q, rect_);
}

bool CRectangleSearchRegion::ContainsSegment(PointF64 p, PointF64 q) const {
  return rect_.Contains(p) && rect_.Contains(q);
}

void VertexSearchRegion::SetGeometry(std::span<const PointF64> points) {
  vertices_.assign(points.begin(), points.end());
  extent_ = ExtentOf(vertices_);
}

std::optional<PointF64> VertexSearchRegion::GetFirstPoint() const {
  if (vertices_.empty()) return std::nullopt;
  return vertices_.front();
}

void CPolygonSearchRegion::SetGeometry(std::span<const PointF64> points) {
  VertexSearchRegion::SetGeometry(points);
  // The added vertex repeats the first, so the extent computed before it still holds.
  if (!points.empty() && points.front() != points.back()) vertices_.push_back(points.front());
}

bool CPolygonSearchRegion::IntersectsRect(const RectF64& rect) const {
  // An empty region has the empty extent and returns here, before front() is called on no
  // vertices.
  if (!extent_.Intersects(rect)) return false;
  const auto corners = CornersOf(rect);
  // If no edges meet, the two are apart or one holds the other, so one vertex of each is enough to
  // tell.
  return rect.Contains(vertices_.front()) || RingEdgesMeet(vertices_, corners) ||
         ContainsPointInner(corners[0]);
}

bool CPolygonSearchRegion::IntersectsSegment(PointF64 p, PointF64 q) const {
  // A segment that meets no edge lies wholly on one side, so p speaks for all of it.
  return extent_.Intersects(ExtentOf(std::array{p, q})) &&
         (SegmentMeetsPolyline(p, q, vertices_, Closure::kClosed) || ContainsPointInner(p));
}

bool CPolygonSearchRegion::ContainsPoint(PointF64 point) const {
  return extent_.Contains(point) && PointInRing({.boundary_inside = true}, vertices_, point);
}

bool CPolygonSearchRegion::ContainsPointInner(PointF64 point) const {
  return extent_.Contains(point) && PointInRing({}, vertices_, point);
}

bool CPolygonSearchRegion::ContainsRect(const RectF64& rect) const {
  if (rect.IsEmpty()) return !vertices_.empty();
  if (!extent_.Contains(rect)) return false;
  const auto corners = CornersOf(rect);
  // Without contact one corner decides. With contact the corners may lie on the boundary: in a
  // square region 0..4, the rectangle 0..2 is contained.
  if (!RingEdgesMeet(vertices_, corners)) return ContainsPointInner(corners[0]);
  return std::ranges::all_of(corners, [&](PointF64 corner) { return ContainsPoint(corner); });
}

bool CPolygonSearchRegion::ContainsSegment(PointF64 p, PointF64 q) const {
  // Off the boundary one end decides; a segment that touches it needs both ends inside or on it.
  if (!SegmentMeetsPolyline(p, q, vertices_, Closure::kClosed)) return ContainsPointInner(p);
  return ContainsPoint(p) && ContainsPoint(q);
}

bool CLineSearchRegion::IntersectsRect(const RectF64& rect) const {
  return extent_.Intersects(rect) && AnySegment(vertices_, [&](PointF64 p, PointF64 q) {
           return SegmentMeetsRect(p, q, rect);
         });
}

bool CLineSearchRegion::IntersectsSegment(PointF64 p, PointF64 q) const {
  // Open, so the last vertex is not joined to the first.
  return SegmentMeetsPolyline(p, q, vertices_, Closure::kOpen);
}

bool CLineSearchRegion::ContainsPoint(PointF64 point) const {
  const std::optional<NearestOnPolyline> nearest = DistancePointToPolyline(point, vertices_);
  // A region of fewer than two vertices has no nearest point and contains nothing.
  return nearest && nearest->distance < kLineTolerance;
}

}  // namespace jvx
