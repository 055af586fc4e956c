#pragma once

#include <cstdint>
#include <optional>

#include "network/edge_cursor.h"
#include "network/junctions/junction_eid.h"
#include "network/junctions/macro_junction_service.h"
#include "network/junctions/star_cursor.h"

namespace jvx {

struct StarRequest {
  StarDirection direction = StarDirection::kForward;
  // The star lies lower when the junction, or the arrival edge, does not reach this level.
  uint32_t level = 0;
  bool climb = false;  // follow each edge up the levels
};

// The junctions of all levels of a network, which it keeps open. What cannot be read or found is
// thrown. For one thread at a time.
class CJvxJunctionService {
 public:
  explicit CJvxJunctionService(Counted<CStreetsNetDataSourceI> network);
  CJvxJunctionService(const CJvxJunctionService&) = delete;
  CJvxJunctionService& operator=(const CJvxJunctionService&) = delete;

  const CJvxNetDataSourceService& steps() const { return steps_; }
  CJvxMacroJunctionService& junctions() { return junctions_; }
  CJvxMacroJunctionEIDEval& eids() { return eids_; }

  // Of level 0. An index not below the count throws kBadValue.
  uint32_t GetJunctionCount() const;
  MacroJunction GetJunctionByIndex(uint32_t index) const;
  // The sum of what the levels say about the junctions that reach no higher.
  uint32_t GetJunctionElementCount() const;

  // The first throws kBadValue for an edge that is not drivable, both for one that does not exist.
  MacroEdgeEnds GetEdgeEnds(LevelEdge edge) const;
  MacroEdgeEnds GetEdgeEndsChecked(LevelEdge edge) const;

  CJvxStarCursor QueryStar(MacroJunction& junction, StarRequest request);
  // `arrival` ends at the junction; for a backward star it starts there.
  CJvxStarCursor QueryStarAfterEdge(MacroJunction& junction, StarRequest request,
                                    LevelEdge arrival);

 private:
  CJvxStarCursor QueryStarAtLevel(MacroJunction& junction, StarRequest request,
                                  DirectedEdge arrival);
  LevelEdge ArrivalEdgeToLevel(MacroJunction& junction, StarRequest request, LevelEdge arrival);
  LevelEdge ArrivalEdgeUp(StarRequest request, LevelEdge arrival) const;
  DirectedEdge ArrivalEdgeDownByMaps(StarRequest request, LevelEdge arrival);
  DirectedEdge ArrivalEdgeDownByStar(MacroJunction& junction, StarRequest request,
                                     LevelEdge arrival);
  MacroEdgeEnds MakeEnds(uint32_t level, EdgeJunctions ends) const;

  CJvxNetDataSourceService steps_;
  CJvxMacroJunctionService junctions_;
  CJvxMacroJunctionEIDEval eids_;
  bool all_levels_have_maps_ = true;
  CEdgesCollection parts_;
};

}  // namespace jvx
