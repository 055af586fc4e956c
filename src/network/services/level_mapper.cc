#include "network/services/level_mapper.h"

#include <cmath>
#include <span>
#include <utility>
#include <vector>

#include "tables/table.h"
#include "values/geometry/distance_calculator.h"

namespace jvx {
namespace {

// Of a shape with exactly one part.
std::vector<PointF64> ReadLine(CCommonDatabaseI& table, uint32_t record_id, uint32_t field) {
  const Counted<CRDataType> value = ReadFieldValue(table, record_id, field);
  ThrowIMExceptionIfFalse(value && value->AsIf<CRShapeF64IType>());
  const CShapeF64I* shape = value->As<CRShapeF64IType>().shape();
  ThrowIMExceptionIfFalse(shape && shape->GetPartCount() == 1);
  std::vector<PointF64> points(shape->GetPointCount());
  ThrowIMExceptionIfFalse(shape->ReadExactly(0, points));
  return points;
}

struct Lengths {
  double measured = 0;
  double planar = 0;
};

// From the start of the line to each of its points.
std::vector<Lengths> MeasureLine(std::span<const PointF64> points,
                                 const CDistanceCalculatorI& calculator) {
  std::vector<Lengths> sums(points.size());
  for (size_t i = 1; i < points.size(); ++i) {
    const PointF64 a = points[i - 1];
    const PointF64 b = points[i];
    const std::optional<double> distance = calculator.GetDistance(a, b);
    ThrowIMExceptionIfFalse(distance.has_value());
    sums[i] = {sums[i - 1].measured + *distance,
               sums[i - 1].planar + std::hypot(a.x - b.x, a.y - b.y)};
  }
  return sums;
}

double MeasuredToPlanar(std::span<const Lengths> sums, double position) {
  const Lengths total = sums.back();
  if (total.measured == 0) return position;
  const double target = position / kEdgeEnd * total.measured;
  for (size_t i = 1; i < sums.size(); ++i) {
    const Lengths from = sums[i - 1];
    const Lengths to = sums[i];
    if (from.measured <= target && target <= to.measured && from.measured < to.measured) {
      const double share = (target - from.measured) / (to.measured - from.measured);
      return (from.planar + share * (to.planar - from.planar)) / total.planar * kEdgeEnd;
    }
  }
  ThrowIMException(ErrorCode::kCheckFailed);
}

}  // namespace

CLevelMapper::CLevelMapper(Counted<CStreetsNetDataSourceI> network)
    : network_(std::move(network)),
      junction_service_(network_),
      distance_calculator_(network_->GetDistanceCalculator()) {}

CLevelMapper::~CLevelMapper() = default;

double CLevelMapper::MapEdgePosition(LevelEdge edge, bool reverse, double position) {
  if (reverse) position = kEdgeEnd - position;
  if (position == kEdgeStart || position == kEdgeEnd) return position;

  ThrowNotSupportedIfFalse(edge.level < GetLevelCount());
  const uint32_t record_id = GetLevel(edge.level).GetEdgeRecord(edge.edge).record_id;
  ThrowIMExceptionIfFalse(static_cast<bool>(distance_calculator_));
  const CJvxNetDataSourceService& levels = junction_service_.steps();
  const std::vector<PointF64> points =
      ReadLine(levels.GetEdgeTable(edge.level), record_id, levels.GetShapeField(edge.level));
  if (points.size() < 3) return position;
  return MeasuredToPlanar(MeasureLine(points, *distance_calculator_), position);
}

}  // namespace jvx
