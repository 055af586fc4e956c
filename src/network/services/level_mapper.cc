#include "network/services/level_mapper.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <utility>

#include "tables/table.h"
#include "values/geometry/distance_calculator.h"

namespace jvx {
namespace {

// Points are read through a buffer of this many, so that a conversion allocates nothing.
constexpr uint32_t kPointBatch = 128;

// Hands each segment of the line to `visit` in order, until it answers true. Each batch after the
// first starts again at the last point of the one before, so that no segment is lost.
template <typename Visit>
void ForEachSegment(const CShapeF64I& line, Visit&& visit) {
  std::array<PointF64, kPointBatch> buffer;
  const uint32_t count = line.GetPointCount();
  for (uint32_t start = 0; start + 1 < count; start += kPointBatch - 1) {
    const std::span<PointF64> points(buffer.data(), std::min(kPointBatch, count - start));
    ThrowIMExceptionIfFalse(line.ReadExactly(start, points));
    for (size_t i = 1; i < points.size(); ++i) {
      if (visit(points[i - 1], points[i])) return;
    }
  }
}

struct Lengths {
  double measured = 0;
  double planar = 0;
};

Lengths MeasureSegment(PointF64 a, PointF64 b, const CDistanceCalculatorI& calculator) {
  const std::optional<double> distance = calculator.GetDistance(a, b);
  ThrowIMExceptionIfFalse(distance.has_value());
  return {*distance, std::hypot(a.x - b.x, a.y - b.y)};
}

double MeasuredToPlanar(const CShapeF64I& line, const CDistanceCalculatorI& calculator,
                        double position) {
  Lengths total;
  ForEachSegment(line, [&](PointF64 a, PointF64 b) {
    const Lengths segment = MeasureSegment(a, b, calculator);
    total.measured += segment.measured;
    total.planar += segment.planar;
    return false;
  });
  if (total.measured == 0) return position;

  const double target = position / kEdgeEnd * total.measured;
  Lengths before;
  std::optional<double> result;
  ForEachSegment(line, [&](PointF64 a, PointF64 b) {
    const Lengths segment = MeasureSegment(a, b, calculator);
    // A segment of no measured length cannot hold the target: the next one takes it.
    if (segment.measured > 0 && before.measured <= target &&
        target <= before.measured + segment.measured) {
      const double share = (target - before.measured) / segment.measured;
      result = (before.planar + share * segment.planar) / total.planar * kEdgeEnd;
      return true;
    }
    before.measured += segment.measured;
    before.planar += segment.planar;
    return false;
  });
  if (!result) ThrowIMException(ErrorCode::kCheckFailed);
  return *result;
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
  const Counted<CRDataType> value =
      ReadFieldValue(levels.GetEdgeTable(edge.level), record_id, levels.GetShapeField(edge.level));
  ThrowIMExceptionIfFalse(value && value->AsIf<CRShapeF64IType>());
  const CShapeF64I* line = value->As<CRShapeF64IType>().shape();
  ThrowIMExceptionIfFalse(line && line->GetPartCount() == 1);
  if (line->GetPointCount() < 3) return position;
  return MeasuredToPlanar(*line, *distance_calculator_, position);
}

}  // namespace jvx
