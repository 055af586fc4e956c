#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/counted.h"
#include "network/edge_cursor.h"
#include "network/junctions/macro_junction_service.h"
#include "network/level/star.h"

namespace jvx {

// An edge of a star as one level sees it.
struct StarEdge {
  uint32_t level = 0;
  DirectedEdge edge = 0;
  bool against = false;    // the edge runs against its stored shape
  MacroJunction junction;  // at its far end
};

// From the level of the star upward, for as long as the upper edge touches the star's junction too.
using CJvxEdgeStack = std::vector<StarEdge>;

// Walks a star, and follows each of its edges up the levels. It must not outlive its junction
// service.
//
//   CJvxStarCursor star = service.QueryStar(junction, {.climb = true});
//   while (star.Next()) star.GetEdgeStack(stack);
class CJvxStarCursor {
 public:
  struct Setup {
    StarDirection direction;
    uint32_t level;
    uint32_t climb_top;    // the highest level to which an edge is followed
    DirectedEdge arrival;  // on `level`, or kNoEdge
  };

  CJvxStarCursor(const CJvxNetDataSourceService& steps, CJvxMacroJunctionService& junctions,
                 Counted<CStarCursorI> star, Setup setup)
      : steps_(steps), junctions_(junctions), star_(std::move(star)), setup_(setup) {}

  // Goes back to before the first edge, where a new cursor stands.
  void Reset() { star_->Reset(); }
  // False at the end of the star.
  bool Next() { return star_->Next(); }

  // The rest describes the current edge. A caller that keeps its stack causes no allocation.
  void GetEdgeStack(CJvxEdgeStack& stack);
  // Whether every stack has the star's level alone, which is the top one.
  bool IsOnTopLevel() const { return setup_.level == steps_.GetTopLevel(); }
  // The first entry of the stack, which is all of it on the top level.
  StarEdge GetEdge() const {
    return {setup_.level, star_->GetDirectedEdge(), star_->IsReversed(),
            junctions_.MakeMacroJunction(setup_.level, star_->GetAdjacentJunction())};
  }
  // Of the turn from the arrival edge, or kProhibitedTurnCost. Empty without an arrival edge.
  std::optional<float> GetCost() { return star_->GetCost(); }
  bool IsBackEdge() const { return Opposite(star_->GetDirectedEdge()) == setup_.arrival; }

 private:
  bool IsForward() const { return setup_.direction == StarDirection::kForward; }
  bool TouchesNearEnd(StretchF stretch) const {
    return IsForward() ? TouchesStart(stretch) : TouchesEnd(stretch);
  }
  bool TouchesFarEnd(StretchF stretch) const {
    return IsForward() ? TouchesEnd(stretch) : TouchesStart(stretch);
  }
  JunctionId FarEnd(uint32_t level, DirectedEdge edge) const;
  void FollowAdjacency(CJvxEdgeStack& stack);
  void CompleteJunctions(std::span<StarEdge> group);
  void ResolveTopByClimbing(StarEdge& step);

  const CJvxNetDataSourceService& steps_;
  CJvxMacroJunctionService& junctions_;
  Counted<CStarCursorI> star_;
  Setup setup_;
};

}  // namespace jvx
