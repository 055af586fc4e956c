/*
 * Turns a pair of coordinates into miles, along a great circle or across a plane. The unit scale
 * first makes radians or metres of the coordinates. On the sphere x is the longitude and y the
 * latitude, and the central angle times the radius is the distance; the plane does not use the
 * radius.
 */
#include "values/geometry/distance_calculator.h"

#include <algorithm>
#include <cmath>

#include "values/units.h"

namespace jvx {
namespace {

// The sphere's radius alone is converted with this mile, which is a little short.
constexpr double kMetersPerRadiusMile = 1609.33;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;

double AngleBetween(PointF64 from, PointF64 to, double radians_per_unit) {
  // Going by way of degrees affects the last bit.
  const auto radians = [degrees_per_unit = radians_per_unit * kDegreesPerRadian](double value) {
    return value * degrees_per_unit * kRadiansPerDegree;
  };
  return CentralAngle(radians(to.x) - radians(from.x), radians(from.y), radians(to.y));
}

}  // namespace

double CentralAngle(double longitude_difference, double from_latitude, double to_latitude) {
  const double cosine =
      std::cos(longitude_difference) * std::cos(to_latitude) * std::cos(from_latitude) +
      std::sin(to_latitude) * std::sin(from_latitude);
  // Rounding can push the sum slightly past 1 or -1, where acos gives NaN.
  return std::acos(std::clamp(cosine, -1.0, 1.0));
}

CDistanceCalculatorPRJ::CDistanceCalculatorPRJ(double radius_in_meters, DistanceMode mode,
                                               double unit_scale)
    : radius_in_miles_(radius_in_meters / kMetersPerRadiusMile),
      mode_(mode),
      unit_scale_(unit_scale) {}

std::optional<double> CDistanceCalculatorPRJ::GetDistance(PointF64 from, PointF64 to) const {
  // Equal points are exactly 0 apart, without relying on the rounding of the cosine. This holds
  // for any mode, even one that otherwise reaches the empty result below.
  if (from == to) return 0.0;
  switch (mode_) {
    case DistanceMode::kSphere:
      return AngleBetween(from, to, unit_scale_) * radius_in_miles_;
    case DistanceMode::kPlanar: {
      const double miles = unit_scale_ * (1 / kMetersPerMile);
      return std::hypot(from.x * miles - to.x * miles, from.y * miles - to.y * miles);
    }
  }
  return std::nullopt;
}

}  // namespace jvx
