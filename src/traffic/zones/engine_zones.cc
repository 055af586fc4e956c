/*
 * Converts a time at an edge, turn or junction by chaining lookups: the element's weight gives a
 * zone id, the zone table gives the index of that id, and the time converter works at that index.
 * CreateLevelZoneConverter wires these up and returns null when the table or the edge weight is
 * absent, while the conversions throw kBadValue when a lookup finds nothing. A lacking turn weight
 * shows only once a turn is asked for.
 */
#include "traffic/zones/engine_zones.h"

#include <limits>

#include "base/checked.h"
#include "base/exception.h"
#include "network/level/level.h"
#include "network/weights/evaluator.h"
#include "network/weights/manager.h"

namespace jvx {
namespace {

constexpr std::u16string_view kZoneWeight = u"TimeZoneID";

// Null when the weights have no such name; Create gives up on that for edges but accepts it for
// turns.
Counted<CWeightsEvalI> ZoneEvaluator(CWeightsManagerI& weights) {
  const std::optional<uint32_t> index = weights.FindByName(kZoneWeight);
  return index ? weights.CreateEvaluator(*index) : nullptr;
}

}  // namespace

// Subtracts the shift that UtcToLocal adds, so with a shift of 2 a local 10 becomes 8, and 8
// becomes 10 again.
std::optional<double> CTimeConverter::LocalToUtc(uint32_t zone, double time) {
  const std::optional<double> shift = zones_->GetShift(zone);
  if (!shift) return std::nullopt;
  return time - *shift;
}

std::optional<double> CTimeConverter::UtcToLocal(uint32_t zone, double time) {
  const std::optional<double> shift = zones_->GetShift(zone);
  if (!shift) return std::nullopt;
  return time + *shift;
}

std::optional<CTimeZoneIdProvider> CTimeZoneIdProvider::Create(CNetDataSourceI& level,
                                                               CWeightsManagerI& edge_weights,
                                                               CWeightsManagerI* turn_weights) {
  Counted<CWeightsEvalI> edges = ZoneEvaluator(edge_weights);
  if (!edges) return std::nullopt;
  Counted<CWeightsEvalI> turns = turn_weights ? ZoneEvaluator(*turn_weights) : nullptr;
  return CTimeZoneIdProvider(level, std::move(edges), std::move(turns));
}

int32_t CTimeZoneIdProvider::GetZoneId(uint32_t element, ElementKind kind) {
  double value = 0;
  switch (kind) {
    case ElementKind::kJunction:
      // A junction lies in the zone of its first edge.
      value = edges_->GetWeightSimple(level_->FirstEdgeOfJunction(element) >> 1);
      break;
    case ElementKind::kEdge:
      // The shift drops the lowest bit, so edges 6 and 7 both read weight 3; turns are looked up
      // by their number as it is.
      value = edges_->GetWeightSimple(element >> 1);
      break;
    case ElementKind::kTurn:
      if (!turns_) ThrowIMException(ErrorCode::kBadValue);
      value = turns_->GetWeightSimple(element);
      break;
    default:
      ThrowIMException(ErrorCode::kBadValue);
  }
  // A value that cannot be truncated becomes the lowest int32_t and is not refused here; the table
  // lookup in GetZoneIndex then decides on it.
  return TruncateToInteger<int32_t>(value).value_or(std::numeric_limits<int32_t>::min());
}

// converter_ is built from the member zones_, since the parameter has been moved from by then;
// this needs zones_ to be declared before converter_.
CTimeZoneConverter::CTimeZoneConverter(CTimeZoneIdProvider ids, Counted<CTimeZoneReaderI> zones)
    : ids_(std::move(ids)),
      zones_(std::move(zones)),
      converter_(MakeCounted<CTimeConverter>(zones_)) {}

uint32_t CTimeZoneConverter::GetZoneIndex(uint32_t element, ElementKind kind) {
  const std::optional<uint32_t> zone = zones_->FindZoneIndex(ids_.GetZoneId(element, kind));
  if (!zone) ThrowIMException(ErrorCode::kBadValue);
  return *zone;
}

double CTimeZoneConverter::LocalToUtc(uint32_t element, ElementKind kind, double time) {
  const std::optional<double> converted = converter_->LocalToUtc(GetZoneIndex(element, kind), time);
  if (!converted) ThrowIMException(ErrorCode::kBadValue);
  return *converted;
}

double CTimeZoneConverter::UtcToLocal(uint32_t element, ElementKind kind, double time) {
  const std::optional<double> converted = converter_->UtcToLocal(GetZoneIndex(element, kind), time);
  if (!converted) ThrowIMException(ErrorCode::kBadValue);
  return *converted;
}

// A null converter is ignored, so converter_ is never null and the conversions need no check.
void CTimeZoneConverter::SetTimeConverter(Counted<CTimeConverterI> converter) {
  if (converter) converter_ = std::move(converter);
}

Counted<CTimeZoneConverterI> CreateLevelZoneConverter(CNetDataSourceI& level,
                                                      CWeightsManagerI& edge_weights,
                                                      CWeightsManagerI& turn_weights,
                                                      const Counted<CTimeZoneReaderI>& zones) {
  if (!zones) return nullptr;
  std::optional<CTimeZoneIdProvider> ids =
      CTimeZoneIdProvider::Create(level, edge_weights, &turn_weights);
  if (!ids) return nullptr;
  return MakeCounted<CTimeZoneConverter>(std::move(*ids), zones);
}

}  // namespace jvx
