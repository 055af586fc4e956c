// One hierarchy level of a network, level 0 being the finest.
//
// An `element` is a junction, a directed edge or a turn row. What cannot be read is thrown, and so
// is an element that the level lacks (ErrorCode::kBadValue). A weight index not below the count
// throws the plain CException. Pointers and references that a level gives out live as long as it
// does.

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/counted.h"
#include "base/passable.h"
#include "network/edge_parts.h"
#include "network/elements.h"
#include "network/level/star.h"
#include "network/time/timed_value.h"
#include "network/weights/collection.h"
#include "network/weights/info.h"

namespace jvx {

class CCommonDatabaseI;
class CRoadGroupsInfoEditorI;
class CRoadGroupsInfoI;
class CTimeZoneConverterI;
class CTurnsIndexI;
enum class FormulaMode : uint32_t;

// In the direction of travel.
struct EdgeJunctions {
  JunctionId from = 0;
  JunctionId to = 0;

  bool operator==(const EdgeJunctions&) const = default;
};

struct EdgeTableRecord {
  uint32_t record_id = 0;
  bool in_stored_order = false;
};

struct TurnParticipationCodes {
  uint32_t edge = 0;
  uint32_t opposite = 0;
};

struct DirectedEdgeOfRecord {
  DirectedEdge edge = 0;
  bool drivable = false;
};

// The graph of a level and its weights.
class CNetDataSourceI : public CPassableI {
 public:
  // Of junctions, of directed edges, or of the level's rows in the turns file.
  virtual uint32_t GetElementCount(ElementKind kind) const = 0;
  static bool SupportsElementKind(ElementKind kind) { return kind != ElementKind::kTurn; }

  // Never empty. Allocates only while another cursor of the level is held.
  virtual Counted<CStarCursorI> GetStarCursor(const StarStart& start) = 0;
  virtual Counted<CStarCursorI> GetWeightedStarCursor(const WeightedStarStart& start) = 0;
  // The first directed edge that leaves the junction. Throws kCheckFailed when there is none.
  virtual DirectedEdge FirstEdgeOfJunction(JunctionId junction) = 0;

  // Throws kBadValue for an edge that is not drivable.
  virtual EdgeJunctions GetEdgeEnds(DirectedEdge edge) = 0;
  virtual EdgeJunctions GetEdgeEndsAnyway(DirectedEdge edge) = 0;
  virtual bool IsDirectedEdgeDrivable(DirectedEdge edge) = 0;
  // Whether the edge runs against the stored order of its attributes and shape.
  virtual bool IsReversed(DirectedEdge edge) = 0;

  // Between edges and the records of the level table.
  virtual EdgeTableRecord GetEdgeRecord(DirectedEdge edge) = 0;
  virtual DirectedEdgeOfRecord GetDirectedEdgeOfRecord(uint32_t record_id, bool stored_order) = 0;
  // In how many directions the record's edge may be travelled.
  virtual uint32_t GetRecordDrivability(uint32_t record_id) = 0;

  // Weights are only ever appended, so an index stays valid.
  virtual uint32_t GetWeightCount() const = 0;
  // Without regard to case.
  virtual std::optional<uint32_t> FindWeight(std::u16string_view name) const = 0;
  // Null for an index out of range.
  virtual const CNetWeightInfoI* GetWeight(uint32_t weight) const = 0;
  // Adds a computed weight; true at once when the name is taken. False when the formula cannot be
  // used, while a star cursor is held, and for a network that is configured by a profile.
  virtual bool AddWeight(std::u16string_view name, FormulaMode mode,
                         std::u16string_view formula) = 0;

