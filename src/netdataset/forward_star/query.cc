// The adjacency query: the edges that a search may take next from a junction, what the star's
// settings leave of those that the junction source gives, in the order that it gives them, with
// the way back last. The walk over them is the hot loop of a route search.

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

#include "netdataset/attribute_calculators.h"
#include "netdataset/forward_star/star.h"
#include "platform/com/calls.h"

namespace jvx {

// The walk over the stacks of one query, which fills its answer. It allocates nothing; every step
// is inline, as it runs for every adjacency and a frame of its own costs nearly as much as its
// checks.
class JVXNetworkForwardStar::StarWalk {
 public:
  // `junctions_open` is AreJunctionsOpen of the query.
  StarWalk(JVXNetworkForwardStar& star, MacroJunction& junction, bool junctions_open,
           IJVXNetworkForwardStarAdjacencies& result)
      : star_(star), junction_(junction), junctions_open_(junctions_open), result_(result) {}

  HRESULT Run(const CAdjacenciesCollection& stacks) {
    size_t steps = 0;
    for (const CEdgeStack& stack : stacks.stacks()) steps += stack.steps.size();
    const bool excluded = EvaluateStacks(stacks.stacks(), steps);
    return result_.SetExcluded(ToVariantBool(excluded));
  }

 private:
  // Whether a turn or the backtrack policy left an adjacency out.
  bool EvaluateStacks(std::span<const CEdgeStack> all, size_t steps) {
    const auto count = static_cast<uint32_t>(all.size());
    const std::span<const uint8_t> verdicts = star_.TestRestrictionsOfStacks(all, steps);
    const auto verdict = [&](size_t at) {
      return verdicts.empty() ? kUntestedVerdict : verdicts[at];
    };
    bool excluded = false;
    const CEdgeStack* back = nullptr;
    size_t back_at = 0;
    size_t at = 0;  // the index of the first step of the stack among all steps
    for (const CEdgeStack& stack : all) {
      if (!stack.is_back_edge) {
        for (size_t i = 0; i < stack.steps.size(); ++i) {
          excluded |= EvaluateAdjacency(stack, stack.steps[i], verdict(at + i));
        }
      } else if (IsBackEdgeAllowed(count, stack)) {
        back = &stack;
        back_at = at;
      } else {
        excluded = true;
      }
      at += stack.steps.size();
    }
    // The way back comes last.
    if (back) {
      for (size_t i = 0; i < back->steps.size(); ++i) {
        excluded |= EvaluateAdjacency(*back, back->steps[i], verdict(back_at + i));
      }
    }
    return excluded;
  }

  // Appends what passes of one step of a stack to the answer; true when a turn left it out.
  // `verdict` is the step's verdict from TestRestrictionsOfStacks.
  [[gnu::always_inline]] bool EvaluateAdjacency(const CEdgeStack& stack, const EdgeStep& step,
                                                uint8_t verdict) {
    AdjacencyEntry entry;
    entry.source_id = step.level;
    entry.part = step.edge;
    entry.far_junction_checked = false;
    entry.far_junction = step.junction;
    if (!star_.IsEdgeTraversable(entry.source_id, entry.part.edge, verdict)) return false;
    const auto [reachable, far_reachable] = ClipEdgeToBarriers(entry.source_id, entry.part);
    if (!reachable) return false;
    if (far_reachable) {
      entry.far_junction_checked =
          junctions_open_ ||
          star_.IsJunctionTraversable(star_.junctions_->GetJunctionEID(entry.far_junction));
    }
    entry.has_turn = step.is_turn;
    entry.turn = step.turn;
    if (entry.has_turn) {
      if (entry.turn.HasRow() && !star_.forward()) {
        entry.turn = star_.turns_->GetOrientedRecord(entry.turn, TurnFlag::kExitFirst);
      }
      // A turn without a row is how a legacy network prohibits one: it is tested all the same.
      if (!star_.IsTurnTraversable(star_.TurnEID(entry.turn))) return true;
      if (!entry.turn.HasRow()) entry.has_turn = false;
    }
    if (star_.restrictions_->GetCount() > 0) {
      for (const TurnRecord& turn : stack.GetSingleEdgeTurns(step)) {
        CTurnBaseAttrCalculator calculator(*star_.helper_, nullptr);
        calculator.SetElement(kTurnSourceFlag, star_.TurnEID(turn), turn);
        if (IsRestrictedByAttributes(calculator, *star_.restrictions_)) return true;
      }
    }
    ThrowIfFailed(result_.Append(entry));
    return false;
  }

