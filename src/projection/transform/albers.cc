/*
 * Projects longitude and latitude onto an Albers equal-area cone on a spheroid, and back.
 * Recompute turns the parallels, the origin and the spheroid into the constants that the other
 * methods read, so it must run again after a change to any of these. Forward, a latitude gives a
 * distance from the cone's apex and a longitude an angle around it; the inverse recovers both and
 * finds the latitude by iteration. Rectangles are handled through selected points on their edges.
 */
#include "projection/transform/albers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "values/units.h"

namespace jvx {
namespace {

// Serves for angles in radians, where it is about two seconds of arc, and also for values of Q and
// for lengths in miles.
constexpr double kTolerance = 1e-5;
// Applies to a difference of Q values, not of angles; below it the quotient for n_ would be mostly
// rounding.
constexpr double kSameParallelTolerance = 1e-10;
constexpr int kMaxIterations = 100;
constexpr double kRightAngle = std::numbers::pi / 2;
constexpr double kTopMargin = 1.00001;

constexpr ParamRule kParams[] = {
    {ParamCode::kCentralMeridian, ParamRange::kLongitude},
    {ParamCode::kLatitudeOfOrigin, ParamRange::kLatitude},
    {ParamCode::kStandardParallel1, ParamRange::kLatitude},
    {ParamCode::kStandardParallel2, ParamRange::kLatitude},
    {ParamCode::kFalseEasting, ParamRange::kAny},
    {ParamCode::kFalseNorthing, ParamRange::kAny},
    {ParamCode::kScaleFactor, ParamRange::kPositive},
};
constexpr ParamCode kStoredFields[] = {ParamCode::kStandardParallel1, ParamCode::kStandardParallel2,
                                       ParamCode::kCentralMeridian,   ParamCode::kLatitudeOfOrigin,
                                       ParamCode::kScaleFactor,       ParamCode::kFalseEasting,
                                       ParamCode::kFalseNorthing};

// The meridian and the first parallel are required. The rest falls back on the first parallel:
// given just 45 for it, the second parallel and the origin are 45 too, which makes a cone that
// touches along one parallel.
std::optional<ProjectionValues> ReadCone(const ParamSource& source, ParamCode meridian_code,
                                         ParamCode origin_code, ParamCode first_code,
                                         ParamCode second_code) {
  const auto meridian = source(meridian_code);
  const auto first = source(first_code);
  if (!meridian || !first) return std::nullopt;
  return ProjectionValues{.central_meridian = *meridian,
                          .latitude_of_origin = source(origin_code).value_or(*first),
                          .standard_parallel_1 = *first,
                          .standard_parallel_2 = source(second_code).value_or(*first)};
}

std::optional<ProjectionValues> ReadValues(const ParamSource& source) {
  auto values = ReadCone(source, ParamCode::kCentralMeridian, ParamCode::kLatitudeOfOrigin,
                         ParamCode::kStandardParallel1, ParamCode::kStandardParallel2);
  // Without a scale factor in the source, lengths stay as computed.
  if (values) values->scale_factor = source(ParamCode::kScaleFactor).value_or(1);
  return values;
}

std::optional<ProjectionValues> ReadEpsgValues(const ParamSource& source) {
  return ReadCone(source, ParamCode::kLongitudeOfNaturalOrigin, ParamCode::kLatitudeOfNaturalOrigin,
                  ParamCode::kStandardParallel1Epsg, ParamCode::kStandardParallel2Epsg);
}

double Square(double value) { return value * value; }

}  // namespace

constexpr ProjectionForm AlbersFormulas::kForm = {
    .method = MethodCode::kAlbers,
    .read_values = ReadValues,
    .epsg_method = MethodCode::kAlbersEpsg,
    .read_epsg_values = ReadEpsgValues,
    .spheroid = SpheroidCode::kWgs1984,
    .params = kParams,
    .stored = {.marker = -1234989.2378,
               .fields = kStoredFields,
               .legacy_marker = -1234989.1237,
               .legacy_datums = kLegacyDatums,
               .older_field_count = 4},
};

// Puts the parallels one sixth of the height inside the edges. For latitudes 24 to 48 the inset is
// 4, which gives parallels 44 and 28 and origin 36. An extent without height gives two equal
// parallels, which Recompute allows for.
ProjectionValues AlbersFormulas::FitToExtent(const RectF64& extent) {
  const double inset = (extent.top - extent.bottom) / 6;
  const double first = extent.top - inset;
  const double second = extent.bottom + inset;
  return {.central_meridian = (extent.left + extent.right) / 2,
          .latitude_of_origin = (first + second) / 2,
          .standard_parallel_1 = first,
          .standard_parallel_2 = second};
}

// Grows with the area between the equator and the latitude, which is in radians; it changes sign
// with the latitude. On a sphere, 30 degrees gives 1 and the pole gives 2.
double AlbersFormulas::Q(double latitude) const {
  const double sine = std::sin(latitude);
  // The general formula divides by e_, so the sphere needs its limit.
  if (e_ == 0) return 2 * sine;
  const double e_sine = e_ * sine;
  return (1 - Square(e_)) *
         (sine / (1 - Square(e_sine)) - 1 / (2 * e_) * std::log((1 - e_sine) / (1 + e_sine)));
}

// The radius of the parallel as a share of the semi-major axis: 1 at the equator, falling to 0 at
// a pole.
double AlbersFormulas::M(double latitude) const {
  return std::cos(latitude) / std::sqrt(1 - Square(e_ * std::sin(latitude)));
}

// The distance from the apex in miles, before the scale factor. It is negative for a cone that
// opens northward, where n_ is below zero; Project relies on that sign, as it cancels the sign of
// the angle.
double AlbersFormulas::Rho(double latitude) const {
  // Where a pole is the apex, rounding can leave the difference just below zero.
  return axis_ / n_ * std::sqrt(std::max(c_ - n_ * Q(latitude), 0.0));
}

void AlbersFormulas::Recompute() {
  // The order matters from here on: Q and M need e_, and Rho needs axis_, n_ and c_. Dividing here
  // is what makes the projected lengths miles.
  axis_ = spheroid().semi_major_axis / kMetersPerMile;
  e_ = std::sqrt((2 - spheroid().flattening) * spheroid().flattening);
  polar_q_ = Q(kRightAngle);

  const double second = values().standard_parallel_2 * kDegreeInRadians;
  double first = values().standard_parallel_1 * kDegreeInRadians;
  // Parallels that mirror each other would make the cone a cylinder.
  if (std::abs(first + second) < kTolerance) first = kTolerance - second;

  const double q_span = Q(second) - Q(first);
  // Equal parallels would give 0 / 0, so the sine of their latitude is used: 45 and 45 give
  // 0.7071. On a sphere, 30 and 60 give (0.75 - 0.25) / (1.732 - 1), or 0.683.
  n_ = std::abs(q_span) < kSameParallelTolerance ? std::sin((first + second) / 2)
                                                 : (Square(M(first)) - Square(M(second))) / q_span;
  // Either parallel would give the same constant. With 30 and 60 on a sphere it is 0.75 + 0.683 *
  // 1 = 1.433.
  c_ = Square(M(first)) + n_ * Q(first);
  origin_rho_ = Rho(values().latitude_of_origin * kDegreeInRadians);
}

// Takes the longitude relative to the central meridian, which is not subtracted here, whereas
// Unproject adds it to its result. The point at relative longitude 0 on the latitude of origin
// becomes (0, 0).
PointF64 AlbersFormulas::Project(PointF64 point) const {
  const double rho = Rho(point.y * kDegreeInRadians);
  const double theta = n_ * point.x * kDegreeInRadians;
  const double scale = values().scale_factor;
  return {scale * rho * std::sin(theta), scale * (origin_rho_ - rho * std::cos(theta))};
}

RectF64 AlbersFormulas::ProjectRect(const RectF64& rect) const {
  RectF64 extent;
  const auto include_meridian = [&](double longitude) {
    ExtendRectByPoints(
        extent, std::array{Project({longitude, rect.top}), Project({longitude, rect.bottom})});
  };
  include_meridian(rect.left);
  include_meridian(rect.right);
  // A parallel is an arc, which bulges past its ends wherever it crosses an axis.
  for (const double theta : {-180.0, -90.0, 0.0, 90.0}) {
    // Turns an angle on the cone back into a longitude. With n_ at 0.6, the angle 90 lies at 150,
    // so a rectangle from -20 to 20 is extended just by its central meridian, for the angle 0.
    const double turning = theta / n_;
    if (rect.left <= turning && turning <= rect.right) include_meridian(turning);
  }
  return extent;
}

std::optional<double> AlbersFormulas::LatitudeOfQ(double q) const {
  // Near a pole the cosine in the step goes to zero, so the pole is returned directly. Values
  // beyond polar_q_ end here as well, which keeps the argument of asin below within range.
  if (polar_q_ - std::abs(q) < kTolerance) return q > 0 ? kRightAngle : -kRightAngle;
  // Newton's method, from the answer for a sphere.
  double latitude = std::asin(q / 2);
  for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
    // The remaining error divided by the slope of Q. On a sphere the start is already exact: 1
    // gives 30 degrees, and the first step is practically zero.
    const double step = Square(1 - Square(e_ * std::sin(latitude))) / (2 * std::cos(latitude)) *
                        (q - Q(latitude)) / (1 - Square(e_));
    latitude += step;
    if (std::abs(step) <= kTolerance) return latitude;
  }
  // An iteration that does not settle makes Unproject refuse the point.
  return std::nullopt;
}