  // The static value; empty when the element has none. Every junction has the value 0. A weight
  // that does not serve that kind of element throws kBadValue.
  virtual std::optional<double> GetWeightValue(uint32_t element, ElementKind kind,
                                               uint32_t weight) = 0;
  std::optional<float> GetWeightValueF(uint32_t element, ElementKind kind, uint32_t weight) {
    return std::optional<float>(GetWeightValue(element, kind, weight));
  }
  // The weight, for reads of its static values on edges that GetWeightValue would answer alike;
  // empty where the level has no such weight or cannot hand it out.
  virtual StaticEdgeWeight FindStaticEdgeWeight(uint32_t /*weight*/) const { return {}; }
  // For weights that every element has.
  virtual float GetWeightValueSimple(uint32_t element, ElementKind kind, uint32_t weight) = 0;
  // The time-dependent value, or else the static one. A weight that does not serve that kind of
  // element throws kCheckFailed.
  virtual TimedValue EvaluateWeight(uint32_t element, ElementKind kind, uint32_t weight,
                                    TDQueryTime when) = 0;
  TimedValue EvaluateWeightAt(uint32_t element, ElementKind kind, uint32_t weight, double utc) {
    return EvaluateWeight(element, kind, weight, {QueryTimeKind::kUtc, utc});
  }
  // The sources that the element's values may come from: kStaticSource and so on.
  virtual uint32_t GetWeightFlags(uint32_t element, ElementKind kind, uint32_t weight) = 0;

  // Overrides the value for both directions of an edge, until the edits are cleared. Only "Length"
  // can be edited; any other weight throws kBadValue.
  virtual void SetEdgeWeight(DirectedEdge edge, uint32_t weight, std::optional<double> value) = 0;
  virtual void ClearEdgeWeightEdits(uint32_t weight) = 0;
};

// A level's place in its network.
class CNetworkLevelI : public CNetDataSourceI {
 public:
  virtual uint32_t GetLevelNumber() const = 0;
  // How many junctions have this level as their highest.
  virtual uint32_t GetTopologyLevelValue() const = 0;

  virtual Counted<CCommonDatabaseI> GetLevelTable() const = 0;
  // The speeds in use and the speeds as stored. Empty when the network has none.
  virtual Counted<CRoadGroupsInfoEditorI> GetWorkingRoadGroups() const = 0;
  virtual Counted<CRoadGroupsInfoI> GetDefaultRoadGroups() const = 0;
  // Empty for a level without time zones. The converter keeps the level alive.
  virtual Counted<CTimeZoneConverterI> GetTimeZoneConverter() const = 0;

  // Null when no turns file covers the level.
  virtual CTurnsIndexI* GetTurnsIndex() const = 0;
  virtual bool HasTurnParticipation() const = 0;
  // The edge's two bits of "TurnParticipationType". Throws kCheckFailed without that weight.
  virtual uint32_t GetTurnParticipation(DirectedEdge edge) = 0;
  // Those of the edge and of its opposite, which are read together.
  virtual TurnParticipationCodes GetTurnParticipationOfBoth(DirectedEdge edge) = 0;

  // The way up. Without the files for it, no junction has exits and no edge is mapped.
  virtual bool HasExits(JunctionId junction) = 0;
  virtual std::optional<MappedEdge> MapToOtherLevel(DirectedEdge edge) = 0;
  virtual std::optional<MappedEdgeF> MapToOtherLevelF(DirectedEdge edge) = 0;

  // The way down. Each operation throws kCheckFailed when the level lacks its map.
  virtual bool HasLevelMaps() const = 0;
  virtual JunctionId LookupJunction(JunctionId junction) = 0;
  // The parts of edges of the level below that cover a stretch of the edge. They replace `parts`,
  // so a caller that keeps its collection causes no allocation.
  virtual void MapEdgePartInto(DirectedEdge edge, Stretch stretch, CEdgesCollection& parts) = 0;
  CEdgesCollection MapEdgePart(DirectedEdge edge, Stretch stretch) {
    CEdgesCollection parts;
    MapEdgePartInto(edge, stretch, parts);
    return parts;
  }

  // Drops every decoded block, and with them all values that were computed from speeds.
  virtual void FlushCaches() = 0;
};

}  // namespace jvx