  // Narrows the part to what the barriers leave open from where the search enters it. Whether
  // any of it is open, and whether the far end is. Inline up to the stretches, which few edges
  // have.
  [[gnu::always_inline]] std::pair<bool, bool> ClipEdgeToBarriers(uint32_t source_id,
                                                                  EdgePartRecord& part) const {
    const CJVXNonTravEdgeColl& barriers = *star_.edge_barriers_;
    // While all are open, no edge is closed, though stretches of some may be.
    if (!barriers.all_traversable() && barriers.IsClosed(source_id, part.edge)) {
      return {false, false};
    }
    const BarrierRanges* ranges = barriers.FindRanges(source_id, part.edge);
    if (!ranges) return {true, true};
    return ClipToStretches(*ranges, part);
  }
  [[gnu::noinline]] std::pair<bool, bool> ClipToStretches(const BarrierRanges& ranges,
                                                          EdgePartRecord& part) const {
    const bool forward = star_.forward();
    const double from = part.positions.from / kEdgeEnd;
    const double to = part.positions.to / kEdgeEnd;
    const double entry = forward ? from : to;
    double lo = 0;
    double hi = 1;
    bool before = false;
    bool after = false;
    for (const FractionRange& range : ranges.ranges()) {
      if (range.from > entry) {
        hi = range.from;
        after = true;
        break;
      }
      if (range.to >= entry) return {false, false};  // the entry lies on a barrier
      lo = range.to;
      before = true;
    }
    part.positions.from = std::max(lo, from) * kEdgeEnd;
    part.positions.to = (to <= hi ? to : hi) * kEdgeEnd;
    return {lo != hi, forward ? !after : !before};
  }

  bool IsBackEdgeAllowed(uint32_t count, const CEdgeStack& stack) const {
    const bool tested = stack.start_level != 0;
    switch (star_.backtrack_) {
      case BacktrackPolicy::kAlways:
        return true;
      case BacktrackPolicy::kAtDeadEndsAndIntersections:
        if (count >= 3) return true;
        if (!tested) return count == 1;
        switch (star_.junctions_->GetJunctionConnectivity(junction_)) {
          case JunctionConnectivity::kDeadEnd:
          case JunctionConnectivity::kIntersection:
            return true;
          default:
            return false;
        }
      case BacktrackPolicy::kAtDeadEnds:
        if (count >= 2) return false;
        if (!tested) return count == 1;
        return star_.junctions_->GetJunctionConnectivity(junction_) ==
               JunctionConnectivity::kDeadEnd;
      case BacktrackPolicy::kNever:
        break;
    }
    return false;
  }

