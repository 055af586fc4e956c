/*
 * Maps degrees to miles and back with one constant factor per axis, since both coordinates are
 * linear here. The readers and tables reach the base class through kForm; the base checks the
 * values, and Recompute then turns the standard parallel and the semi-major axis into the two
 * factors. Projecting and unprojecting use just those factors and the central meridian, so
 * Recompute must have run first.
 */
#include "projection/transform/equidistant.h"

#include <array>
#include <cmath>
#include <numbers>

#include "values/units.h"

namespace jvx {
namespace {

constexpr ParamRule kParams[] = {
    {ParamCode::kCentralMeridian, ParamRange::kLongitude},
    {ParamCode::kStandardParallel1, ParamRange::kLatitude},
    {ParamCode::kFalseEasting, ParamRange::kAny},
    {ParamCode::kFalseNorthing, ParamRange::kAny},
};
// The order is part of the storage layout: with older_field_count at 2, the older bodies hold just
// the central meridian and the standard parallel, so those two must stay in front.
constexpr ParamCode kStoredFields[] = {ParamCode::kCentralMeridian, ParamCode::kStandardParallel1,
                                       ParamCode::kFalseEasting, ParamCode::kFalseNorthing};
constexpr DatumCode kOnlyLegacyDatum[] = {DatumCode::kNad1983};

std::optional<ProjectionValues> ValuesOf(std::optional<double> meridian,
                                         std::optional<double> parallel) {
  if (!meridian || !parallel) return std::nullopt;
  return ProjectionValues{.central_meridian = *meridian, .standard_parallel_1 = *parallel};
}

std::optional<ProjectionValues> ReadValues(const ParamSource& source) {
  // A source without a first standard parallel may give the central parallel instead; with
  // neither, ValuesOf returns nothing.
  const auto parallel = source(ParamCode::kStandardParallel1);
  return ValuesOf(source(ParamCode::kCentralMeridian),
                  parallel ? parallel : source(ParamCode::kCentralParallel));
}

std::optional<ProjectionValues> ReadEpsgValues(const ParamSource& source) {
  return ValuesOf(source(ParamCode::kLongitudeOfNaturalOrigin),
                  source(ParamCode::kLatitudeOfNaturalOrigin));
}

}  // namespace

constexpr ProjectionForm EquidistantFormulas::kForm = {
    .method = MethodCode::kEquidistantCylindrical,
    .read_values = ReadValues,
    .epsg_method = MethodCode::kEquidistantCylindricalEpsg,
    .read_epsg_values = ReadEpsgValues,
    .spheroid = SpheroidCode::kSphere,
    .params = kParams,
    .stored = {.marker = -9999999.45678,
               .fields = kStoredFields,
               .legacy_marker = -9999999.12345,
               .legacy_datums = kOnlyLegacyDatum,
               .older_field_count = 2},
};

ProjectionValues EquidistantFormulas::FitToExtent(const RectF64& extent) {
  return {.central_meridian = (extent.left + extent.right) / 2,
          .standard_parallel_1 = (extent.top + extent.bottom) / 2};
}

void EquidistantFormulas::Recompute() {
  const auto miles_per_degree = [this](double scale) {
    return scale * 2 * std::numbers::pi * spheroid().semi_major_axis / kMetersPerMile / 360;
  };
  // At a standard parallel of 60 the cosine is 0.5, so a degree of longitude gets half the miles
  // of a degree of latitude.
  miles_per_degree_ = {miles_per_degree(std::cos(values().standard_parallel_1 * kDegreeInRadians)),
                       miles_per_degree(1)};
}

PointF64 EquidistantFormulas::Project(PointF64 point) const {
  return {miles_per_degree_.x * point.x, miles_per_degree_.y * point.y};
}

RectF64 EquidistantFormulas::ProjectRect(const RectF64& rect) const {
  // Each axis scales by itself, so two opposite corners settle the whole rectangle.
  return ExtentOf(std::array{Project({rect.left, rect.top}), Project({rect.right, rect.bottom})});
}

std::optional<PointF64> EquidistantFormulas::Unproject(PointF64 point) const {
  return NormalizeGeoPoint(
      {point.x / miles_per_degree_.x + values().central_meridian, point.y / miles_per_degree_.y});
}

bool EquidistantFormulas::UnprojectRect(RectF64& rect) const {
  const RectF64 degrees = {rect.left / miles_per_degree_.x, rect.top / miles_per_degree_.y,
                           rect.right / miles_per_degree_.x, rect.bottom / miles_per_degree_.y};
  // The rectangle is overwritten before the check, so it has changed even when the result is
  // false.
  rect = NormalizeGeoExtentFull(ShiftGeoExtent(degrees, values().central_meridian));
  return IsGeoExtentValid(rect);
}

}  // namespace jvx
