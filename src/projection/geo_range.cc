/*
 * Brings longitudes, points and extents back onto the globe, and tells whether points lie close
 * together.
 */
#include "projection/geo_range.h"

#include <cmath>

namespace jvx {
namespace {

constexpr double kSmallWindowWidth = 100;
constexpr double kSmallWindowHeight = 90;

RectF64 WrapSides(const RectF64& extent, double (*wrap)(double)) {
  if (extent.IsEmpty()) return extent;
  const double left = wrap(extent.left);
  const double right = wrap(extent.right);
  // Sides out of order mean that the extent crosses the 180 degree line: 170 to 190 wraps to 170
  // and -170. Unequal sides that wrap to the same value span full turns. Both widen to the whole
  // globe.
  if (left > right || (left == right && extent.left != extent.right)) {
    return {kWholeGlobe.left, extent.top, kWholeGlobe.right, extent.bottom};
  }
  return {left, extent.top, right, extent.bottom};
}

}  // namespace

double WrapLongitude(double longitude) {
  // fmod leaves less than one turn, so one wrap is enough: 550 becomes 190, then -170.
  return IsLongitude(longitude) ? longitude : WrapLongitudeOnce(std::fmod(longitude, 360));
}

PointF64 FoldGeoPointOverPole(PointF64 point) {
  if (std::abs(point.y) > 90) {
    // A latitude of 100 becomes 80 on the opposite meridian, and -100 becomes -80.
    return {WrapLongitudeOnce(point.x + 180), std::copysign(180, point.y) - point.y};
  }
  return point;
}

PointF64 NormalizeGeoPoint(PointF64 point) {
  // The latitude is wrapped like a longitude first, since the fold is right only up to 180: 190
  // wraps to -170 and folds to -10.
  return FoldGeoPointOverPole({WrapLongitude(point.x), WrapLongitude(point.y)});
}

RectF64 NormalizeGeoExtent(const RectF64& extent) { return WrapSides(extent, WrapLongitudeOnce); }
RectF64 NormalizeGeoExtentFull(const RectF64& extent) { return WrapSides(extent, WrapLongitude); }

bool IsSmallGeoWindow(std::span<const PointF64> points) {
  const RectF64 extent = ExtentOf(points);
  return extent.right - extent.left < kSmallWindowWidth &&
         extent.top - extent.bottom < kSmallWindowHeight;
}

}  // namespace jvx
