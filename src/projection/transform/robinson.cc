/*
 * Projects through two tables sampled every 5 degrees, one for the length of a parallel and one
 * for its height, with a parabola between the nodes. Going forward, the latitude gives both
 * factors directly and the longitude scales x. Going back, the latitude has to be found first,
 * from an estimate refined by iteration, because the longitude needs the length of that parallel.
 * Recompute must have set the two mile factors before either direction is used.
 */
#include "projection/transform/robinson.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "values/units.h"

namespace jvx {
namespace {

constexpr double kEquatorScale = 0.8487;
constexpr double kPoleScale = 1.3523;
constexpr double kToleranceInMiles = 1e-5;
constexpr int kMaxIterations = 100;

// For the latitudes -5, 0, 5 ... 90. Interval i runs from entry i + 1 to entry i + 2.
using Table = std::array<double, 20>;
constexpr double kIntervalsPerDegree = 0.2;
constexpr double kDegreesPerInterval = 5;
constexpr size_t kLastInterval = 17;
// Lengths mirror across the equator and heights change sign, which is why entry 0 repeats entry 2
// here and negates it in the next table. It gives the first interval the preceding node that
// Parabola needs.
constexpr Table kParallelLengths = {0.9986, 1,      0.9986, 0.9954, 0.99,   0.9822, 0.973,
                                    0.96,   0.9427, 0.9216, 0.8962, 0.8679, 0.835,  0.7986,
                                    0.7597, 0.7186, 0.6732, 0.6213, 0.5722, 0.5322};
constexpr Table kParallelHeights = {-0.062, 0,      0.062,  0.124,  0.186,  0.248,  0.31,
                                    0.372,  0.434,  0.4958, 0.5571, 0.6176, 0.6769, 0.7346,
                                    0.7903, 0.8435, 0.8936, 0.9394, 0.9761, 1};

// No central meridian but zero is accepted, which is why Unproject adds none to its longitudes.
constexpr ParamRule kParams[] = {
    {ParamCode::kCentralMeridian, ParamRange::kZero},
    {ParamCode::kFalseEasting, ParamRange::kAny},
    {ParamCode::kFalseNorthing, ParamRange::kAny},
};
constexpr ParamCode kStoredFields[] = {ParamCode::kCentralMeridian, ParamCode::kFalseEasting,
                                       ParamCode::kFalseNorthing};

std::optional<ProjectionValues> ReadValues(const ParamSource& source) {
  const auto meridian = source(ParamCode::kCentralMeridian);
  if (!meridian) return std::nullopt;
  return ProjectionValues{.central_meridian = *meridian};
}

double ClampLatitude(double latitude) { return std::clamp(latitude, -90.0, 90.0); }

// `position` counts intervals, up to the pole. A node belongs to the interval below it.
size_t IntervalAt(double position) {
  // The nudge puts a node in the lower interval: 10 degrees is position 2 and gives interval 1,
  // and the pole, position 18, gives 17. Position 0 floors to -1, which must not reach the cast to
  // size_t.
  const double interval = std::floor(position - 1e-10);
  return interval > 0 ? std::min(static_cast<size_t>(interval), kLastInterval) : 0;
}

// The parabola through an interval's ends and the node before them.
struct Parabola {
  Parabola(const Table& table, size_t interval)
      : start(table[interval + 1]),
        rise(table[interval + 2] - table[interval]),
        bend(table[interval + 2] - 2 * start + table[interval]) {}

  // Fraction 0 gives the interval's lower end, 1 its upper end and -1 the node before.
  double ValueAt(double fraction) const { return start + fraction / 2 * (rise + fraction * bend); }
  // Approximate.
  double FractionOf(double value) const {
    // These are the first terms of the series that inverts ValueAt; with no bend the linear part
    // is exact.
    const double linear = 2 * (value - start) / rise;
    const double correction = linear * bend / rise;
    return linear * (1 - correction * (1 - 2 * correction));
  }

