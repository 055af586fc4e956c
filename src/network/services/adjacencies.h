// The answer to a forward-star query.

#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "network/edge_cursor.h"
#include "network/junctions/macro_junction.h"
#include "network/turn/record.h"

namespace jvx {

// An adjacency as one level sees it.
struct EdgeStep {
  uint32_t level = 0;
  EdgePartRecord edge = {};
  MacroJunction junction = {};  // at the far end
  // Whether taking the edge completes a turn. A record without data stands for one that the
  // topology forbids.
  bool is_turn = false;
  TurnRecord turn = {};
  // Where the step's turns lie in its stack; see GetSingleEdgeTurns.
  uint32_t first_single_edge_turn = 0;
  uint32_t single_edge_turn_count = 0;
};

// One adjacency, with at most one step for each level, in ascending order. It has no steps when it
// exists only below the start level.
struct CEdgeStack {
  std::vector<EdgeStep> steps;
  std::vector<TurnRecord> single_edge_turns;  // of all steps
  bool is_back_edge = false;                  // it leads back along the arrival edge
  uint32_t start_level = 0;

  // The turns that lie wholly on the edge of one of `steps`.
  std::span<const TurnRecord> GetSingleEdgeTurns(const EdgeStep& step) const {
    return std::span(single_edge_turns)
        .subspan(step.first_single_edge_turn, step.single_edge_turn_count);
  }
};

// The stacks of one star, in the order of the topology. To hold one of them beyond the collection:
// Counted(collection, &stack).
class CAdjacenciesCollection {
 public:
  std::span<const CEdgeStack> stacks() const { return {stacks_.data(), count_}; }

  // The storage stays, so that filling the collection again allocates nothing.
  void Clear() { count_ = 0; }
  // A stack without steps, valid until the next is added.
  CEdgeStack& AddStack(bool is_back_edge, uint32_t start_level) {
    if (count_ == stacks_.size()) stacks_.emplace_back();
    CEdgeStack& stack = stacks_[count_++];
    stack.steps.clear();
    stack.single_edge_turns.clear();
    stack.is_back_edge = is_back_edge;
    stack.start_level = start_level;
    return stack;
  }

 private:
  std::vector<CEdgeStack> stacks_;
  size_t count_ = 0;
};

}  // namespace jvx
