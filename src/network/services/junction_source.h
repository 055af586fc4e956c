// The junctions of all levels and their adjacencies, as the network dataset sees them.
//
// What cannot be read is thrown. A source keeps its network open, and belongs with it to one thread
// at a time.

#pragma once

#include <cstdint>
#include <optional>

#include "base/counted.h"
#include "network/edge_cursor.h"
#include "network/junctions/macro_junction.h"
#include "network/services/adjacencies.h"
#include "network/services/junction_collection.h"
#include "values/geometry/primitives.h"

namespace jvx {

class CLevelMapper;
class CTurnSourceI;

inline constexpr uint32_t kJunctionSourceId = 0x200;

struct AdjacencyQuery {
  StarDirection direction = StarDirection::kForward;
  // Up to 0, the answer is on the level of the arrival edge alone, or on level 0 without one. From
  // 1, it covers that many levels, counted from the top.
  int32_t hierarchy = 0;
};

// How a search has reached a junction.
struct ArrivalPath {
  LevelEdge edge;
  // The last edge so far at which a turn may have begun. That may be `edge` itself.
  std::optional<LevelEdge> exterior_edge = {};
};

class CJunctionSourceI {
 public:
  virtual ~CJunctionSourceI() = default;

  static uint32_t GetSourceCode() { return kJunctionSourceId; }
  virtual uint32_t GetBottomJunctionCount() const = 0;
  // The sum of what the levels say about the junctions that reach no higher.
  virtual uint32_t GetJunctionElementCount() const = 0;

  // EIDs are sparse. Throws kCheckFailed for a network without junctions.
  virtual uint32_t GetMaxJunctionEID() const = 0;
  virtual bool IsValidEID(uint32_t eid) = 0;
  virtual uint32_t GetJunctionEID(MacroJunction& junction) = 0;
  // Throws kCheckFailed for a level or a junction that the network lacks.
  virtual MacroJunction GetJunctionFromEID(uint32_t eid) = 0;

  // A junction's object id is its id on level 0. Without a junction table there are none: the first
  // answers MacroJunction::kUnknown, and the second throws kBadValue as for an index out of range.
  virtual JunctionId GetBottomJunction(MacroJunction& junction) = 0;
  virtual MacroJunction GetJunctionByIndex(uint32_t index) = 0;
  // All of them, with or without a table.
  virtual Counted<CJVXJunctionCollI> CreateJunctionCollection() = 0;

  // Every edge of the star: those closed to traffic and the way back too. What a caller holds stays
  // as it is; once the last answer has been released, the next allocates nothing.
  virtual Counted<const CAdjacenciesCollection> BuildAdjacencies(MacroJunction& junction,
                                                                 AdjacencyQuery query) = 0;
  virtual Counted<const CAdjacenciesCollection> BuildAdjacenciesAfterEdge(
      MacroJunction& junction, AdjacencyQuery query, const ArrivalPath& arrival) = 0;

  // These replace the collection: with the edges of all levels that leave the junction, and with
  // the turns at it.
  virtual void CollectStarLevels(MacroJunction& junction, CEdgeCursor& edges) = 0;
  virtual void GetTurnsAtJunction(MacroJunction& junction, CTurnColl& turns) = 0;

  virtual PointF64 GetJunctionPoint(const MacroJunction& junction) = 0;
  virtual JunctionConnectivity GetJunctionConnectivity(MacroJunction& junction) = 0;
  // Whether every level has named time zones. Without them a zone index throws kNotSupported.
  virtual bool HasTimeZones() const = 0;
  virtual uint32_t GetJunctionTimeZone(const MacroJunction& junction) = 0;
};

Counted<CJunctionSourceI> CreateJunctionLevel(Counted<CLevelMapper> mapper,
                                              Counted<CTurnSourceI> turns, bool has_junction_table);

}  // namespace jvx
