#pragma once

#include "projection/transform/map_projection.h"

namespace jvx {

// Albers' equal-area conic projection, on the spheroid. The letters are the customary ones.
class AlbersFormulas : public CBaseProjectedPTIm {
 public:
  static constexpr std::u16string_view kClassName = u"CAlbersPTIm";

 protected:
  static const ProjectionForm kForm;
  static constexpr ProjectionValues kDefaults = {
      .latitude_of_origin = 45, .standard_parallel_1 = 45, .standard_parallel_2 = 45};
  static ProjectionValues FitToExtent(const RectF64& extent);

  using CBaseProjectedPTIm::CBaseProjectedPTIm;
  void Recompute() override;

 private:
  PointF64 Project(PointF64 point) const override;
  RectF64 ProjectRect(const RectF64& rect) const override;
  std::optional<PointF64> Unproject(PointF64 point) const override;
  bool UnprojectRect(RectF64& rect) const override;

  // Latitudes in radians.
  double Q(double latitude) const;
  double M(double latitude) const;
  double Rho(double latitude) const;
  std::optional<double> LatitudeOfQ(double q) const;

  double axis_ = 0;  // miles
  double e_ = 0;     // eccentricity
  double polar_q_ = 0;
  double n_ = 0;  // the cone constant; negative when the apex is in the south
  double c_ = 0;
  double origin_rho_ = 0;
};

using CAlbersPTIm = MapProjection<AlbersFormulas>;

}  // namespace jvx
