#include "network/junctions/star_cursor.h"

namespace jvx {

void CJvxStarCursor::GetEdgeStack(CJvxEdgeStack& stack) {
  stack.clear();
  stack.push_back(GetEdge());
  if (!IsOnTopLevel()) FollowAdjacency(stack);
}

JunctionId CJvxStarCursor::FarEnd(uint32_t level, DirectedEdge edge) const {
  const EdgeJunctions ends = steps_.GetLevel(level).GetEdgeEndsAnyway(edge);
  return IsForward() ? ends.to : ends.from;
}

// On its way up it learns the tops of the far junctions, where that costs nothing. Successive steps
// form a group for as long as they share their far junction.
void CJvxStarCursor::FollowAdjacency(CJvxEdgeStack& stack) {
  size_t group = 0;
  for (uint32_t level = setup_.level; level < setup_.climb_top; ++level) {
    const std::optional<MappedEdgeF> upper =
        steps_.GetLevel(level).MapToOtherLevelF(stack.back().edge);
    if (!upper) return;
    if (!TouchesFarEnd(upper->stretch)) {
      CompleteJunctions(std::span(stack).subspan(group));
      group = stack.size();
    }
    if (!TouchesNearEnd(upper->stretch)) return;
    stack.push_back({level + 1, upper->edge, steps_.GetLevel(level + 1).IsReversed(upper->edge),
                     junctions_.MakeMacroJunction(level + 1, FarEnd(level + 1, upper->edge))});
  }

  if (stack.back().junction.IsTopKnown()) {
    CompleteJunctions(std::span(stack).subspan(group));
  } else {
    ResolveTopByClimbing(stack.back());
  }
}

// The group's junction reaches no higher than its last step.
void CJvxStarCursor::CompleteJunctions(std::span<StarEdge> group) {
  const MacroJunction& first = group.front().junction;
  const MacroJunction& last = group.back().junction;
  for (StarEdge& step : group) {
    junctions_.SetTop(step.junction, last.level, last.junction);
    if (first.IsBottomKnown()) junctions_.SetBottom(step.junction, first.bottom_junction);
  }
}

// An edge that the next level lacks says nothing about its junction, which other edges may take up.
void CJvxStarCursor::ResolveTopByClimbing(StarEdge& step) {
  uint32_t level = step.level;
  DirectedEdge edge = step.edge;
  for (; level < steps_.GetTopLevel(); ++level) {
    const std::optional<MappedEdgeF> upper = steps_.GetLevel(level).MapToOtherLevelF(edge);
    if (!upper) return;
    if (!TouchesFarEnd(upper->stretch)) break;
    edge = upper->edge;
  }
  junctions_.SetTop(step.junction, level,
                    level == step.level ? step.junction.junction : FarEnd(level, edge));
}

}  // namespace jvx
