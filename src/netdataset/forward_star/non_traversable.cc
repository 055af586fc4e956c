// The elements that a walk may not pass: closed junctions, turns and edges, barriers on stretches
// of edges, and the stretch of an edge that they leave open around a position.

#include <cstdint>
#include <optional>
#include <utility>

#include "host/core/services.h"
#include "netdataset/element_base.h"
#include "netdataset/forward_star/star.h"
#include "netdataset/network_elements.h"
#include "platform/com/calls.h"

namespace jvx {

// An element that is not bound is reported as the forward star's own failure.
HRESULT JVXNetworkForwardStar::GetIsTraversable(INetworkElement* element, VARIANT_BOOL* out) {
  if (!element || !out) return E_INVALIDARG;
  IJVXNetworkElement* binding = nullptr;
  if (const HRESULT bound = FindBoundElement(element, binding); FAILED(bound)) {
    return ChainedAs(kStar, bound);
  }
  // Traversable expects a bound element, which the check above has established. Its failures are
  // chained under another source than a failed binding, so the two can be told apart.
  return ChainedAs(kSetup, Traversable(*element, out));
}
// Follows the same steps as GetIsTraversable: null is refused unchained, then the binding is
// checked, then the work goes to MarkTraversable.
HRESULT JVXNetworkForwardStar::PutIsTraversable(INetworkElement* element,
                                                VARIANT_BOOL traversable) {
  if (!element) return E_INVALIDARG;
  IJVXNetworkElement* binding = nullptr;
  if (const HRESULT bound = FindBoundElement(element, binding); FAILED(bound)) {
    return ChainedAs(kStar, bound);
  }
  return ChainedAs(kSetup, MarkTraversable(*element, traversable));
}

// Of a bound element.
HRESULT JVXNetworkForwardStar::Traversable(INetworkElement& element, VARIANT_BOOL* out) {
  return Guard([&] {
    bool open = true;
    if (const auto edge = BindingOf<IJVXNetworkEdge>(&element)) {
      const auto [source_id, directed] = EngineIdsOf(*edge);
      // When no edge is closed at all, the first test settles the answer without a lookup by
      // source and id.
      open =
          edge_barriers_->all_traversable() || edge_barriers_->IsTraversable(source_id, directed);
    } else if (const auto junction = BindingOf<IJVXNetworkJunction>(&element)) {
      open = !closed_junctions_->IsClosed(EngineIdsOf(*junction).id);
    } else if (const auto turn = BindingOf<IJVXNetworkTurn>(&element)) {
      const uint32_t eid = EngineIdsOf(*turn).id;
      // A turn without an id cannot be found among the closed ones, so it counts as open.
      open = eid == TurnRecord::kNone || !closed_turns_->IsClosed(eid);
    } else {
      return E_INVALIDARG;
    }
    return HandOut(out, ToVariantBool(open));
  });
}

// Of a bound element.
HRESULT JVXNetworkForwardStar::MarkTraversable(INetworkElement& element, VARIANT_BOOL traversable) {
  return Guard([&] {
    const bool open = traversable != VARIANT_FALSE;
    if (const auto edge = BindingOf<IJVXNetworkEdge>(&element)) {
      const auto [source_id, directed] = EngineIdsOf(*edge);
      edge_barriers_->SetTraversable(source_id, directed, open);
    } else if (const auto junction = BindingOf<IJVXNetworkJunction>(&element)) {
      closed_junctions_->SetTraversable(EngineIdsOf(*junction).id, open);
    } else if (const auto turn = BindingOf<IJVXNetworkTurn>(&element)) {
      closed_turns_->SetTraversable(EngineIdsOf(*turn).id, open);
    } else {
      return E_INVALIDARG;
    }
    return S_OK;
  });
}

HRESULT JVXNetworkForwardStar::PutIsTraversableForAll(IEnumNetworkElement* elements,
                                                      VARIANT_BOOL traversable) {
  if (!elements) return E_INVALIDARG;
  return Guard([&] {
    // Starts from the first element wherever the caller left the enumerator, which is then left at
    // its end.
    ThrowIfFailed(elements->Reset());
    for (;;) {
      ComPtr<INetworkElement> element;
      // The end is recognised by the null element and not by the result code, since ThrowIfFailed
      // lets success codes such as S_FALSE through.
      ThrowIfFailed(elements->Next(element.Put()));
      if (!element) return S_OK;
      // A failure stops the loop but undoes nothing: elements handled before it keep their new
      // state.
      ThrowIfFailed(PutIsTraversable(element.get(), traversable));
    }
  });
}

// Opens or closes a whole type at once instead of element by element. A type other than these
// three changes nothing and still returns S_OK.
HRESULT JVXNetworkForwardStar::PutIsTraversableForType(uint32_t element_type,
                                                       VARIANT_BOOL traversable) {
  const bool open = traversable != VARIANT_FALSE;
  switch (static_cast<NetworkElementType>(element_type)) {
    case NetworkElementType::kJunction:
      closed_junctions_->SetAll(open);
      break;
    case NetworkElementType::kEdge:
      return Guard([&] {
        edge_barriers_->SetAll(open);
        return S_OK;
      });
    case NetworkElementType::kTurn:
      closed_turns_->SetAll(open);
      break;
  }
  return S_OK;
}

HRESULT JVXNetworkForwardStar::QueryNonTraversable(uint32_t element_type, EdgeDirection direction,
                                                   IEnumNetworkElement** out) {
  const bool edge = static_cast<NetworkElementType>(element_type) == NetworkElementType::kEdge;
  // Edges are listed for one direction at a time and so need one, while junctions and turns have
  // none and must come with kNone. An edge query with kAlong passes; a turn query with kAlong is
  // refused.
  if (edge ? !IsEdgeDirection(direction) : direction != EdgeDirection::kNone) {
    return HolCoreUtil::ChainError(kErrorBadDirectionForType, kSetup);
  }
  if (!out) return E_POINTER;
  *out = nullptr;
  return Guard([&] {
    ComPtr<IUnknown> elements;
    switch (static_cast<NetworkElementType>(element_type)) {
      case NetworkElementType::kEdge: {
        CEdgeCursor closed;
        // The edge barriers can be listed by index, so this loop grows with the number of barriers
        // and not with the network, unlike the junction and turn cases below.
        for (uint32_t i = 0; i < edge_barriers_->GetCount(); ++i) {
          const LevelEdgePart part = edge_barriers_->GetAt(i);
          const auto of_part = part.part.against ? EdgeDirection::kAgainst : EdgeDirection::kAlong;
          // The list holds both directions together; parts running the other way are skipped.
          if (of_part == direction) closed.push_back(part);
        }
        elements = MakeEdgeCursorEnum(*helper_, std::move(closed));
        break;
      }
      case NetworkElementType::kJunction: {
        const auto closed = MakeCounted<CJunctionCollection>();
        const Counted<CJVXJunctionCollI> all = junctions_->CreateJunctionCollection();
        // The closed junctions are found by testing each junction of the network by its EID, which
        // can take long on a large one. The test of all_traversable in the condition ends the loop
        // at once when none is closed.
        for (uint32_t i = 0; i < all->GetCount() && !closed_junctions_->all_traversable(); ++i) {
          MacroJunction junction = all->GetAt(i);
          if (closed_junctions_->IsClosed(junctions_->GetJunctionEID(junction))) {
            closed->Add(junction);
          }
        }
        elements = MakeJunctionEnum(*helper_, closed);
        break;
      }
      case NetworkElementType::kTurn: {
        const auto closed = MakeCounted<CTurnColl>();
        // Skips the pass over all turns when none is closed; the enumerator made below is then
        // empty, not null.
        if (!closed_turns_->all_traversable()) {
          const Counted<CTurnEnumI> all = turns_->GetTurnEnum();
          // Next returns an empty optional after the last turn, which ends the loop.
          while (const std::optional<TurnRecord> turn = all->Next()) {
            if (closed_turns_->IsClosed(TurnEID(*turn))) closed->push_back(*turn);
          }
        }
        // The enumerator works on the list collected here, so turns opened or closed later do not
        // alter an enumeration already handed out.
        elements = MakeTurnEnum(*helper_, MakeCounted<CTurnEnum>(Counted<const CTurnColl>(closed)));
        break;
      }
      default:
        // An unknown type succeeds with the null that was stored in the output above, so callers
        // have to test the pointer as well as the result.
        return S_OK;
    }
    return HandOut(out, elements.As<IEnumNetworkElement>());
  });
}

// Closes the element through PutIsTraversable, whose failures, including E_INVALIDARG for null,
// are chained once more under this interface.
HRESULT JVXNetworkForwardStar::AddNonTraversableElement(INetworkElement* element) {
  return ChainedAs(kEx, PutIsTraversable(element, VARIANT_FALSE));
}
// Differs from AddNonTraversableElement in how it answers null: E_POINTER, unchained.
HRESULT JVXNetworkForwardStar::MarkNonTraversable(INetworkElement* element) {
  if (!element) return E_POINTER;
  return AddNonTraversableElement(element);
}

HRESULT JVXNetworkForwardStar::AddEdgeBarrier(INetworkElement* edge, double from, double to) {
  if (!edge) return ChainedAs(kEx, E_INVALIDARG);
  return AtBoundary(kEx, [&] {
    const auto [source_id, directed] = EngineIdsOf(CheckElementEIDSet<IJVXNetworkEdge>(edge));
    if (!IsFractionRange(from, to)) return kErrorBadPositions;
    // Blocks a stretch given in fractions of the edge, where MarkTraversable closes or opens the
    // edge as a whole. Both write to edge_barriers_, so RemoveAllBarriers lifts either.
    edge_barriers_->AddRange(source_id, directed, {from, to});
    return S_OK;
  });
}

// Opens everything, including elements closed one by one through PutIsTraversable, because they
// share the same stores. It stops at the first failure, in the order junctions, edges, turns, and
// leaves the remaining types as they were.
HRESULT JVXNetworkForwardStar::RemoveAllBarriers() {
  for (const auto type :
       {NetworkElementType::kJunction, NetworkElementType::kEdge, NetworkElementType::kTurn}) {
    const HRESULT result = PutIsTraversableForType(static_cast<uint32_t>(type), VARIANT_TRUE);
    if (FAILED(result)) return ChainedAs(kEx, result);
  }
  return S_OK;
}

HRESULT JVXNetworkForwardStar::QueryTraversableRange(INetworkElement* edge, double position,
                                                     double* from, double* to,
                                                     VARIANT_BOOL* to_start, VARIANT_BOOL* to_end) {
  return AtBoundary(kEx, [&] {
    const auto [source_id, directed] = EngineIdsOf(CheckElementEIDSet<IJVXNetworkEdge>(edge));
    if (!from || !to || !to_start || !to_end) return E_POINTER;
    if (!IsFraction(position)) return E_INVALIDARG;
    // On a restricted edge nothing is open around the position, so the window shrinks to that
    // point: position 0.4 gives from and to of 0.4 and reaches neither end. Without this test the
    // answer would come from the barriers alone.
    if (IsEdgeRestricted(source_id, directed)) {
      *from = *to = position;
      *to_start = *to_end = VARIANT_FALSE;
      return S_OK;
    }
    // The two flags tell a window that runs to an end of the edge from one that a barrier cuts
    // short.
    const TraversableGap gap = edge_barriers_->QueryWindow(source_id, directed, position);
    *from = gap.from;
    *to = gap.to;
    *to_start = ToVariantBool(gap.reaches_start);
    *to_end = ToVariantBool(gap.reaches_end);
    return S_OK;
  });
}

}  // namespace jvx
