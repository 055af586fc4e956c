#pragma once

#include "projection/transform/map_projection.h"

namespace jvx {

// The equidistant cylindrical projection, true to scale on its standard parallel. It takes the
// earth for a sphere with the spheroid's semi-major axis.
class EquidistantFormulas : public CBaseProjectedPTIm {
 public:
  static constexpr std::u16string_view kClassName = u"CEqDistCylPTIm";

 protected:
  static const ProjectionForm kForm;
  static constexpr ProjectionValues kDefaults = {};
  static ProjectionValues FitToExtent(const RectF64& extent);

  using CBaseProjectedPTIm::CBaseProjectedPTIm;
  void Recompute() override;

 private:
  PointF64 Project(PointF64 point) const override;
  RectF64 ProjectRect(const RectF64& rect) const override;
  std::optional<PointF64> Unproject(PointF64 point) const override;
  bool UnprojectRect(RectF64& rect) const override;

  PointF64 miles_per_degree_;
};

using CEqDistCylPTIm = MapProjection<EquidistantFormulas>;

}  // namespace jvx
