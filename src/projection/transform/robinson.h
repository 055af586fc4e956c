#pragma once

#include "projection/transform/map_projection.h"

namespace jvx {

// Robinson's world projection, interpolated in his table. It takes the earth for a sphere with the
// spheroid's semi-major axis, and its central meridian is always Greenwich.
class RobinsonFormulas : public CBaseProjectedPTIm {
 public:
  static constexpr std::u16string_view kClassName = u"CRobinsonPTIm";

 protected:
  static const ProjectionForm kForm;
  static constexpr ProjectionValues kDefaults = {};
  static ProjectionValues FitToExtent(const RectF64&) { return kDefaults; }

  using CBaseProjectedPTIm::CBaseProjectedPTIm;
  void Recompute() override;

 private:
  PointF64 Project(PointF64 point) const override;
  RectF64 ProjectRect(const RectF64& rect) const override;
  std::optional<PointF64> Unproject(PointF64 point) const override;
  bool UnprojectRect(RectF64& rect) const override;

  // What becomes of a point beyond the edge of its parallel, where no longitude reaches.
  enum class Beyond { kRefuse, kTakeTheEdge };
  std::optional<PointF64> Unproject(PointF64 point, Beyond beyond) const;

  double YOfLatitude(double latitude) const;
  std::optional<double> LatitudeOfY(double y) const;

  double miles_per_degree_ = 0;  // along the equator
  double pole_y_ = 0;
};

using CRobinsonPTIm = MapProjection<RobinsonFormulas>;

}  // namespace jvx
