#include "network/services/azimuths.h"

#include <string>

#include "base/exception.h"
#include "network/level/level.h"
#include "network/level/queries.h"
#include "tables/table.h"

namespace jvx {
namespace {

// A stored weight is kept to so many degrees, or finer.
constexpr float kCoarsestResolution = 5.001F;

// The direction that points the other way.
float Reverse(double azimuth) {
  const auto turned = static_cast<float>(azimuth - 180);
  return turned < 0 ? turned + 360 : turned;
}

std::optional<float> ValueOf(CNetworkLevelI& level, DirectedEdge edge, uint32_t weight) {
  return level.GetWeightValueF(edge, ElementKind::kEdge, weight);
}

}  // namespace

bool CStaticAzimuthEvaluator::Initialize(CNetworkLevelI& level) {
  const std::optional<uint32_t> from = level.FindWeight(u"FromAzimuth");
  const std::optional<uint32_t> to = level.FindWeight(u"ToAzimuth");
  if (!from || !to) return false;
  for (const uint32_t weight : {*from, *to}) {
    const CNetWeightInfoI* info = level.GetWeight(weight);
    if (!info || !(info->GetResolution() <= kCoarsestResolution)) return false;
  }
  level_ = &level;
  from_ = *from;
  to_ = *to;
  return true;
}

std::optional<float> CStaticAzimuthEvaluator::GetFromAzimuth(DirectedEdge edge) {
  ThrowIMExceptionIfFalse(level_ != nullptr);
  return ValueOf(*level_, edge, from_);
}

// The stored weight points back along the edge from its end.
std::optional<float> CStaticAzimuthEvaluator::GetToAzimuth(DirectedEdge edge) {
  ThrowIMExceptionIfFalse(level_ != nullptr);
  const std::optional<float> stored = ValueOf(*level_, edge, to_);
  if (!stored) return std::nullopt;
  return Reverse(*stored);
}

void CFormulaAzimuthEvaluator::Initialize(CNetworkLevelI& level, std::u16string_view shape_field) {
  const std::u16string field(shape_field);
  ThrowIMExceptionIfFalse(
      level.AddWeight(u"Calc_FromAzimuth", FormulaMode::kFloat, u"FromAzimuth(" + field + u")"));
  ThrowIMExceptionIfFalse(
      level.AddWeight(u"Calc_ToAzimuth", FormulaMode::kFloat, u"ToAzimuth(" + field + u")"));
  from_ = RequireWeightIndex(level, u"Calc_FromAzimuth");
  to_ = RequireWeightIndex(level, u"Calc_ToAzimuth");
  level_ = &level;
}

// The formulas follow the shape, so an edge that runs against it leaves in the reverse of the
// direction in which the shape ends, and enters in the reverse of the one in which it begins.
std::optional<float> CFormulaAzimuthEvaluator::Turned(DirectedEdge edge, uint32_t weight) {
  ThrowIMExceptionIfFalse(level_ != nullptr);
  const std::optional<float> value = ValueOf(*level_, edge, weight);
  if (!value) return std::nullopt;
  return Reverse(*value);
}

std::optional<float> CFormulaAzimuthEvaluator::GetFromAzimuth(DirectedEdge edge) {
  ThrowIMExceptionIfFalse(level_ != nullptr);
  if (level_->IsReversed(edge)) return Turned(edge, to_);
  return ValueOf(*level_, edge, from_);
}

std::optional<float> CFormulaAzimuthEvaluator::GetToAzimuth(DirectedEdge edge) {
  ThrowIMExceptionIfFalse(level_ != nullptr);
  if (level_->IsReversed(edge)) return Turned(edge, from_);
  return ValueOf(*level_, edge, to_);
}

}  // namespace jvx
