/*
 * Makes calculators that measure between two points through a coordinate system. CPrjDistance
 * derives one factor from the system's unit and applies it to what the system measures. One
 * calculator lets the given system measure; the other measures in a plane and projects geographic
 * points into it first. The calculator made from a parsed record works without a system object,
 * from an axis and a unit.
 */
#include "projection/distance.h"

#include <array>
#include <utility>

#include "base/exception.h"
#include "platform/debug_output.h"
#include "projection/conversion.h"
#include "projection/dataset_system.h"
#include "projection/system/projected_system.h"
#include "projection/text/wkt_record.h"
#include "values/units.h"

namespace jvx {
namespace {

// Geographic data is measured in a plane that is true to scale here, wherever the data lies.
constexpr RectF64 kAuxiliaryCenter = {.left = -96, .top = 37.5, .right = -96, .bottom = 37.5};

class CDistanceCalculatorProjectionImpl : public CDistanceCalculatorI {
 public:
  explicit CDistanceCalculatorProjectionImpl(Counted<CProjectionIEx> system)
      : system_(std::move(system)), distance_(*system_) {}

  std::optional<double> GetDistance(PointF64 from, PointF64 to) const override {
    return distance_.GetMiles(from, to);
  }

 private:
  // Declared before distance_, which keeps a reference to the system: it is built first and
  // destroyed last.
  Counted<CProjectionIEx> system_;
  CPrjDistance distance_;
};

// An unknown system measures in the plane and has the factor 1, which leaves the data's own unit.
Counted<CProjectionIEx> CreateMeasuringPlane(const CProjectionIEx& system) {
  if (!IsGeographicCS(system)) return CreateUnknownCS();
  // Taking the datum of the data keeps both systems in one datum group, which CreatePrjConversion
  // requires.
  return MakeCounted<CEqDistCylCS>(kAuxiliaryCenter, system.GetDatum()->GetCode());
}

class CDistanceCalculatorImpl : public CDistanceCalculatorI {
 public:
  explicit CDistanceCalculatorImpl(const CProjectionIEx& system)
      : plane_(CreateMeasuringPlane(system)), distance_(*plane_) {
    if (IsGeographicCS(system)) converter_ = CreatePrjConversion(system, *plane_);
  }

  std::optional<double> GetDistance(PointF64 from, PointF64 to) const override {
    // A copy, because the converter works in place; a failed conversion gives no distance instead
    // of one from half converted points.
    std::array points = {from, to};
    if (converter_ && !converter_->ConvertPoints(points)) return std::nullopt;
    return distance_.GetMiles(points[0], points[1]);
  }

 private:
  // Must stay ahead of distance_, which refers to it. The system passed to the constructor is not
  // kept.
  Counted<CProjectionIEx> plane_;
  CPrjDistance distance_;
  Counted<CPrjConversionI> converter_;  // empty when the data lies in a plane already
};

}  // namespace

CPrjDistance::CPrjDistance(const CProjectionIEx& system) : system_(system) {
  const SUnitInfo unit = GetCSUnitFactor(system);
  if (unit.kind == UnitKind::kNone) return;
  // An angular factor times the semi-major axis is the arc length of one unit: a degree,
  // 0.0174533, on an axis of 6378137 m gives about 111319 m, or 69.17 miles.
  const double meters = unit.kind == UnitKind::kLinear
                            ? unit.factor
                            : unit.factor * system.GetSpheroid()->GetSemiMajorAxis();
  has_unit_ = true;
  miles_per_unit_ = meters / kMetersPerMile;
}

Counted<CDistanceCalculatorI> CreateDistanceCalculator(DistanceVersion version,
                                                       Counted<CProjectionIEx> system) {
  // There is no default: a number cast to DistanceVersion that matches neither case leaves the
  // switch and reaches the error below.
  switch (version) {
    case DistanceVersion::kPlanar:
      return MakeCounted<CDistanceCalculatorImpl>(*system);
    case DistanceVersion::kCoordinateSystem:
      return MakeCounted<CDistanceCalculatorProjectionImpl>(std::move(system));
  }
  OutputDebugStringW(u"ERROR: Incorrect DistanceVersion\n");
  ThrowNotSupportedException();
}

Counted<CDistanceCalculatorI> CreateDistanceCalculatorPRJ(const SWktRecord& record,
                                                          SUnitInfo unit) {
  if (record.semi_major_axis == 0) return nullptr;
  // The cast relies on UnitKind and DistanceMode numbering their kinds alike.
  return MakeCounted<CDistanceCalculatorPRJ>(record.semi_major_axis,
                                             static_cast<DistanceMode>(unit.kind), unit.factor);
}

}  // namespace jvx
