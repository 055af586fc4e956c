// The spatial filter of a query, in real units. A region is used by one thread at a time.

#pragma once

#include <optional>
#include <span>
#include <vector>

#include "values/geometry/shape.h"

namespace jvx {

class CSearchRegionI {
 public:
  virtual ~CSearchRegionI() = default;

  virtual RectF64 GetExtent() const = 0;
  // Empty for a region without vertices.
  virtual std::optional<PointF64> GetFirstPoint() const = 0;
  virtual bool IsRectangle() const = 0;

  // Touching counts. A shape without points meets nothing.
  virtual bool IntersectsShape(const CShapeF64I& shape) const = 0;
  virtual bool IntersectsRect(const RectF64& rect) const = 0;
  virtual bool IntersectsSegment(PointF64 p, PointF64 q) const = 0;

  // The boundary is inside.
  virtual bool ContainsPoint(PointF64 point) const = 0;
  // The boundary of a polygon region is outside; that of the other regions is inside.
  virtual bool ContainsPointInner(PointF64 point) const = 0;
  // These look at ends and corners only, so a concave region may say yes too often.
  virtual bool ContainsShape(const CShapeF64I& shape) const = 0;
  virtual bool ContainsRect(const RectF64& rect) const = 0;
  virtual bool ContainsSegment(PointF64 p, PointF64 q) const = 0;
};

// Tests shapes by means of a region's tests for rectangles, segments and points.
class CBaseSearchRegion : public CSearchRegionI {
 public:
  bool IntersectsShape(const CShapeF64I& shape) const final;
  bool ContainsShape(const CShapeF64I& shape) const final;

 private:
  using Points = std::span<const PointF64>;

  template <typename Test>
  std::optional<bool> AnyPart(const CShapeF64I& shape, Test test) const;
  bool IntersectsAnyPoint(Points points) const;
  bool IntersectsAnySegment(Points points) const;
  bool IntersectsPolygon(const CShapeF64I& shape) const;

  mutable std::vector<PointF64> part_;  // reused from shape to shape
};

class CRectangleSearchRegion : public CBaseSearchRegion {
 public:
  explicit CRectangleSearchRegion(const RectF64& rect = {}) : rect_(rect) {}

  void SetGeometry(const RectF64& rect) { rect_ = rect; }

  RectF64 GetExtent() const override { return rect_; }
  std::optional<PointF64> GetFirstPoint() const override { return PointF64{rect_.left, rect_.top}; }
  bool IsRectangle() const override { return true; }
  bool IntersectsRect(const RectF64& rect) const override { return rect_.Intersects(rect); }
  bool IntersectsSegment(PointF64 p, PointF64 q) const override;
  bool ContainsPoint(PointF64 point) const override { return rect_.Contains(point); }
  bool ContainsPointInner(PointF64 point) const override { return rect_.Contains(point); }
  bool ContainsRect(const RectF64& rect) const override { return rect_.Contains(rect); }
  bool ContainsSegment(PointF64 p, PointF64 q) const override;

 private:
  RectF64 rect_;
};

// A region that is given by its vertices.
class VertexSearchRegion : public CBaseSearchRegion {
 public:
  virtual void SetGeometry(std::span<const PointF64> points);

  RectF64 GetExtent() const final { return extent_; }
  std::optional<PointF64> GetFirstPoint() const final;
  bool IsRectangle() const final { return false; }

 protected:
  std::vector<PointF64> vertices_;
  RectF64 extent_;
};

// One ring, filled by the winding rule.
class CPolygonSearchRegion : public VertexSearchRegion {
 public:
  explicit CPolygonSearchRegion(std::span<const PointF64> points = {}) { SetGeometry(points); }

  // Closes the ring if it is open.
  void SetGeometry(std::span<const PointF64> points) final;

  bool IntersectsRect(const RectF64& rect) const override;
  bool IntersectsSegment(PointF64 p, PointF64 q) const override;
  bool ContainsPoint(PointF64 point) const override;
  bool ContainsPointInner(PointF64 point) const override;
  bool ContainsRect(const RectF64& rect) const override;
  bool ContainsSegment(PointF64 p, PointF64 q) const override;
};

// A polyline. It contains the points closer to it than 1e-6, and nothing larger than a point.
class CLineSearchRegion : public VertexSearchRegion {
 public:
  explicit CLineSearchRegion(std::span<const PointF64> points = {}) {
    VertexSearchRegion::SetGeometry(points);
  }

  bool IntersectsRect(const RectF64& rect) const override;
  bool IntersectsSegment(PointF64 p, PointF64 q) const override;
  bool ContainsPoint(PointF64 point) const override;
  bool ContainsPointInner(PointF64 point) const override { return ContainsPoint(point); }
  bool ContainsRect(const RectF64&) const override { return false; }
  bool ContainsSegment(PointF64, PointF64) const override { return false; }
};

}  // namespace jvx