  // `start` must stay declared before `bend`, whose initializer reads it.
  double start;
  double rise;
  double bend;
};

double Interpolate(const Table& table, double latitude) {
  // For latitude 47 the position is 9.4, so interval 9 at fraction 0.4; the length table then
  // gives about 0.8852, between 0.8962 and 0.8679.
  const double position = std::abs(ClampLatitude(latitude)) * kIntervalsPerDegree;
  const size_t interval = IntervalAt(position);
  return Parabola(table, interval).ValueAt(position - static_cast<double>(interval));
}

// `height` is from 0 to 1.
double EstimateLatitude(double height) {
  // The first guess takes height as proportional to latitude. The table's heights are at or above
  // such even spacing, so the search need only go down. Interval 1 also serves heights below its
  // start: 0.031 gives fraction -0.5 and so 2.5 degrees. Stopping there keeps the unsigned counter
  // from passing zero.
  for (size_t interval = std::max<size_t>(IntervalAt(height * 90 * kIntervalsPerDegree), 1);;
       --interval) {
    const double fraction = Parabola(kParallelHeights, interval).FractionOf(height);
    if (fraction >= 0 || interval == 1) {
      return (static_cast<double>(interval) + fraction) * kDegreesPerInterval;
    }
  }
}

// Where a rectangle comes nearest to the equator, and where it is farthest from it.
double NearEdge(const RectF64& rect) { return std::clamp(0.0, rect.bottom, rect.top); }
double FarEdge(const RectF64& rect) {
  return std::abs(rect.bottom) > std::abs(rect.top) ? rect.bottom : rect.top;
}

}  // namespace

constexpr ProjectionForm RobinsonFormulas::kForm = {
    .method = MethodCode::kRobinson,
    .read_values = ReadValues,
    .spheroid = SpheroidCode::kWgs1984,
    .params = kParams,
    .stored = {.marker = -3997990.23549,
               .fields = kStoredFields,
               .legacy_marker = -3997990.12549,
               .legacy_datums = kLegacyDatums,
               .older_field_count = 0},
};

void RobinsonFormulas::Recompute() {
  const double radius = spheroid().semi_major_axis / kMetersPerMile;
  miles_per_degree_ = kEquatorScale * radius * kDegreeInRadians;
  pole_y_ = kPoleScale * radius;
}

double RobinsonFormulas::YOfLatitude(double latitude) const {
  return std::copysign(pole_y_ * Interpolate(kParallelHeights, latitude), latitude);
}

PointF64 RobinsonFormulas::Project(PointF64 point) const {
  return {miles_per_degree_ * Interpolate(kParallelLengths, point.y) * point.x,
          YOfLatitude(point.y)};
}

// Meridians bend towards the centre as they near the poles.
RectF64 RobinsonFormulas::ProjectRect(const RectF64& rect) const {
  // With latitudes 0 to 60, a left side at -90 is projected at 0, where the parallel has full
  // length, and one at 30 is projected at 60, where the length is 0.7986. Either way x is the
  // leftmost that the side reaches.
  return {.left = Project({rect.left, rect.left > 0 ? FarEdge(rect) : NearEdge(rect)}).x,
          .top = YOfLatitude(rect.top),
          .right = Project({rect.right, rect.right >= 0 ? NearEdge(rect) : FarEdge(rect)}).x,
          .bottom = YOfLatitude(rect.bottom)};
}

std::optional<double> RobinsonFormulas::LatitudeOfY(double y) const {
  if (std::abs(y) <= kToleranceInMiles) return 0.0;
  // An estimate past the pole would end up on the opposite meridian.
  double latitude = ClampLatitude(std::copysign(EstimateLatitude(std::abs(y) / pole_y_), y));
  for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
    // The step uses the average slope from equator to pole rather than the local one, so the error
    // shrinks over several rounds. The correction comes before the test, so the returned latitude
    // includes it.
    const double error = YOfLatitude(latitude) - y;
    latitude = ClampLatitude(latitude - error * 90 / pole_y_);
    if (std::abs(error) <= kToleranceInMiles) return latitude;
  }
  return std::nullopt;
}

std::optional<PointF64> RobinsonFormulas::Unproject(PointF64 point) const {
  return Unproject(point, Beyond::kRefuse);
}

// The map is narrower than the rectangle that holds it, and narrower still towards the poles.
std::optional<PointF64> RobinsonFormulas::Unproject(PointF64 point, Beyond beyond) const {
  // A NaN in y fails the comparison, but x needs its own test.
  const bool within = !std::isnan(point.x) && std::abs(point.y) <= pole_y_;
  const auto latitude = within ? LatitudeOfY(point.y) : std::nullopt;
  if (!latitude) return std::nullopt;
  if (std::abs(point.x) <= kToleranceInMiles) return PointF64{0, *latitude};
  const double longitude = point.x / (miles_per_degree_ * Interpolate(kParallelLengths, *latitude));
  if (std::abs(longitude) <= 180) return PointF64{longitude, *latitude};
  // An excess within the slack is pulled back to 180 in either mode; kTakeTheEdge does so for a
  // larger one too, turning 200 degrees into 180.
  if (beyond == Beyond::kRefuse && std::abs(longitude) > 180 + kMapEdgeSlack) {
    return std::nullopt;
  }
  return PointF64{std::copysign(180, longitude), *latitude};
}

bool RobinsonFormulas::UnprojectRect(RectF64& rect) const {
  // A side that lies beyond the map where the map is widest misses it; one that lies beyond it
  // elsewhere reaches its edge.
  const bool left_in_east = rect.left > 0;
  const bool right_in_west = rect.right < 0;
  const auto top = Unproject({0, rect.top});
  const auto bottom = Unproject({0, rect.bottom});
  // A given x means more degrees on a shorter parallel. A left side in the east therefore has its
  // lowest longitude at the near edge, and one in the west at the far edge, so the result covers
  // the whole rectangle.
  const auto left = Unproject({rect.left, left_in_east ? NearEdge(rect) : FarEdge(rect)},
                              left_in_east ? Beyond::kRefuse : Beyond::kTakeTheEdge);
  const auto right = Unproject({rect.right, right_in_west ? NearEdge(rect) : FarEdge(rect)},
                               right_in_west ? Beyond::kRefuse : Beyond::kTakeTheEdge);
  if (!top || !bottom || !left || !right) return false;
  rect = {left->x, top->y, right->x, bottom->y};
  return !rect.IsEmpty();
}

}  // namespace jvx
