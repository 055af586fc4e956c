// The forward star (JVXNetworkForwardStar): which edges a search may take next from a junction,
// under the settings of one solve, and the adjustments of attribute values that the elements it
// hands out carry. The dataset makes one with MakeForwardStar (forward_star.h); this header is for
// the files of this folder, one for each subject:
//
//   setup.cc                 what a new star holds
//   settings.cc              direction, U-turns, restrictions in use, hierarchy; elements by EID
//   non_traversable.cc       closed junctions, turns and edges, and barriers on stretches of edges
//   adjustments.cc           replaced, added and scaled values, and what they make of an edge
//   restriction_verdicts.cc  whether the restrictions in use close an element
//   query.cc                 the adjacency query and its walk over the star, the hot loop
//   adjacencies.cc           the answer of a query, which the host makes and hands to each
//
// A star is used on the apartment thread that made it; it takes no locks. Its settings stay until
// the host changes them; a query only reads them.

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "com/unknown.h"
#include "host/api/errors.h"
#include "host/api/network_elements.h"
#include "netdataset/forward_star/forward_star.h"
#include "netdataset/forward_star/restriction_memo.h"
#include "netdataset/forward_star_context.h"
#include "netdataset/network_helper.h"
#include "netdataset/non_traversable.h"
#include "network/services/adjacencies.h"
#include "network/services/junction_source.h"
#include "network/turn/source.h"

namespace jvx {

// A position on an edge as the host gives it: a fraction of the edge. NaN is none.
inline bool IsFraction(double position) { return position >= 0 && position <= 1; }
// From and to as the host gives them: ordered fractions.
inline bool IsFractionRange(double from, double to) { return from >= 0 && from <= to && to <= 1; }

// INetworkForwardStar and INetworkForwardStarEx share the name of the restriction test, and
// INetworkForwardStarSetup and INetworkForwardStarEx those of the restriction list, but each
// interface reports failures as its own; these give each table overriders of its own, told apart
// by the interface that the host called.
template <class Interface>
class RestrictionTest : public Interface {
 public:
  HRESULT IsRestricted(INetworkElement* element, VARIANT_BOOL* out) final {
    return TestRestrictions(Called{}, element, out);
  }

 protected:
  using Called = std::type_identity<Interface>;

  virtual HRESULT TestRestrictions(Called, INetworkElement* element, VARIANT_BOOL* out) = 0;
};

template <class Interface, class Base = Interface>
class RestrictionOperations : public Base {
 public:
  HRESULT AddRestrictionAttribute(INetworkAttribute* attribute) final {
    return AddRestriction(Called{}, attribute);
  }
  HRESULT GetRestrictionAttribute(int32_t index, INetworkAttribute** out) final {
    return GetRestriction(Called{}, index, out);
  }
  HRESULT GetRestrictionAttributeCount(uint32_t* out) final {
    return RestrictionCount(Called{}, out);
  }

 protected:
  using Called = std::type_identity<Interface>;

