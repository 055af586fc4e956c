// The star of a junction: the directed edges that leave it, or arrive at it.
//
//   const Counted<CStarCursorI> star = level.GetStarCursor({.junction = junction});
//   while (star->Next()) Visit(star->GetDirectedEdge(), star->GetAdjacentJunction());

#pragma once

#include <cstdint>
#include <optional>

#include "network/elements.h"

namespace jvx {

struct StarStart {
  JunctionId junction = 0;
  StarDirection direction = StarDirection::kForward;
  bool drivable_only = false;
};

// A weight index that no level has.
constexpr uint32_t kNoWeight = 0xFFFFFFFF;

// The start of a walk that prices its steps.
struct WeightedStarStart {
  StarStart star;
  uint32_t weight = kNoWeight;
  DirectedEdge arrival_edge = 0;  // by which the search reached the junction
};

// The cost of a turn that may not be made.
constexpr float kProhibitedTurnCost = -1;

// Walks one star. It keeps its level alive; what cannot be read is thrown.
class CStarCursorI {
 public:
  virtual ~CStarCursorI() = default;

  // Goes back to before the first step, where a new cursor stands.
  virtual void Reset() = 0;
  // False at the end of the star.
  virtual bool Next() = 0;

  // The rest describes the current step, and may be asked only after Next has answered true.
  DirectedEdge GetDirectedEdge() const { return directed_edge_; }
  JunctionId GetAdjacentJunction() const { return adjacent_junction_; }
  bool IsReversed() const { return flags_.IsReversed(directed_edge_); }
  // Whether the step is the arrival edge, in either direction.
  bool IsBackOnArrivalEdge() const {
    return arrival_edge_ && EdgeOf(*arrival_edge_) == EdgeOf(directed_edge_);
  }

  // Empty unless the walk was started with an edge weight of the level.
  virtual std::optional<float> GetEdgeWeight() = 0;
  // What the turn from the arrival edge costs, without the edge weight, or kProhibitedTurnCost.
  // Empty for a walk without an arrival edge.
  virtual std::optional<float> GetCost() = 0;

 protected:
  DirectedEdge directed_edge_ = 0;
  JunctionId adjacent_junction_ = 0;
  DirectionFlags flags_;
  std::optional<DirectedEdge> arrival_edge_;
};

}  // namespace jvx