std::optional<PointF64> AlbersFormulas::Unproject(PointF64 point) const {
  // Both the latitude and the longitude below are divided by n_. Mirrored parallels leave it near
  // 0.000005, so such a cone projects but has no inverse here.
  if (std::abs(n_) < kTolerance) return std::nullopt;
  // From the apex, turned so that the central meridian points the same way in both hemispheres.
  const double side = n_ < 0 ? -1 : 1;
  const double across = side * point.x / values().scale_factor;
  const double along = side * (origin_rho_ - point.y / values().scale_factor);
  const double theta = std::abs(along) > kTolerance ? std::atan2(across, along)
                       : across > 0                 ? kRightAngle
                                                    : -kRightAngle;

  // Solves Rho for Q; the squares make the sign of side irrelevant. With n_ 0.683 and c_ 1.433 on
  // a sphere, a point whose squared term is 0.75 gives 1, hence 30 degrees.
  const auto latitude =
      LatitudeOfQ((c_ - (Square(across) + Square(along)) * Square(n_) / Square(axis_)) / n_);
  if (!latitude) return std::nullopt;
  // A cone that is not flat unrolls into a sector of the plane; the gap has no longitude.
  const double longitude = theta / (n_ * kDegreeInRadians);
  // With n_ at 0.6 the sector ends at 108 degrees on either side; an angle of 120 would mean
  // longitude 200 and is refused. The slack admits rounding at the edge, which the clamp then
  // removes.
  if (std::abs(longitude) > 180 + kMapEdgeSlack) return std::nullopt;
  // The clamp comes before the meridian is added. A sum such as 170 + 30 is past 180 and is left
  // to NormalizeGeoPoint.
  return NormalizeGeoPoint({std::clamp(longitude, -180.0, 180.0) + values().central_meridian,
                            *latitude / kDegreeInRadians});
}

bool AlbersFormulas::UnprojectRect(RectF64& rect) const {
  // The order is used again below: the first two corners are the right edge, the last two the left
  // edge.
  std::array<PointF64, 4> corners = {{{rect.right, rect.bottom},
                                      {rect.right, rect.top},
                                      {rect.left, rect.top},
                                      {rect.left, rect.bottom}}};
  for (PointF64& corner : corners) {
    const auto degrees = Unproject(corner);
    // The rectangle is still untouched here, but a false from the last line comes after it has
    // been overwritten.
    if (!degrees) return false;
    corner = *degrees;
  }
  rect = ExtentOf(corners);
  // An allowance for the top edge, which runs north of its corners. It is no strict bound.
  const double slant =
      std::max(std::abs(corners[0].x - corners[1].x), std::abs(corners[2].x - corners[3].x));
  // With the top at 40 and a slant of 9, the root of 1681 is 41, and the margin makes it 41.00041.
  rect.top = std::hypot(rect.top, slant) * kTopMargin;
  return IsGeoExtentValid(rect);
}

}  // namespace jvx
