// The settings of a walk: its direction, what it does with the way back, the restrictions and the
// hierarchy that it keeps to; and the elements that the star hands out by EID, which carry its
// adjustments.

#include <cstdint>

#include "host/core/services.h"
#include "netdataset/element_base.h"
#include "netdataset/forward_star/star.h"
#include "platform/com/calls.h"

namespace jvx {

HRESULT JVXNetworkForwardStar::GetBacktrack(BacktrackPolicy* out) {
  return HandOut(out, backtrack_);
}
HRESULT JVXNetworkForwardStar::PutBacktrack(BacktrackPolicy policy) {
  // Checked before the store, because IsBackEdgeAllowed has no branch for a value outside the
  // enum: it would fall out of the switch and refuse the way back just as kNever does.
  if (!IsBacktrackPolicy(policy)) return E_INVALIDARG;
  backtrack_ = policy;
  return S_OK;
}

HRESULT JVXNetworkForwardStar::GetIsForwardTraversal(VARIANT_BOOL* out) {
  return HandOut(out, forward_);
}
HRESULT JVXNetworkForwardStar::PutIsForwardTraversal(VARIANT_BOOL forward) {
  // Kept as the host gave it, not folded to VARIANT_TRUE; QueryAdjacencies hands the same value on
  // to TestJunctionEnd as 16 bits. Kept verdicts may stay, as they belong to directed edges and
  // not to the direction of the walk.
  forward_ = forward;
  return S_OK;
}

HRESULT JVXNetworkForwardStar::GetNetwork(INetworkDataset** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // The reference that QueryInterface adds belongs to the caller, who must release it.
  return helper_->QueryInterface(INetworkDataset::kIid, reinterpret_cast<void**>(out));
}

HRESULT JVXNetworkForwardStar::PutReservedSetting1(IUnknown*) {
  return HolCoreUtil::ChainError(kErrorReservedSetting1, kSetup);
}
HRESULT JVXNetworkForwardStar::PutReservedSetting2(IUnknown*) {
  return HolCoreUtil::ChainError(kErrorReservedSetting2, kSetup);
}

// The unnamed Called argument carries nothing: it only tells this overload from the Ex table's,
// whose other parameters are the same.
HRESULT JVXNetworkForwardStar::AddRestriction(ForwardStarSetupTable::Called,
                                              INetworkAttribute* attribute) {
  if (!attribute) return E_INVALIDARG;
  return AtBoundary(kSetup, [&] {
    // The usage type is read before anything changes, so a refused attribute leaves the
    // restrictions and the kept verdicts as they were.
    if (Ask(attribute, &INetworkAttribute::GetUsageType) !=
        NetworkAttributeUsageType::kRestriction) {
      return kErrorUsageTypeNotAllowed;
    }
    restrictions_->Add(ComPtr<INetworkAttribute>(attribute));
    // Must follow every change of the set. It rebuilds the list whose data types are watched and
    // clears the memo; without it an edge kept as open would still pass though the new restriction
    // closes it.
    ForgetRestrictions();
    return S_OK;
  });
}
HRESULT JVXNetworkForwardStar::GetRestriction(ForwardStarSetupTable::Called, int32_t index,
                                              INetworkAttribute** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  // The sign is tested first, as the index is signed and the count is not. With two restrictions 0
  // and 1 pass, while -1 and 2 fail and leave the caller's pointer null.
  if (index < 0 || index >= static_cast<int32_t>(restrictions_->GetCount())) {
    return HolCoreUtil::ChainError(kErrorIndexOutOfRange, kSetup);
  }
  return HandOut(out, restrictions_->GetAttribute(index));
}
HRESULT JVXNetworkForwardStar::RestrictionCount(ForwardStarSetupTable::Called, uint32_t* out) {
  if (!out) return E_INVALIDARG;
  return HandOut(out, restrictions_->GetCount());
}
HRESULT JVXNetworkForwardStar::RemoveRestrictionAttribute(int32_t index) {
  return Guard([&] {
    restrictions_->RemoveAt(index);
    ForgetRestrictions();
    return S_OK;
  });
}
HRESULT JVXNetworkForwardStar::RemoveAllRestrictionAttributes() {
  restrictions_->RemoveAll();
  // With no ids left, ReadRestrictionTypes has nothing to loop over and sets boolean_restrictions_
  // to true.
  ForgetRestrictions();
  return S_OK;
}

// The Ex table's restriction operations are the Setup table's, reported as the Ex table's.
HRESULT JVXNetworkForwardStar::AddRestriction(ForwardStarExTable::Called,
                                              INetworkAttribute* attribute) {
  return ChainedAs(kEx, AddRestriction(ForwardStarSetupTable::Called{}, attribute));
}
HRESULT JVXNetworkForwardStar::GetRestriction(ForwardStarExTable::Called, int32_t index,
                                              INetworkAttribute** out) {
  return ChainedAs(kEx, GetRestriction(ForwardStarSetupTable::Called{}, index, out));
}
HRESULT JVXNetworkForwardStar::RestrictionCount(ForwardStarExTable::Called, uint32_t* out) {
  return ChainedAs(kEx, RestrictionCount(ForwardStarSetupTable::Called{}, out));
}

HRESULT JVXNetworkForwardStar::PutHierarchyAttribute(INetworkAttribute* attribute) {
  return AtBoundary(kEx, [&] {
    // Null is accepted and takes the hierarchy away: QueryAdjacencies then puts 0 in its query,
    // whatever the limit is.
    if (attribute &&
        Ask(attribute, &INetworkAttribute::GetUsageType) != NetworkAttributeUsageType::kHierarchy) {
      return kErrorUsageTypeNotAllowed;
    }
    hierarchy_ = ComPtr<INetworkAttribute>(attribute);
    return S_OK;
  });
}
HRESULT JVXNetworkForwardStar::GetHierarchyAttribute(INetworkAttribute** out) {
  if (!out) return E_POINTER;
  return HandOut(out, hierarchy_);
}
HRESULT JVXNetworkForwardStar::PutMaxTraversableHierarchyValue(uint32_t value) {
  // Takes effect only while a hierarchy attribute is set, but is kept without one, so the two may
  // be put in either order.
  hierarchy_limit_ = value;
  return S_OK;
}
HRESULT JVXNetworkForwardStar::GetMaxTraversableHierarchyValue(uint32_t* out) {
  return HandOut(out, hierarchy_limit_);
}

HRESULT JVXNetworkForwardStar::QueryJunction(uint32_t eid, INetworkElement* junction) {
  if (!junction) return ChainedAs(kEx, E_INVALIDARG);
  return ChainedAs(kEx, helper_->BindJunctionByEID(eid, context_, junction));
}
HRESULT JVXNetworkForwardStar::QueryEdge(uint32_t eid, EdgeDirection direction,
                                         INetworkElement* edge) {
  if (!edge) return ChainedAs(kEx, E_INVALIDARG);
  return ChainedAs(kEx, helper_->BindEdgeByEID(eid, direction, context_, edge));
}
HRESULT JVXNetworkForwardStar::QueryTurn(uint32_t eid, INetworkElement* turn) {
  if (!turn) return ChainedAs(kEx, E_INVALIDARG);
  // Unlike the junction and edge calls, this one takes no context, so the star's context is passed
  // to the turn in a second step, and only once the turn is bound.
  const HRESULT bound = helper_->QueryTurnByEID(eid, turn);
  return ChainedAs(kEx, FAILED(bound) ? bound : PassForwardStarContext(context_, turn));
}

}  // namespace jvx