  virtual HRESULT AddRestriction(Called, INetworkAttribute* attribute) = 0;
  virtual HRESULT GetRestriction(Called, int32_t index, INetworkAttribute** out) = 0;
  virtual HRESULT RestrictionCount(Called, uint32_t* out) = 0;
};

using ForwardStarTable = RestrictionTest<INetworkForwardStar>;
using ForwardStarSetupTable = RestrictionOperations<INetworkForwardStarSetup>;
using ForwardStarExTable =
    RestrictionOperations<INetworkForwardStarEx, RestrictionTest<INetworkForwardStarEx>>;

class JVXNetworkForwardStar final
    : public Implements<Unknown, ForwardStarTable, ForwardStarSetupTable, ForwardStarExTable,
                        INetworkForwardStarImpl> {
 public:
  static constexpr ClassIdentity kIdentity = {
      .name = u"JVXNetworkForwardStar",
      .error_source = u"\"wexoJVXNetwork.JVXNetworkForwardStar\""};

  JVXNetworkForwardStar() : Implements(kIdentity) {}

  // Throws ComError when the dataset cannot give what a star holds.
  void SetupForwardStar(IJVXNetworkHelper& helper, IUnknown* settings, uint32_t limit);

  // INetworkForwardStar
  HRESULT QueryAdjacencies(INetworkElement* junction, INetworkElement* arriving,
                           INetworkElement* exterior,
                           INetworkForwardStarAdjacencies* adjacencies) override;
  HRESULT TestRestrictions(ForwardStarTable::Called, INetworkElement* element,
                           VARIANT_BOOL* out) override;

  // INetworkForwardStarSetup
  HRESULT GetBacktrack(BacktrackPolicy* out) override;
  HRESULT PutBacktrack(BacktrackPolicy policy) override;
  HRESULT GetIsForwardTraversal(VARIANT_BOOL* out) override;
  HRESULT PutIsForwardTraversal(VARIANT_BOOL forward) override;
  HRESULT GetNetwork(INetworkDataset** out) override;
  HRESULT PutReservedSetting1(IUnknown*) override;
  HRESULT PutReservedSetting2(IUnknown*) override;
  HRESULT AddRestriction(ForwardStarSetupTable::Called, INetworkAttribute* attribute) override;
  HRESULT GetRestriction(ForwardStarSetupTable::Called, int32_t index,
                         INetworkAttribute** out) override;
  HRESULT RestrictionCount(ForwardStarSetupTable::Called, uint32_t* out) override;
  HRESULT RemoveRestrictionAttribute(int32_t index) override;
  HRESULT PutHierarchyAttribute(INetworkAttribute* attribute) override;
  HRESULT GetHierarchyAttribute(INetworkAttribute** out) override;
  HRESULT PutMaxTraversableHierarchyValue(uint32_t value) override;
  HRESULT GetMaxTraversableHierarchyValue(uint32_t* out) override;
  HRESULT GetIsTraversable(INetworkElement* element, VARIANT_BOOL* out) override;
  HRESULT PutIsTraversable(INetworkElement* element, VARIANT_BOOL traversable) override;
  HRESULT PutIsTraversableForAll(IEnumNetworkElement* elements, VARIANT_BOOL traversable) override;
  HRESULT PutIsTraversableForType(uint32_t element_type, VARIANT_BOOL traversable) override;
  HRESULT QueryNonTraversable(uint32_t element_type, EdgeDirection direction,
                              IEnumNetworkElement** out) override;

  // INetworkForwardStarEx
  HRESULT AddRestriction(ForwardStarExTable::Called, INetworkAttribute* attribute) override;
  HRESULT GetRestriction(ForwardStarExTable::Called, int32_t index,
                         INetworkAttribute** out) override;
  HRESULT RestrictionCount(ForwardStarExTable::Called, uint32_t* out) override;
  HRESULT TestRestrictions(ForwardStarExTable::Called, INetworkElement* element,
                           VARIANT_BOOL* out) override;
  HRESULT QueryJunction(uint32_t eid, INetworkElement* junction) override;
  HRESULT QueryEdge(uint32_t eid, EdgeDirection direction, INetworkElement* edge) override;
  HRESULT QueryTurn(uint32_t eid, INetworkElement* turn) override;
  HRESULT QueryTraversableRange(INetworkElement* edge, double position, double* from, double* to,
                                VARIANT_BOOL* to_start, VARIANT_BOOL* to_end) override;
  HRESULT QueryPositionWindow(INetworkElement* edge, INetworkAttribute* attribute, double position,
                              VARIANT amount, double* from, double* to) override;
  HRESULT RemoveAllRestrictionAttributes() override;
  HRESULT AddNonTraversableElement(INetworkElement* element) override;
  HRESULT AddEdgeBarrier(INetworkElement* edge, double from, double to) override;
  HRESULT MarkNonTraversable(INetworkElement* element) override;
  HRESULT RemoveAllBarriers() override;
  HRESULT AddJunctionAdjustment(INetworkElement* junction, INetworkAttribute* attribute,
                                AdjustmentKind kind, VARIANT value) override;
  HRESULT AddEdgeAdjustment(INetworkElement* edge, double from, double to,
                            INetworkAttribute* attribute, AdjustmentKind kind,
                            VARIANT value) override;
  HRESULT AddTurnAdjustment(INetworkElement* turn, INetworkAttribute* attribute,
                            AdjustmentKind kind, VARIANT value) override;
  HRESULT RemoveAllAdjustments() override;

  // INetworkForwardStarImpl
  HRESULT Reserved1() override { return E_NOTIMPL; }
  HRESULT Reserved2() override { return E_NOTIMPL; }
  HRESULT Reserved3() override { return E_NOTIMPL; }
  HRESULT Reserved4() override { return E_NOTIMPL; }
  HRESULT Reserved5() override { return E_NOTIMPL; }
  HRESULT Reserved6() override { return E_NOTIMPL; }
  HRESULT Reserved7() override { return E_NOTIMPL; }
  HRESULT Reserved8() override { return E_NOTIMPL; }
  HRESULT Reserved9() override { return E_NOTIMPL; }
  HRESULT QueryAdjustmentSegments(uint32_t eid, EdgeDirection direction, int32_t attribute,
                                  IDoubleArray* bounds) override;
  HRESULT Reserved11() override { return S_FALSE; }

 private:
  static constexpr const GUID& kStar = INetworkForwardStar::kIid;
  static constexpr const GUID& kSetup = INetworkForwardStarSetup::kIid;
  static constexpr const GUID& kEx = INetworkForwardStarEx::kIid;
  // What a verdict of TestRestrictionsOfStacks holds for a step that it did not test.
  static constexpr uint8_t kUntestedVerdict = 2;

  // Any value but VARIANT_FALSE, as the test of the arriving edge takes it too.
  bool forward() const { return forward_ != VARIANT_FALSE; }

  // Finds the element's binding: E_INVALIDARG for no element, E_NOINTERFACE for an element of
  // another kind, 0x8004227B for one not bound. `binding` is set unless the element is null.
  template <typename Binding>
  static HRESULT FindBoundElement(INetworkElement* element, Binding*& binding) {
    if (!element) return E_INVALIDARG;
    binding = BindingOf<Binding>(element);
    if (!binding) return E_NOINTERFACE;
    VARIANT_BOOL set = VARIANT_FALSE;
    if (const HRESULT asked = binding->IsEIDSet(&set); FAILED(asked)) return asked;
    return set ? S_OK : kErrorElementNotBound;
  }
  // FindBoundElement that throws what it finds wrong.
  template <typename Binding>
  static Binding& CheckElementEIDSet(INetworkElement* element) {
    Binding* binding = nullptr;
    ThrowIfFailed(FindBoundElement(element, binding));
    return *binding;
  }

  // non_traversable.cc
  HRESULT Traversable(INetworkElement& element, VARIANT_BOOL* out);
  HRESULT MarkTraversable(INetworkElement& element, VARIANT_BOOL traversable);
  bool IsEdgeClosed(uint32_t source_id, DirectedEdge edge) const {
    return !edge_barriers_->all_traversable() && !edge_barriers_->IsTraversable(source_id, edge);
  }

  // adjustments.cc
  // The attribute's id and the value as a double. Throws ComError for a null attribute, an empty
  // value or an unknown kind, an attribute that the dataset does not know, a kind other than
  // replace for an attribute that is not a cost, and a value that is not a boolean for a
  // restriction, is one for any other attribute, or is not a number.
  std::pair<uint32_t, double> ValidateAdjustment(INetworkAttribute* attribute, AdjustmentKind kind,
                                                 const VARIANT& value) const;

  // restriction_verdicts.cc
  // `verdict` is a step's verdict from TestRestrictionsOfStacks.
  bool IsEdgeTraversable(uint32_t source_id, DirectedEdge edge,
                         uint8_t verdict = kUntestedVerdict) {
    if (IsEdgeClosed(source_id, edge)) return false;
    return verdict == kUntestedVerdict ? !IsEdgeRestricted(source_id, edge) : verdict == 0;
  }
  bool IsEdgeRestricted(uint32_t source_id, DirectedEdge edge);
  bool IsJunctionTraversable(uint32_t eid);
  bool IsTurnTraversable(uint32_t eid);
  bool AreJunctionsOpen();
  bool CanNoRestrictionHoldForAJunction();
  std::span<const uint8_t> TestRestrictionsOfStacks(std::span<const CEdgeStack> stacks,
                                                    size_t count);
  void ForgetRestrictions();
  void FollowRestrictionTypes();
  bool ReadRestrictionTypes();
  void ForgetVerdictsOfOldValues();

  uint32_t TurnEID(const TurnRecord& turn) const {
    return turn.HasRow() ? static_cast<uint32_t>(turns_->GetEID(turn)) : TurnRecord::kNone;
  }

  // query.cc: the walk of one query over the adjacencies of its junction.
  class StarWalk;

  ComPtr<IJVXNetworkHelper> helper_;
  ComPtr<IUnknown> settings_;
  BacktrackPolicy backtrack_ = BacktrackPolicy::kNever;
  VARIANT_BOOL forward_ = VARIANT_FALSE;
  std::optional<CJVXNonTravEdgeColl> edge_barriers_;
  std::optional<CJVXNonTravElementColl> closed_junctions_;
  std::optional<CJVXNonTravElementColl> closed_turns_;
  ComPtr<INetworkAttribute> hierarchy_;
  uint32_t hierarchy_limit_ = 0xFFFFFFFF;
  Counted<CAttributesCollection> restrictions_;
  // Of each restriction in use, in the order of restrictions_.
  struct RestrictionInUse {
    ComPtr<INetworkAttribute> attribute;  // the dataset's, null for an id that it does not know
    std::optional<NetworkAttributeDataType> type;  // at the last reading
  };
  std::vector<RestrictionInUse> restrictions_in_use_;
  bool boolean_restrictions_ = true;
  Counted<CForwardStarAdjustmentsContainer> context_;
  Counted<CJunctionSourceI> junctions_;
  Counted<CTurnSourceI> turns_;

  // The restrictions of the last query's edges, and what finding them takes; kept for the next.
  std::vector<uint8_t> verdicts_;
  std::vector<DirectedEdge> unknown_edges_;
  std::vector<size_t> unknown_at_;
  std::vector<uint8_t> unknown_verdicts_;
  // The verdicts of the restrictions in use that the stored values gave; kept across queries.
  std::optional<RestrictionMemo> verdict_memo_;
  uint32_t verdicts_version_ = 0;  // of the stored values that the kept verdicts came from
};

}  // namespace jvx
