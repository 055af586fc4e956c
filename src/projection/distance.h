// Distances through a dataset's coordinate system.

#pragma once

#include <cstdint>

#include "base/counted.h"
#include "projection/system/coordinate_system.h"
#include "values/geometry/distance_calculator.h"

namespace jvx {

struct SWktRecord;

// Turns what a system measures into US survey miles. The system must outlive it.
class CPrjDistance {
 public:
  explicit CPrjDistance(const CProjectionIEx& system);

  // Without a unit, the factor is 1.
  bool HasUnit() const { return has_unit_; }
  // An angle counts along the equator.
  double miles_per_unit() const { return miles_per_unit_; }

  double GetMiles(PointF64 from, PointF64 to) const {
    return system_.GetDistance(from, to) * miles_per_unit_;
  }

 private:
  const CProjectionI& system_;
  bool has_unit_ = false;
  double miles_per_unit_ = 1;
};

// The DistanceVersion of a network description.
enum class DistanceVersion : uint32_t {
  // Geographic data is projected and measured in miles; other data in its own unit.
  kPlanar = 1,
  // In miles, as the system itself measures.
  kCoordinateSystem = 2,
};

// Never empty. Any other version tells the debugger and throws CNotSupportedException.
Counted<CDistanceCalculatorI> CreateDistanceCalculator(DistanceVersion version,
                                                       Counted<CProjectionIEx> system);

// Measures miles on a sphere with the record's semi-major axis when `unit` is angular, and in the
// plane when it is linear. Empty when the record has no axis.
Counted<CDistanceCalculatorI> CreateDistanceCalculatorPRJ(const SWktRecord& record, SUnitInfo unit);

}  // namespace jvx
