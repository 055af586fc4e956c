// The edges of one level, as the network dataset sees them.
//
// What cannot be read is thrown, and so is an edge that the level lacks (ErrorCode::kBadValue).
// A source keeps its network open, and belongs with it to one thread at a time.

#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/counted.h"
#include "host/api/network_attributes.h"
#include "network/adjustments/container.h"
#include "network/edge_cursor.h"
#include "network/junctions/macro_junction.h"
#include "network/level/level.h"
#include "network/time/timed_value.h"
#include "network/turn/record.h"

namespace jvx {

class CLevelMapper;
class CTurnSourceI;

// What the host calls a directed edge: its EID, and how it runs, seen from its stored shape.
struct EdgeIdentity {
  uint32_t eid = 0;
  EdgeDirection orientation = EdgeDirection::kNone;

  bool against() const { return orientation == EdgeDirection::kAgainst; }
  bool operator==(const EdgeIdentity&) const = default;
};

// Even on level 0. Above it the id ends in two zero bits and then level + 1 ones.
constexpr uint32_t MakeEdgeEID(uint32_t level, EdgeId edge) {
  if (level == 0) return (edge + 1) * 2;
  uint32_t eid = (edge + 1) * 4;
  for (uint32_t i = 0; i <= level; ++i) eid = 2 * eid + 1;
  return eid;
}

enum class EdgeEnd : uint32_t { kFrom = 0, kTo = 1 };

// The adjustments that apply to one attribute.
struct AdjustmentReference {
  const EdgeAdjustmentsContainer* container = nullptr;  // null for none
  uint32_t attribute = 0;
  double unit_factor = 1;  // a weight's value times this is in the unit of the adjustments
};

// The share of an edge's static value that falls on a stretch; positions beyond the edge count as
// its ends.
inline double StretchShare(Stretch stretch) {
  return std::clamp((stretch.to - stretch.from) / kEdgeEnd, 0.0, 1.0);
}

class CEdgeSourceI {
 public:
  virtual ~CEdgeSourceI() = default;

  // Also the source id.
  virtual uint32_t GetLevel() const = 0;
  bool IsUpperLevel() const { return GetLevel() != 0; }
  // Including this one.
  virtual uint32_t GetLevelsAbove() const = 0;
  virtual uint32_t GetDirectedEdgeCount() const = 0;
  // Throws kCheckFailed for a level without edges.
  virtual uint32_t GetMaxEID() const = 0;

  // Between edges and the records of the level table, whose ids are object ids.
  virtual DirectedEdgeOfRecord GetDirectedEdgeOfRecord(uint32_t record_id, bool stored_order) = 0;
  virtual EdgeTableRecord GetEdgeRecord(DirectedEdge edge) = 0;

  EdgeIdentity GetEIDOfDirectedEdge(DirectedEdge edge) {
    return EIDFromDirectedEdge(edge, IsReversed(edge));
  }
  virtual EdgeIdentity EIDFromDirectedEdge(DirectedEdge edge, bool against) const = 0;
  // The directed edge of the EID that runs as `wanted`, so that IsReversed answers whether that is
  // kAgainst. Throws kBadValue for an EID of another level, ComError with kErrorEidOutOfRange for
  // an edge that the level lacks, and kNotSupported for a direction that is none of an edge.
  virtual DirectedEdge DirectedEdgeFromEID(uint32_t eid, EdgeDirection wanted) = 0;

  virtual bool IsDirectedEdgeDrivable(DirectedEdge edge) = 0;
  virtual bool IsReversed(DirectedEdge edge) = 0;
  virtual MacroEdgeEnds GetEdgeEnds(DirectedEdge edge) = 0;
  // One of the two that GetEdgeEnds answers.
  virtual MacroJunction GetEdgeEnd(DirectedEdge edge, EdgeEnd end) = 0;
  virtual bool IsEdgeEndJunction(DirectedEdge edge, EdgeEnd end, MacroJunction& junction) = 0;

