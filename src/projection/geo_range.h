// Keeps longitudes and latitudes within range. All values are degrees; a point is (longitude,
// latitude).

#pragma once

#include <numbers>
#include <span>

#include "values/geometry/primitives.h"

namespace jvx {

// For trigonometry. The degree of the unit table differs in the last digits.
inline constexpr double kDegreeInRadians = std::numbers::pi / 180;

inline constexpr RectF64 kWholeGlobe = {.left = -180, .top = 90, .right = 180, .bottom = -90};

// How far beyond the edge of a map, in degrees of longitude, a point may lie and still count as on
// it: a grid may round a point off the edge, and an inverse has its own error.
inline constexpr double kMapEdgeSlack = 1e-3;

inline bool IsLongitude(double value) { return -180 <= value && value <= 180; }
inline bool IsLatitude(double value) { return -90 <= value && value <= 90; }
inline bool IsGeoExtentValid(const RectF64& extent) { return kWholeGlobe.Contains(extent); }

// Adds or takes away at most one turn.
inline double WrapLongitudeOnce(double longitude) {
  if (longitude < -180) return longitude + 360;
  return longitude > 180 ? longitude - 360 : longitude;
}
// Into -180 to 180, from any number of turns.
double WrapLongitude(double longitude);

// A latitude beyond a pole comes down the opposite meridian.
PointF64 FoldGeoPointOverPole(PointF64 point);
// Wraps both values, then folds.
PointF64 NormalizeGeoPoint(PointF64 point);

// These wrap both sides, once or fully. An extent that then crosses the antimeridian, or has
// closed on itself, spans all longitudes. An empty one stays as it is.
RectF64 NormalizeGeoExtent(const RectF64& extent);
RectF64 NormalizeGeoExtentFull(const RectF64& extent);

// Moves an extent east.
inline RectF64 ShiftGeoExtent(const RectF64& extent, double degrees) {
  return {extent.left + degrees, extent.top, extent.right + degrees, extent.bottom};
}

// Whether the points span less than 100 degrees of longitude and 90 of latitude.
bool IsSmallGeoWindow(std::span<const PointF64> points);

}  // namespace jvx