  JVXNetworkForwardStar& star_;
  MacroJunction& junction_;
  const bool junctions_open_;
  IJVXNetworkForwardStarAdjacencies& result_;
};

HRESULT JVXNetworkForwardStar::QueryAdjacencies(INetworkElement* junction_element,
                                                INetworkElement* arriving_element,
                                                INetworkElement* exterior_element,
                                                INetworkForwardStarAdjacencies* adjacencies) {
  // A failure is chained, but for what the elements answer about themselves (the answer's
  // interface, the junction's record, an edge's turn participation) and an exterior edge that is
  // not an edge or does not end a turn, which are returned as they are.
  if (!junction_element || !adjacencies) return ChainedAs(kEx, E_INVALIDARG);
  IJVXNetworkJunction* junction = nullptr;
  if (const HRESULT bound = FindBoundElement(junction_element, junction); FAILED(bound)) {
    return ChainedAs(kEx, bound);
  }
  void* found = nullptr;
  if (const HRESULT asked =
          adjacencies->QueryInterface(IJVXNetworkForwardStarAdjacencies::kBorrowIid, &found);
      FAILED(asked)) {
    return asked;
  }
  auto& result = *static_cast<IJVXNetworkForwardStarAdjacencies*>(found);

  ArrivalRecord arriving;
  auto arriving_kind = TurnParticipation::kNone;
  if (arriving_element) {
    IJVXNetworkEdge* edge = nullptr;
    if (const HRESULT bound = FindBoundElement(arriving_element, edge); FAILED(bound)) {
      return ChainedAs(kEx, bound);
    }
    VARIANT_BOOL at_end = VARIANT_FALSE;
    if (const HRESULT tested =
            edge->TestJunctionEnd(junction, static_cast<uint16_t>(forward_), &at_end);
        FAILED(tested)) {
      return ChainedAs(kEx, tested);
    }
    if (!at_end) {
      return ChainedAs(kEx,
                       forward_ ? kErrorEdgeNotAtJunctionForward : kErrorEdgeNotAtJunctionBackward);
    }
    int32_t kind = 0;
    if (const HRESULT asked = edge->GetTurnParticipationType(&kind); FAILED(asked)) return asked;
    arriving_kind = static_cast<TurnParticipation>(kind);
    if (!exterior_element && arriving_kind == TurnParticipation::kExterior) {
      exterior_element = arriving_element;
    }
    arriving.valid = SUCCEEDED(edge->GetEdgePart(&arriving.source_id, &arriving.part));
  }

  MacroJunction record;
  if (const HRESULT read = junction->GetElementRecord(&record); FAILED(read)) return read;

  // The exterior edge is where a turn may have begun: the arriving edge itself counts only where
  // it is one.
  ArrivalRecord exterior;
  auto exterior_kind = arriving_kind;
  if (exterior_element && exterior_element == arriving_element) {
    exterior = arriving;
  } else if (exterior_element) {
    IJVXNetworkEdge* edge = nullptr;
    if (const HRESULT bound = FindBoundElement(exterior_element, edge); FAILED(bound)) {
      return bound == E_NOINTERFACE ? bound : ChainedAs(kEx, bound);
    }
    exterior.valid = SUCCEEDED(edge->GetEdgePart(&exterior.source_id, &exterior.part));
    int32_t kind = 0;
    if (const HRESULT asked = edge->GetTurnParticipationType(&kind); FAILED(asked)) return asked;
    exterior_kind = static_cast<TurnParticipation>(kind);
  }
  if (exterior_element && exterior_kind != TurnParticipation::kExterior) return E_INVALIDARG;

  if (const HRESULT started = result.Restart(record, arriving, exterior, context_);
      FAILED(started)) {
    return ChainedAs(kEx, started);
  }
  return AtBoundary(kEx, [&] {
    FollowRestrictionTypes();
    const bool junctions_open = AreJunctionsOpen();
    const uint32_t eid = junctions_->GetJunctionEID(record);
    if (!junctions_open && !IsJunctionTraversable(eid)) return S_OK;
    const AdjacencyQuery query = {
        .direction = forward() ? StarDirection::kForward : StarDirection::kBackward,
        .hierarchy = hierarchy_ ? static_cast<int32_t>(hierarchy_limit_) : 0};
    Counted<const CAdjacenciesCollection> stacks;
    if (arriving.valid) {
      ArrivalPath path = {.edge = {arriving.source_id, arriving.part.edge}};
      if (exterior.valid) path.exterior_edge = LevelEdge{exterior.source_id, exterior.part.edge};
      stacks = junctions_->BuildAdjacenciesAfterEdge(record, query, path);
    } else {
      stacks = junctions_->BuildAdjacencies(record, query);
    }
    return StarWalk(*this, record, junctions_open, result).Run(*stacks);
  });
}

}  // namespace jvx