  // The three that describe a weight throw kCheckFailed for an index out of range.
  virtual uint32_t GetWeightCount() const = 0;
  virtual WeightUsage GetWeightUsageType(uint32_t weight) const = 0;
  virtual std::u16string_view GetWeightName(uint32_t weight) const = 0;
  virtual bool IsWeightTimeDependent(uint32_t weight) const = 0;
  virtual std::optional<uint32_t> FindWeight(std::u16string_view name) const = 0;
  // Whether the edge has kFileSource among its sources; false too when that cannot be read.
  virtual bool GetWeightFlag(DirectedEdge edge, uint32_t weight) = 0;

  // The share of a weight that falls on a stretch of the edge. Times are UTC. With a time, a time
  // weight gives the seconds that the travel takes while the clock runs; where that has no value,
  // the result carries the edge's length.
  virtual TimedValue GetEdgeValue(DirectedEdge edge, uint32_t weight, TimeQuery when,
                                  Stretch stretch) = 0;
  // The weight, found once for reads without a time: GetEdgeValue then answers the weight's read
  // with kStaticSource, times the StretchShare of the stretch. Empty where that is not so.
  virtual StaticEdgeWeight FindStaticEdgeWeight(uint32_t /*weight*/) { return {}; }
  TimedValue GetEdgeValueWhole(DirectedEdge edge, uint32_t weight, TimeQuery when) {
    return GetEdgeValue(edge, weight, when, {});
  }
  // Still in the unit of the weight. Throws kCheckFailed when the container lacks the level.
  virtual TimedValue GetAdjustedEdgeValue(DirectedEdge edge, uint32_t weight, TimeQuery when,
                                          Stretch stretch,
                                          const AdjustmentReference& adjustments) = 0;

  // The compass direction of travel at either end; empty when the edge has none. Throws
  // kCheckFailed when the level neither stores azimuths nor can compute them.
  virtual std::optional<float> GetFromAzimuth(DirectedEdge edge) = 0;
  virtual std::optional<float> GetToAzimuth(DirectedEdge edge) = 0;

  // The edge of the level above, with the positions on it that `edge` covers.
  virtual std::optional<LevelEdgePart> GetUpperLevelEdge(DirectedEdge edge) = 0;
  // Replaces `parts` with those of the level below. False for a level without a way down.
  virtual bool GetLowerLevelParts(DirectedEdge edge, Stretch stretch, CEdgesCollection& parts) = 0;

  // See CLevelMapper::MapEdgePosition.
  virtual double MapPositionToLevel(DirectedEdge edge, bool against, double position) = 0;
  double MapPositionWithOrientation(DirectedEdge edge, double position) {
    return MapPositionToLevel(edge, IsReversed(edge), position);
  }

  // Whether the level has named time zones. Without them a zone index throws kNotSupported.
  virtual bool HasTimeZones() const = 0;
  virtual uint32_t GetEdgeTimeZone(DirectedEdge edge) = 0;

  virtual TurnParticipation GetTurnParticipationState(DirectedEdge edge) = 0;
  // Replaces `turns`.
  virtual void GetTurnsOfEdge(DirectedEdge edge, CTurnColl& turns) = 0;
};

struct EdgeLevelParams {
  uint32_t level = 0;
  Counted<CLevelMapper> mapper;
  Counted<CTurnSourceI> turns;
  // The value text of the level's geometry attribute, for azimuths that are not stored.
  std::u16string_view shape_field = {};
  // The weights that are travel times, in seconds. Names that the level lacks are skipped.
  std::span<const std::u16string> time_weights = {};
};

// The directed edge of a record of the level table, or empty when the level has no edge for that
// record. A failure to read the level is thrown, as the lookup throws it.
std::optional<DirectedEdgeOfRecord> FindDirectedEdgeOfRecord(CEdgeSourceI& edges,
                                                             uint32_t record_id, bool stored_order);

// The levels must already have their time converters. May add two weights to the level. Throws
// kBadValue for a level out of range, and kCheckFailed when a level below lacks a time weight.
Counted<CEdgeSourceI> CreateEdgeLevel(const EdgeLevelParams& params);

}  // namespace jvx
