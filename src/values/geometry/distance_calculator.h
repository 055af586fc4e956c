#pragma once

#include <cstdint>
#include <optional>

#include "values/geometry/primitives.h"

namespace jvx {

// Measures straight-line distances between the points of a dataset, as a rule in miles.
class CDistanceCalculatorI {
 public:
  virtual ~CDistanceCalculatorI() = default;

  // Empty when a point lies where the calculator cannot measure.
  virtual std::optional<double> GetDistance(PointF64 from, PointF64 to) const = 0;
};

// The angle at the centre of a sphere between two of its points. All in radians.
double CentralAngle(double longitude_difference, double from_latitude, double to_latitude);

// The numbers are those of the kind of a coordinate system's unit. Any other measures nothing.
enum class DistanceMode : uint32_t { kSphere = 0, kPlanar = 1 };

// Great-circle or planar distance in miles. Immutable.
class CDistanceCalculatorPRJ : public CDistanceCalculatorI {
 public:
  // `unit_scale` is radians (on the sphere) or metres (in the plane) for one coordinate unit.
  CDistanceCalculatorPRJ(double radius_in_meters, DistanceMode mode, double unit_scale);

  std::optional<double> GetDistance(PointF64 from, PointF64 to) const override;

 private:
  double radius_in_miles_;
  DistanceMode mode_;
  double unit_scale_;
};

}  // namespace jvx
