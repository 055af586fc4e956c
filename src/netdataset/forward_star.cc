// The forward star: which edges a search may take next from a junction, under the settings of one
// solve (direction, U-turns, restrictions, hierarchy, closed elements and barriers), and the
// adjustments of attribute values that the elements it hands out carry.

#include "netdataset/forward_star.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "com/unknown.h"
#include "host/api/errors.h"
#include "host/core/services.h"
#include "netdataset/attribute_calculators.h"
#include "netdataset/edge_attribute_evaluator.h"
#include "netdataset/element_base.h"
#include "netdataset/network_elements.h"
#include "netdataset/non_traversable.h"
#include "netdataset/restriction_memo.h"
#include "network/services/edge_source.h"
#include "network/services/junction_source.h"
#include "network/turn/source.h"
#include "platform/com/calls.h"
#include "platform/com/com_error.h"

namespace jvx {
namespace {

bool IsFraction(double position) { return position >= 0 && position <= 1; }  // NaN is not

// From, to as the host gives them: ordered fractions.
bool IsFractionRange(double from, double to) { return from >= 0 && from <= to && to <= 1; }

// The result is one past the largest EID, so a largest EID of 41 gives 42. SetupForwardStar uses
// it as the size of both the closed-junction collection and the junction adjustments, and 0 makes
// both cover no junction instead of failing the whole setup.
uint32_t EIDLimitOfJunctions(CJunctionSourceI& junctions) {
  try {
    return junctions.GetMaxJunctionEID() + 1;
  } catch (const std::exception&) {
    return 0;  // a network without junctions
  }
}

// The source reports its largest EID as a signed number, so a negative one has to be caught before
// the cast: -5 would otherwise become a limit of more than four billion. A largest EID of 9 gives
// 10, and one of -1 gives 0.
uint32_t EIDLimitOfTurns(CTurnSourceI& turns) {
  try {
    const int32_t largest = turns.GetMaxEID();
    return largest < 0 ? 0 : static_cast<uint32_t>(largest) + 1;
  } catch (const std::exception&) {
    return 0;  // a legacy source numbers no turns
  }
}

// kReplace leaves the switch and shares the final return with any value outside the enumeration.
// Such a value does not get this far, as both callers run after ValidateAdjustment, which refuses
// kinds above 2.
AdjustmentCode CodeOf(AdjustmentKind kind) {
  switch (kind) {
    case AdjustmentKind::kScale:
      return AdjustmentCode::kScale;
    case AdjustmentKind::kAdd:
      return AdjustmentCode::kAdd;
    case AdjustmentKind::kReplace:
      break;
  }
  return AdjustmentCode::kReplace;
}

// INetworkForwardStarSetup and INetworkForwardStarEx share the names of their restriction
// operations, but each reports failures as its own; this gives each table overriders of its own,
// told apart by the interface that the host called.
template <class Interface>
class RestrictionOperations : public Interface {
 public:
  // Both interfaces declare this operation with the same signature, so a single overrider in the
  // derived class would replace it in both tables and could not tell which one was called. Ending
  // the override here and passing on the tag keeps the two apart.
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

  // The tag carries no data. Its type alone makes these overloads differ between the two
  // instantiations, so the class below can override each of them separately.
  virtual HRESULT AddRestriction(Called, INetworkAttribute* attribute) = 0;
  virtual HRESULT GetRestriction(Called, int32_t index, INetworkAttribute** out) = 0;
  virtual HRESULT RestrictionCount(Called, uint32_t* out) = 0;
};

using ForwardStarSetupTable = RestrictionOperations<INetworkForwardStarSetup>;
using ForwardStarExTable = RestrictionOperations<INetworkForwardStarEx>;
// These values pick an overload when one version calls another, as the kEx operations do to reuse
// the kSetup ones. Their types are const, but a top-level const on a parameter is not part of a
// function's signature, so an overrider that takes decltype(kSetup) still matches Called.
constexpr std::type_identity<INetworkForwardStarSetup> kSetup;
constexpr std::type_identity<INetworkForwardStarEx> kEx;

// An instance is ready only after SetupForwardStar, because the optional and counted members are
// empty until then and the methods use them without a test. Inside the class failures travel as
// exceptions; Guard turns them into result codes at the interface methods, and ChainedAs then ties
// a failure to the interface that reports it.
class JVXNetworkForwardStar final
    : public Implements<Unknown, INetworkForwardStar, ForwardStarSetupTable, ForwardStarExTable,
                        INetworkForwardStarImpl> {
 public:
  static constexpr ClassIdentity kIdentity = {
      .name = u"JVXNetworkForwardStar",
      .error_source = u"\"wexoJVXNetwork.JVXNetworkForwardStar\""};

  JVXNetworkForwardStar() : Implements(kIdentity) {}

  // The order matters here. The restrictions collection has to exist before context_ takes hold of
  // it, and the sources before their limits can be read. Any step that fails throws, which leaves
  // the object only partly set up.
  void SetupForwardStar(IJVXNetworkHelper& helper, IUnknown* settings, uint32_t limit) {
    helper_ = ComPtr<IJVXNetworkHelper>(&helper);
    settings_ = ComPtr<IUnknown>(settings);
    hierarchy_limit_ = limit;
    // These are the settings a solve starts from. The initial values at the members, kNever and
    // VARIANT_FALSE, last only until this point.
    backtrack_ = BacktrackPolicy::kAlways;
    forward_ = VARIANT_TRUE;

    restrictions_ = MakeCounted<CAttributesCollection>();
    edge_barriers_.emplace(ListNonTraversableLevels(helper));
    ThrowIfFailed(helper.GetJunctionSource(&junctions_));
    ThrowIfFailed(helper.GetTurnSource(&turns_));
    // The same two limits size the closed-element collections and, further down, the adjustment
    // containers, so both cover the same range of EIDs.
    const uint32_t junction_limit = EIDLimitOfJunctions(*junctions_);
    const uint32_t turn_limit = EIDLimitOfTurns(*turns_);
    closed_junctions_.emplace(junction_limit);
    closed_turns_.emplace(turn_limit);

    ComPtr<INetworkDataset> dataset;
    ThrowIfFailed(helper.QueryInterface(INetworkDataset::kIid, dataset.PutVoid()));
    // Containers are sized by the largest attribute id and not by the number of attributes, as ids
    // may have gaps: ids 1, 4 and 9 need a limit of 10 although there are three attributes.
    // Starting at -1 makes the limit 0 for a dataset without attributes.
    int32_t largest = -1;
    const uint32_t attributes = Ask(dataset, &INetworkDataset::GetAttributeCount);
    for (uint32_t i = 0; i < attributes; ++i) {
      const auto attribute = Ask(dataset, &INetworkDataset::GetAttribute, static_cast<int32_t>(i));
      largest = std::max(largest, Ask(attribute, &INetworkAttribute::GetID));
    }
    const auto attribute_limit = static_cast<uint32_t>(largest + 1);
    // Junctions and turns have one source each, under a fixed id. The calls to FindSource must use
    // the same id, as AreJunctionsOpen does with kJunctionSourceId; with another one they find no
    // source.
    auto junction_adjustments = MakeCounted<ElementAdjustmentsContainer>(
        attribute_limit, AdjustmentSource{kJunctionSourceId, junction_limit});
    auto turn_adjustments = MakeCounted<ElementAdjustmentsContainer>(
        attribute_limit, AdjustmentSource{kTurnSourceFlag, turn_limit});
    std::vector<AdjustmentSource> levels;
    std::vector<RestrictionMemo::Source> memo_levels;
    uint32_t level_count = 0;
    ThrowIfFailed(helper.GetNetworkLevelCount(&level_count));
    // The index i is only a position in the helper's list. The level number it leads to is what
    // serves as the source id of an edge later, in the adjustments as well as in the memo. Both
    // are sized by directed edges, so the two directions of one edge have separate entries.
    for (uint32_t i = 0; i < level_count; ++i) {
      uint32_t level = 0;
      ThrowIfFailed(helper.GetLevelNumber(static_cast<int32_t>(i), &level));
      Counted<CEdgeSourceI> edges;
      ThrowIfFailed(helper.GetEdgeSource(level, &edges));
      levels.push_back({level, edges->GetDirectedEdgeCount()});
      memo_levels.emplace_back(level, edges->GetDirectedEdgeCount());
    }
    verdict_memo_.emplace(std::move(memo_levels));
    auto edge_adjustments =
        MakeCounted<EdgeAdjustmentsContainer>(attribute_limit, std::span(levels));
    auto evaluator = MakeCounted<CEdgeAttributeEvaluator>();
    evaluator->Initialize(helper);
    // The context shares these objects and does not copy them, so restrictions and adjustments
    // added later show through it at once. That holds only while they are changed in place:
    // putting a new collection into restrictions_ would leave the context with the old one.
    context_ = MakeCounted<CForwardStarAdjustmentsContainer>(
        Counted<const CAttributesCollection>(restrictions_), junction_adjustments, turn_adjustments,
        edge_adjustments, Counted<const CEdgeAttributeEvaluator>(evaluator));
  }

  // INetworkForwardStar
  HRESULT QueryAdjacencies(INetworkElement* junction, INetworkElement* arriving,
                           INetworkElement* exterior,
                           INetworkForwardStarAdjacencies* adjacencies) override {
    // There is no ChainedAs around this call because Query chains its failures itself and hands
    // some of them on just as they came from the called object.
    return Query(junction, arriving, exterior, adjacencies);
  }
  HRESULT IsRestricted(INetworkElement* element, VARIANT_BOOL* out) override {
    return ChainedAs(INetworkForwardStar::kIid, Restricted(element, out));
  }

  // INetworkForwardStarSetup
  HRESULT GetBacktrack(BacktrackPolicy* out) override { return HandOut(out, backtrack_); }
  HRESULT PutBacktrack(BacktrackPolicy policy) override {
    // Casting to unsigned lets one comparison refuse values on both sides of 0 to 3, since a
    // negative one becomes very large: -1 turns into 0xFFFFFFFF.
    if (static_cast<uint32_t>(policy) > 3) return E_INVALIDARG;
    backtrack_ = policy;
    return S_OK;
  }
  HRESULT GetIsForwardTraversal(VARIANT_BOOL* out) override { return HandOut(out, forward_); }
  // The value is kept as given, so the getter returns exactly what was put, even 1 instead of
  // VARIANT_TRUE. Code that needs a yes or no should ask forward(), which takes anything but
  // VARIANT_FALSE as forward.
  HRESULT PutIsForwardTraversal(VARIANT_BOOL forward) override {
    forward_ = forward;
    return S_OK;
  }
  HRESULT GetNetwork(INetworkDataset** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The interface query adds the reference that the caller then owns. As the output was cleared
    // first, a failure leaves the caller with null and nothing to release.
    return helper_->QueryInterface(INetworkDataset::kIid, reinterpret_cast<void**>(out));
  }
  HRESULT PutReservedSetting1(IUnknown*) override {
    return ChainedAs(INetworkForwardStarSetup::kIid, kErrorReservedSetting1);
  }
  HRESULT PutReservedSetting2(IUnknown*) override {
    return ChainedAs(INetworkForwardStarSetup::kIid, kErrorReservedSetting2);
  }
  HRESULT AddRestriction(decltype(kSetup), INetworkAttribute* attribute) override {
    if (!attribute) return E_INVALIDARG;
    return ChainedAs(INetworkForwardStarSetup::kIid, Guard([&] {
                       if (Ask(attribute, &INetworkAttribute::GetUsageType) !=
                           NetworkAttributeUsageType::kRestriction) {
                         return kErrorUsageTypeNotAllowed;
                       }
                       // The collection has to change before ForgetRestrictions runs, because that
                       // call rebuilds the attribute objects and types from the collection's
                       // current ids. In the other order the new restriction would be missing from
                       // them.
                       restrictions_->Add(ComPtr<INetworkAttribute>(attribute));
                       ForgetRestrictions();
                       return S_OK;
                     }));
  }
  HRESULT GetRestriction(decltype(kSetup), int32_t index, INetworkAttribute** out) override {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    // The output is already null when the index is tested, so an index out of range leaves no
    // stale pointer behind. The count is cast to signed to compare like with like; with two
    // restrictions, 0 and 1 pass, and -1 and 2 are refused.
    if (index < 0 || index >= static_cast<int32_t>(restrictions_->GetCount())) {
      return ChainedAs(INetworkForwardStarSetup::kIid, kErrorIndexOutOfRange);
    }
    return HandOut(out, restrictions_->GetAttribute(index));
  }
  HRESULT RestrictionCount(decltype(kSetup), uint32_t* out) override {
    if (!out) return E_INVALIDARG;
    return HandOut(out, restrictions_->GetCount());
  }
  HRESULT RemoveRestrictionAttribute(int32_t index) override {
    return Guard([&] {
      restrictions_->RemoveAt(index);
      ForgetRestrictions();
      return S_OK;
    });
  }
  // Null is accepted and switches the hierarchy off, since Query then passes 0 in place of the
  // limit. The limit itself is kept and applies again once an attribute is set.
  HRESULT PutHierarchyAttribute(INetworkAttribute* attribute) override {
    return ChainedAs(INetworkForwardStarEx::kIid, Guard([&] {
                       if (attribute && Ask(attribute, &INetworkAttribute::GetUsageType) !=
                                            NetworkAttributeUsageType::kHierarchy) {
                         return kErrorUsageTypeNotAllowed;
                       }
                       hierarchy_ = ComPtr<INetworkAttribute>(attribute);
                       return S_OK;
                     }));
  }
  HRESULT GetHierarchyAttribute(INetworkAttribute** out) override {
    if (!out) return E_POINTER;
    return HandOut(out, hierarchy_);
  }
  // The limit has an effect only while a hierarchy attribute is set. It may be put before or after
  // the attribute, as Query reads both afresh each time.
  HRESULT PutMaxTraversableHierarchyValue(uint32_t value) override {
    hierarchy_limit_ = value;
    return S_OK;
  }
  HRESULT GetMaxTraversableHierarchyValue(uint32_t* out) override {
    return HandOut(out, hierarchy_limit_);
  }
  // An element that is not bound is reported as the forward star's own failure.
  HRESULT GetIsTraversable(INetworkElement* element, VARIANT_BOOL* out) override {
    if (!element || !out) return E_INVALIDARG;
    if (const HRESULT bound = ElementBound(element); FAILED(bound)) {
      return ChainedAs(INetworkForwardStar::kIid, bound);
    }
    return ChainedAs(INetworkForwardStarSetup::kIid, Traversable(element, out));
  }
  HRESULT PutIsTraversable(INetworkElement* element, VARIANT_BOOL traversable) override {
    if (!element) return E_INVALIDARG;
    if (const HRESULT bound = ElementBound(element); FAILED(bound)) {
      return ChainedAs(INetworkForwardStar::kIid, bound);
    }
    return ChainedAs(INetworkForwardStarSetup::kIid, MarkTraversable(element, traversable));
  }
  // The enumerator is reset first, so one that was already partly read is still applied from its
  // start, and a null element marks its end. The first element that fails ends the loop, while
  // those before it keep their new state.
  HRESULT PutIsTraversableForAll(IEnumNetworkElement* elements, VARIANT_BOOL traversable) override {
    if (!elements) return E_INVALIDARG;
    return Guard([&] {
      ThrowIfFailed(elements->Reset());
      for (;;) {
        ComPtr<INetworkElement> element;
        ThrowIfFailed(elements->Next(element.Put()));
        if (!element) return S_OK;
        ThrowIfFailed(PutIsTraversable(element.get(), traversable));
      }
    });
  }
  // This sets the state of all elements of one type at once, overriding marks made one by one. A
  // type other than the three changes nothing and still gives S_OK.
  HRESULT PutIsTraversableForType(uint32_t element_type, VARIANT_BOOL traversable) override {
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
  HRESULT QueryNonTraversable(uint32_t element_type, uint32_t direction,
                              IEnumNetworkElement** out) override {
    const bool edge = static_cast<NetworkElementType>(element_type) == NetworkElementType::kEdge;
    // Edges are listed for one direction at a time, 1 or 2, while junctions and turns have none
    // and need 0. So an edge query with 0 and a junction query with 1 both fail. An unknown type
    // with direction 0 passes this test and ends as S_OK with a null enumerator.
    if (edge ? direction != 1 && direction != 2 : direction != 0) {
      return ChainedAs(INetworkForwardStarSetup::kIid, kErrorBadDirectionForType);
    }
    if (!out) return E_POINTER;
    *out = nullptr;
    return Guard([&] {
      ComPtr<IUnknown> elements;
      switch (static_cast<NetworkElementType>(element_type)) {
        case NetworkElementType::kEdge: {
          CEdgeCursor closed;
          for (uint32_t i = 0; i < edge_barriers_->GetCount(); ++i) {
            const LevelEdgePart part = edge_barriers_->GetAt(i);
            // Direction 2 selects the parts whose against flag is set and direction 1 the others,
            // so an edge closed both ways appears once in each listing.
            if ((part.part.against ? 2u : 1u) == direction) closed.push_back(part);
          }
          elements = MakeEdgeCursorEnum(*helper_, std::move(closed));
          break;
        }
        case NetworkElementType::kJunction: {
          const auto closed = MakeCounted<CJunctionCollection>();
          const Counted<CJVXJunctionCollI> all = junctions_->CreateJunctionCollection();
          // Closed junctions are kept by EID, while the answer needs their records, so all
          // junctions of the network are walked and the closed ones picked out. The last part of
          // the condition skips that walk when nothing is closed, which still gives an empty
          // enumerator and not null.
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
          // As with junctions, finding the closed turns means reading every turn of the source,
          // which is left out when none is closed.
          if (!closed_turns_->all_traversable()) {
            const Counted<CTurnEnumI> all = turns_->GetTurnEnum();
            while (const std::optional<TurnRecord> turn = all->Next()) {
              if (closed_turns_->IsClosed(TurnEID(*turn))) closed->push_back(*turn);
            }
          }
          elements =
              MakeTurnEnum(*helper_, MakeCounted<CTurnEnum>(Counted<const CTurnColl>(closed)));
          break;
        }
        default:
          return S_OK;
      }
      return HandOut(out, elements.As<IEnumNetworkElement>());
    });
  }

  // INetworkForwardStarEx
  HRESULT AddRestriction(decltype(kEx), INetworkAttribute* attribute) override {
    // The work is that of the setup version. A failure is chained twice, first under the setup
    // interface by the called overload and then under this one, so the error information names
    // both.
    return ChainedAs(INetworkForwardStarEx::kIid, AddRestriction(kSetup, attribute));
  }
  HRESULT GetRestriction(decltype(kEx), int32_t index, INetworkAttribute** out) override {
    return ChainedAs(INetworkForwardStarEx::kIid, GetRestriction(kSetup, index, out));
  }
  HRESULT RestrictionCount(decltype(kEx), uint32_t* out) override {
    return ChainedAs(INetworkForwardStarEx::kIid, RestrictionCount(kSetup, out));
  }
  HRESULT QueryJunction(uint32_t eid, INetworkElement* junction) override {
    if (!junction) return ChainedAs(INetworkForwardStarEx::kIid, E_INVALIDARG);
    // Passing context_ ties the element to this forward star, so that the attribute values it
    // gives carry the adjustments made here.
    return ChainedAs(INetworkForwardStarEx::kIid,
                     helper_->BindJunctionByEID(eid, context_, junction));
  }
  HRESULT QueryEdge(uint32_t eid, int32_t direction, INetworkElement* edge) override {
    if (!edge) return ChainedAs(INetworkForwardStarEx::kIid, E_INVALIDARG);
    return ChainedAs(INetworkForwardStarEx::kIid,
                     helper_->BindEdgeByEID(eid, direction, context_, edge));
  }
  HRESULT QueryTurn(uint32_t eid, INetworkElement* turn) override {
    if (!turn) return ChainedAs(INetworkForwardStarEx::kIid, E_INVALIDARG);
    // The query for a turn takes no context, unlike the binding of junctions and edges, so
    // PassContext hands it over afterwards, and only if the turn was bound.
    return ChainedAs(INetworkForwardStarEx::kIid,
                     PassContext(helper_->QueryTurnByEID(eid, turn), turn));
  }
  HRESULT QueryTraversableRange(INetworkElement* edge, double position, double* from, double* to,
                                VARIANT_BOOL* to_start, VARIANT_BOOL* to_end) override {
    return ChainedAs(INetworkForwardStarEx::kIid, Guard([&] {
                       const auto [source_id, directed] = EngineIdsOfEdge(edge);
                       if (!from || !to || !to_start || !to_end) return E_POINTER;
                       if (!IsFraction(position)) return E_INVALIDARG;
                       // An edge held by a restriction gives a window without length: for position
                       // 0.4 both from and to are 0.4 and neither end can be reached. Only
                       // attributes are tested here; closed edges and partial barriers are left to
                       // QueryWindow below.
                       if (IsEdgeRestricted(source_id, directed)) {
                         *from = *to = position;
                         *to_start = *to_end = VARIANT_FALSE;
                         return S_OK;
                       }
                       const TraversableGap gap =
                           edge_barriers_->QueryWindow(source_id, directed, position);
                       *from = gap.from;
                       *to = gap.to;
                       *to_start = ToVariantBool(gap.reaches_start);
                       *to_end = ToVariantBool(gap.reaches_end);
                       return S_OK;
                     }));
  }
  HRESULT QueryPositionWindow(INetworkElement* edge, INetworkAttribute* attribute, double position,
                              VARIANT amount, double* from, double* to) override {
    if (!edge || !attribute) return E_INVALIDARG;
    return ChainedAs(INetworkForwardStarEx::kIid, Guard([&] {
                       const auto binding = CheckElementEIDSet<IJVXNetworkEdge>(edge);
                       if (!IsFraction(position)) return E_INVALIDARG;
                       // VariantChangeType turns VT_EMPTY into 0, so without this test a missing
                       // amount would count as a cost of zero.
                       if (amount.vt == VT_EMPTY || amount.vt == VT_NULL) return E_INVALIDARG;
                       if (!from || !to) return E_POINTER;
                       if (Ask(attribute, &INetworkAttribute::GetUsageType) !=
                           NetworkAttributeUsageType::kCost) {
                         return kErrorUsageTypeNotAllowed;
                       }
                       Variant value;
                       // Any type that converts to a double is accepted, such as an integer or a
                       // numeric string. A failed conversion is reported as a bad argument and not
                       // with the code of the conversion.
                       if (FAILED(VariantChangeType(&value, &amount, VT_R8))) return E_INVALIDARG;
                       return binding->GetPositionWindow(Ask(attribute, &INetworkAttribute::GetID),
                                                         position, value.dblVal, from, to);
                     }));
  }
  // With no restrictions left, ForgetRestrictions also leaves boolean_restrictions_ true, as an
  // empty list holds no attribute of another type.
  HRESULT RemoveAllRestrictionAttributes() override {
    restrictions_->RemoveAll();
    ForgetRestrictions();
    return S_OK;
  }
  HRESULT AddNonTraversableElement(INetworkElement* element) override {
    return ChainedAs(INetworkForwardStarEx::kIid, PutIsTraversable(element, VARIANT_FALSE));
  }
  // This closes a stretch of one direction of the edge and not the edge as a whole;
  // ClipEdgeToBarriers later shortens the part at such stretches. From 0.2 to 0.6 is accepted and
  // so is the single point 0.5 to 0.5, but 0.6 to 0.2 is refused.
  HRESULT AddEdgeBarrier(INetworkElement* edge, double from, double to) override {
    if (!edge) return ChainedAs(INetworkForwardStarEx::kIid, E_INVALIDARG);
    return ChainedAs(INetworkForwardStarEx::kIid, Guard([&] {
                       const auto [source_id, directed] = EngineIdsOfEdge(edge);
                       if (!IsFractionRange(from, to)) return kErrorBadPositions;
                       edge_barriers_->AddRange(source_id, directed, {from, to});
                       return S_OK;
                     }));
  }
  // This does the same as AddNonTraversableElement, except that null gives E_POINTER here and
  // E_INVALIDARG there.
  HRESULT MarkNonTraversable(INetworkElement* element) override {
    if (!element) return E_POINTER;
    return AddNonTraversableElement(element);
  }
  HRESULT RemoveAllBarriers() override {
    // The types are opened one after another and the first failure ends the loop, so when edges
    // fail, junctions are already open while turns keep their state.
    for (const auto type :
         {NetworkElementType::kJunction, NetworkElementType::kEdge, NetworkElementType::kTurn}) {
      const HRESULT result = PutIsTraversableForType(static_cast<uint32_t>(type), VARIANT_TRUE);
      if (FAILED(result)) return ChainedAs(INetworkForwardStarEx::kIid, result);
    }
    return S_OK;
  }
  HRESULT AddJunctionAdjustment(INetworkElement* junction, INetworkAttribute* attribute,
                                AdjustmentKind kind, VARIANT value) override {
    return ChainedAs(INetworkForwardStarEx::kIid, Guard([&] {
                       // The element is tested before the attribute and the value, so when both
                       // are wrong the caller hears about the element.
                       CheckElementEIDSet<IJVXNetworkJunction>(junction);
                       const auto [id, amount] = ValidateAdjustment(attribute, kind, value);
                       const auto binding = CheckElementEIDSet<IJVXNetworkJunction>(junction);
                       uint32_t source_id = 0;
                       uint32_t eid = 0;
                       ThrowIfFailed(binding->GetEngineIds(&source_id, &eid));
                       AddElementAdjustment(*context_->junction_adjustments(), source_id, id, eid,
                                            kind, amount);
                       return S_OK;
                     }));
  }
  HRESULT AddEdgeAdjustment(INetworkElement* edge, double from, double to,
                            INetworkAttribute* attribute, AdjustmentKind kind,
                            VARIANT value) override {
    return ChainedAs(INetworkForwardStarEx::kIid, Guard([&] {
                       CheckElementEIDSet<IJVXNetworkEdge>(edge);
                       const auto [id, amount] = ValidateAdjustment(attribute, kind, value);
                       if (!IsFractionRange(from, to)) return kErrorBadPositions;
                       // Each kind has its own shape of range: a replacement must cover the whole
                       // edge from 0 to 1, an addition sits at one point with from equal to to,
                       // and a scale may take any stretch. So adding a delay at 0.5 is accepted,
                       // while adding one from 0.2 to 0.5 is refused.
                       if ((kind == AdjustmentKind::kReplace && (from != 0 || to != 1)) ||
                           (kind == AdjustmentKind::kAdd && from != to)) {
                         return kErrorAdjustmentRangeNotAllowed;
                       }
                       // Scaling a stretch without length changes nothing, so it succeeds without
                       // making an entry. The test comes after the validation, so a bad attribute
                       // or value is still reported for such a call.
                       if (kind == AdjustmentKind::kScale && from == to) return S_OK;
                       const auto [source_id, directed] = EngineIdsOfEdge(edge);
                       auto* source = context_->edge_adjustments()->FindSource(source_id);
                       if (!source) return kErrorBadSourceId;
                       // The entry belongs to one attribute and one directed edge. An adjustment
                       // meant for both directions has to be added once for each.
                       source->AddAdjustmentEntry(id, directed)
                           .AddRangeAdjustment(CodeOf(kind), {from, to}, amount);
                       return S_OK;
                     }));
  }
  HRESULT AddTurnAdjustment(INetworkElement* turn, INetworkAttribute* attribute,
                            AdjustmentKind kind, VARIANT value) override {
    return ChainedAs(INetworkForwardStarEx::kIid, Guard([&] {
                       const auto binding = CheckElementEIDSet<IJVXNetworkTurn>(turn);
                       const auto [id, amount] = ValidateAdjustment(attribute, kind, value);
                       uint32_t source_id = 0;
                       uint32_t eid = 0;
                       ThrowIfFailed(binding->GetEngineIds(&source_id, &eid));
                       // Adjustments are kept by EID, and a turn without a row has none to keep
                       // one under.
                       if (eid == TurnRecord::kNone) return kErrorBadElementId;
                       if (!context_->turn_adjustments()) return kErrorPropertyNotSettable;
                       AddElementAdjustment(*context_->turn_adjustments(), source_id, id, eid, kind,
                                            amount);
                       return S_OK;
                     }));
  }
  // The containers are emptied in place because context_ shares them. The kept verdicts can stay,
  // as they come from stored values alone and are not used where adjustments may apply.
  HRESULT RemoveAllAdjustments() override {
    context_->junction_adjustments()->Clear();
    context_->edge_adjustments()->Clear();
    if (context_->turn_adjustments()) context_->turn_adjustments()->Clear();
    return S_OK;
  }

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
  HRESULT QueryAdjustmentSegments(uint32_t eid, int32_t direction, int32_t attribute,
                                  IDoubleArray* bounds) override {
    // The EID has to fit a signed 32-bit number, and the direction must be 1 or 2 as in
    // QueryNonTraversable.
    if (eid > 0x7FFFFFFF || (direction != 1 && direction != 2)) return E_INVALIDARG;
    if (!bounds) return E_POINTER;
    if (const HRESULT result = bounds->RemoveAll(); FAILED(result)) return result;
    return Guard([&] {
      uint32_t source_id = 0;
      EdgePartRecord part;
      ThrowIfFailed(helper_->DecodeEdgeEID(eid, direction, &source_id, &part));
      const auto* source = context_->edge_adjustments()->FindSource(source_id);
      if (!source) return kErrorBadSourceId;
      const CEdgeAdjustments* entry =
          attribute < 0 ? nullptr
                        : source->FindAdjustmentEntry(static_cast<uint32_t>(attribute), part.edge);
      // With fewer than two segments the edge is not divided, and the caller gets S_FALSE with the
      // array already emptied. A negative attribute ends here too, as it never has an entry.
      if (!entry || entry->segments().size() < 2) return S_FALSE;
      // The bounds go out as a flat list of pairs. Segments from 0 to 0.3 and from 0.3 to 1 give
      // the four numbers 0, 0.3, 0.3, 1, so the caller reads two at a time and finds a shared
      // bound twice.
      for (const AdjustmentSegment& segment : entry->segments()) {
        ThrowIfFailed(bounds->Add(segment.range.from));
        ThrowIfFailed(bounds->Add(segment.range.to));
      }
      return S_OK;
    });
  }
  HRESULT Reserved11() override { return S_FALSE; }

 private:
  // Success codes pass unchanged, so an S_FALSE stays what it is; only failures get error
  // information.
  static HRESULT ChainedAs(const GUID& iid, HRESULT result) {
    return FAILED(result) ? HolCoreUtil::ChainError(result, iid) : result;
  }

  // Any value but VARIANT_FALSE, as the test of the arriving edge takes it too.
  bool forward() const { return forward_ != VARIANT_FALSE; }

  // The element's internal side; throws E_INVALIDARG for none, 0x8004227B for one not bound.
  template <typename Binding>
  static Binding* CheckElementEIDSet(INetworkElement* element) {
    if (!element) ThrowComError(E_INVALIDARG);
    const auto binding = BindingOf<Binding>(element);
    // An element of another kind ends here, for instance a junction given where an edge is needed.
    // The more general binding IJVXNetworkElement is asked for where any of the kinds will do.
    if (!binding) ThrowComError(E_NOINTERFACE);
    VARIANT_BOOL set = VARIANT_FALSE;
    ThrowIfFailed(binding->IsEIDSet(&set));
    if (!set) ThrowComError(kErrorElementNotBound);
    return binding;
  }

  static std::pair<uint32_t, DirectedEdge> EngineIdsOfEdge(INetworkElement* edge) {
    const auto binding = CheckElementEIDSet<IJVXNetworkEdge>(edge);
    uint32_t source_id = 0;
    DirectedEdge directed = 0;
    ThrowIfFailed(binding->GetEngineIds(&source_id, &directed));
    return {source_id, directed};
  }

  // A failed binding keeps its own code and the element gets no context, so a caller never
  // receives an adjusted element that was not bound.
  HRESULT PassContext(HRESULT bound, INetworkElement* element) const {
    return FAILED(bound) ? bound : PassForwardStarContext(context_, element);
  }

  // The attribute's id and the value as a double.
  std::pair<uint32_t, double> ValidateAdjustment(INetworkAttribute* attribute, AdjustmentKind kind,
                                                 const VARIANT& value) const {
    if (!attribute) ThrowComError(E_INVALIDARG);
    // An empty value would convert to 0 further down, so a missing value has to be refused before
    // that and must not become an adjustment by zero.
    if (value.vt == VT_EMPTY || value.vt == VT_NULL) ThrowComError(E_INVALIDARG);
    if (static_cast<uint32_t>(kind) > 2) ThrowComError(E_INVALIDARG);
    ComPtr<INetworkDataset> dataset;
    if (FAILED(helper_->QueryInterface(INetworkDataset::kIid, dataset.PutVoid()))) {
      ThrowComError(E_NOINTERFACE);
    }
    const int32_t id = Ask(attribute, &INetworkAttribute::GetID);
    ComPtr<INetworkAttribute> known;
    // The id becomes a key into containers sized by the dataset's own ids at setup, so one that
    // the dataset does not know is refused here. The lookup goes by id alone; the attribute object
    // itself need not be the one that the dataset holds.
    if (FAILED(dataset->GetAttributeByID(id, known.Put())) || !known) {
      ThrowComError(kErrorAttributeIdNotMapped);
    }
    const auto usage = Ask(attribute, &INetworkAttribute::GetUsageType);
    // Scaling and adding make sense only for costs. Restrictions, hierarchies and other attributes
    // can only have their value replaced.
    if (usage != NetworkAttributeUsageType::kCost && kind != AdjustmentKind::kReplace) {
      ThrowComError(kErrorUsageTypeNotAllowed);
    }
    // The two sides must agree: a restriction needs a VT_BOOL value and every other usage must not
    // have one. So a restriction with the number 1.0 is refused, and so is a cost with
    // VARIANT_TRUE, which would otherwise become a cost of -1.
    if ((usage == NetworkAttributeUsageType::kRestriction) != (value.vt == VT_BOOL)) {
      ThrowComError(kErrorAdjustmentValueType);
    }
    Variant number;
    // A restriction's value goes through the same conversion, in which VARIANT_TRUE, stored as -1,
    // becomes -1.0 and VARIANT_FALSE becomes 0. NaN is refused because one such value would spoil
    // every sum it enters.
    if (FAILED(VariantChangeType(&number, &value, VT_R8)) || std::isnan(number.dblVal)) {
      ThrowComError(kErrorAdjustmentValueType);
    }
    return {static_cast<uint32_t>(id), number.dblVal};
  }

  static void AddElementAdjustment(ElementAdjustmentsContainer& container, uint32_t source_id,
                                   uint32_t attribute, uint32_t eid, AdjustmentKind kind,
                                   double amount) {
    auto* source = container.FindSource(source_id);
    if (!source) ThrowComError(kErrorBadSourceId);
    source->AddAdjustmentEntry(attribute, eid).Apply(CodeOf(kind), amount);
  }

  // The throwing check becomes a result code here, so the callers can report an unbound element
  // under another interface than the rest of their failures.
  HRESULT ElementBound(INetworkElement* element) {
    return Guard([&] {
      CheckElementEIDSet<IJVXNetworkElement>(element);
      return S_OK;
    });
  }

  // Of a bound element.
  HRESULT Traversable(INetworkElement* element, VARIANT_BOOL* out) {
    return Guard([&] {
      bool open = true;
      if (const auto edge = BindingOf<IJVXNetworkEdge>(element)) {
        uint32_t source_id = 0;
        DirectedEdge directed = 0;
        ThrowIfFailed(edge->GetEngineIds(&source_id, &directed));
        open =
            edge_barriers_->all_traversable() || edge_barriers_->IsTraversable(source_id, directed);
      } else if (const auto junction = BindingOf<IJVXNetworkJunction>(element)) {
        uint32_t source_id = 0;
        uint32_t eid = 0;
        ThrowIfFailed(junction->GetEngineIds(&source_id, &eid));
        open = !closed_junctions_->IsClosed(eid);
      } else if (const auto turn = BindingOf<IJVXNetworkTurn>(element)) {
        uint32_t source_id = 0;
        uint32_t eid = 0;
        ThrowIfFailed(turn->GetEngineIds(&source_id, &eid));
        // A turn without a row has no EID under which it could have been closed, so it counts as
        // open. Restrictions play no part in this method; Restricted looks at both.
        open = eid == TurnRecord::kNone || !closed_turns_->IsClosed(eid);
      } else {
        return E_INVALIDARG;
      }
      return HandOut(out, ToVariantBool(open));
    });
  }

  // Of a bound element.
  HRESULT MarkTraversable(INetworkElement* element, VARIANT_BOOL traversable) {
    return Guard([&] {
      const bool open = traversable != VARIANT_FALSE;
      uint32_t source_id = 0;
      if (const auto edge = BindingOf<IJVXNetworkEdge>(element)) {
        DirectedEdge directed = 0;
        ThrowIfFailed(edge->GetEngineIds(&source_id, &directed));
        edge_barriers_->SetTraversable(source_id, directed, open);
      } else if (const auto junction = BindingOf<IJVXNetworkJunction>(element)) {
        uint32_t eid = 0;
        ThrowIfFailed(junction->GetEngineIds(&source_id, &eid));
        closed_junctions_->SetTraversable(eid, open);
      } else if (const auto turn = BindingOf<IJVXNetworkTurn>(element)) {
        uint32_t eid = 0;
        ThrowIfFailed(turn->GetEngineIds(&source_id, &eid));
        closed_turns_->SetTraversable(eid, open);
      } else {
        return E_INVALIDARG;
      }
      return S_OK;
    });
  }

  // The answer covers more than attributes: an element that was closed counts as restricted as
  // well. The types are read again first, because the short way for junctions relies on
  // boolean_restrictions_, and out receives the opposite of open.
  HRESULT Restricted(INetworkElement* element, VARIANT_BOOL* out) {
    if (!element || !out) return E_INVALIDARG;
    return Guard([&] {
      CheckElementEIDSet<IJVXNetworkElement>(element);
      FollowRestrictionTypes();
      bool open = true;
      if (const auto edge = BindingOf<IJVXNetworkEdge>(element)) {
        uint32_t source_id = 0;
        DirectedEdge directed = 0;
        ThrowIfFailed(edge->GetEngineIds(&source_id, &directed));
        open = IsEdgeTraversable(source_id, directed);
      } else if (const auto junction = BindingOf<IJVXNetworkJunction>(element)) {
        uint32_t source_id = 0;
        uint32_t eid = 0;
        ThrowIfFailed(junction->GetEngineIds(&source_id, &eid));
        open = IsJunctionTraversable(eid);
      } else if (const auto turn = BindingOf<IJVXNetworkTurn>(element)) {
        uint32_t source_id = 0;
        uint32_t eid = 0;
        ThrowIfFailed(turn->GetEngineIds(&source_id, &eid));
        open = IsTurnTraversable(eid);
      } else {
        return E_INVALIDARG;
      }
      return HandOut(out, ToVariantBool(!open));
    });
  }

  // The calculator gets the context, so an adjustment can restrict an edge whose stored value
  // leaves it open, or the reverse. Without restrictions nothing is built, as nothing could hold.
  bool IsEdgeRestricted(uint32_t source_id, DirectedEdge edge) {
    if (restrictions_->GetCount() == 0) return false;
    CEdgeBaseAttrCalculator calculator(*helper_, context_.get());
    calculator.SetElement(source_id, edge);
    return IsRestrictedByAttributes(calculator, *restrictions_);
  }

  // A verdict is 0 for open, 1 for restricted and 2 for untested, the last of which sends the edge
  // through its own calculator. Closure is tested first and apart from it, since a verdict speaks
  // only of the restrictions.
  bool IsEdgeTraversable(uint32_t source_id, DirectedEdge edge,
                         uint8_t verdict = kUntestedVerdict) {
    if (IsEdgeClosed(source_id, edge)) return false;
    return verdict == kUntestedVerdict ? !IsEdgeRestricted(source_id, edge) : verdict == 0;
  }

  bool IsEdgeClosed(uint32_t source_id, DirectedEdge edge) const {
    return !edge_barriers_->all_traversable() && !edge_barriers_->IsTraversable(source_id, edge);
  }

  // Tests the restrictions of the edges of all steps of the stacks, in their order, with one call
  // to the dataset where it can answer so and the steps lie on one source: the answer holds 1 for
  // a restricted edge and 0 for an open one, until the next query. Empty where each edge is to be
  // tested on its own. A closed edge is tested with the others, which a plain restriction lets
  // pass unnoticed. `count` is that of the steps.
  std::span<const uint8_t> TestRestrictionsOfStacks(std::span<const CEdgeStack> stacks,
                                                    size_t count) {
    if (restrictions_->GetCount() == 0 || stacks.empty() || stacks[0].steps.empty()) return {};
    // The first step decides which source the shared call is about. A step on another source
    // further on gives up the whole batch, and each edge is then tested on its own.
    const uint32_t source_id = stacks[0].steps[0].level;
    CEdgeBaseAttrCalculator calculator(*helper_, context_.get());
    calculator.SetElement(source_id, 0);
    // The batch and the memo know only stored values, which adjustments may override edge by edge.
    // Returning empty makes EvaluateAdjacency fall back to IsEdgeRestricted, which takes
    // adjustments into account.
    if (calculator.MayBeAdjusted()) return {};
    // Only grown, as every verdict is written.
    if (verdicts_.size() < count) verdicts_.resize(count);
    // The buffer may be longer than needed after a bigger query, so the span is cut to this one.
    // The loop below writes one verdict for each step, which is why count has to be the exact
    // total of steps over all stacks.
    const std::span<uint8_t> verdicts(verdicts_.data(), count);
    // The dataset is asked only for the edges whose verdicts are not kept.
    ForgetVerdictsOfOldValues();
    // The memo may have no table for this source. Then every edge counts as unknown and nothing is
    // learned, but the batch still works.
    RestrictionMemo::Source* memo = verdict_memo_->Find(source_id);
    unknown_edges_.clear();
    unknown_at_.clear();
    size_t at = 0;
    for (const CEdgeStack& stack : stacks) {
      for (const EdgeStep& step : stack.steps) {
        if (step.level != source_id) return {};
        const std::optional<uint8_t> known = memo ? memo->Find(step.edge.edge) : std::nullopt;
        if (known) {
          verdicts[at] = *known;
        } else {
          // The two lists run in parallel, so an answer finds its way back to its step. For steps
          // on edges 7, 12 and 9 with only 12 known, the edges are 7 and 9 and their places 0 and
          // 2, and the second answer goes to verdicts[2].
          unknown_edges_.push_back(step.edge.edge);
          unknown_at_.push_back(at);
        }
        ++at;
      }
    }
    if (unknown_edges_.empty()) return verdicts;
    if (unknown_verdicts_.size() < unknown_edges_.size()) {
      unknown_verdicts_.resize(unknown_edges_.size());
    }
    const std::span<uint8_t> found(unknown_verdicts_.data(), unknown_edges_.size());
    bool stored = false;
    if (!calculator.AreRestrictedByAny(unknown_edges_, restrictions_->ids(), found, &stored)) {
      return {};
    }
    for (size_t i = 0; i < found.size(); ++i) {
      verdicts[unknown_at_[i]] = found[i];
      // Only answers that the call marks as coming from stored values are kept for later queries.
      // Others are good for this query alone, and learning them would bring them back after their
      // cause has changed.
      if (stored && memo) memo->Learn(unknown_edges_[i], found[i]);
    }
    return verdicts;
  }

  // Whether every junction passes without a look at it: none is closed, and no restriction can hold
  // for one that no adjustment has touched. Nothing of it changes during a query.
  bool AreJunctionsOpen() {
    if (!closed_junctions_->all_traversable()) return false;
    if (restrictions_->GetCount() == 0) return true;
    const CSourceAdjustmentsT<CElementAdjustment>* adjusted =
        context_->junction_adjustments()->FindSource(kJunctionSourceId);
    // Without a source there is no proof that no junction was adjusted, so the answer is false.
    // That is merely slower, as each junction is then tested by IsJunctionTraversable.
    return adjusted && adjusted->empty() && AreRestrictionsBoolean();
  }

  bool IsJunctionTraversable(uint32_t eid) {
    if (!closed_junctions_->all_traversable() && closed_junctions_->IsClosed(eid)) return false;
    if (restrictions_->GetCount() == 0) return true;
    // A junction holds the zero of each attribute's type until it is adjusted: no boolean
    // restriction holds for it then.
    const CSourceAdjustmentsT<CElementAdjustment>* adjusted =
        context_->junction_adjustments()->FindSource(kJunctionSourceId);
    if (adjusted && adjusted->empty() && AreRestrictionsBoolean()) return true;
    // Only this last way reads the junction's record and evaluates attributes. It is taken when
    // some junction is adjusted or some restriction is not boolean, even if this junction itself
    // has no adjustment.
    CJunctionAdjustmentsCalculator calculator(*helper_, context_->junction_adjustments().get());
    calculator.SetElement(kJunctionSourceId, eid, junctions_->GetJunctionFromEID(eid));
    return !IsRestrictedByAttributes(calculator, *restrictions_);
  }

  // The stored values behind the kept verdicts may have changed since they were kept.
  void ForgetVerdictsOfOldValues() {
    uint32_t version = 0;
    // A version that cannot be read counts as a change, so verdicts are reused only while the
    // helper confirms that the values are still the ones they came from.
    if (FAILED(helper_->GetStoredValuesVersion(&version)) || version != verdicts_version_) {
      verdict_memo_->Clear();
      verdicts_version_ = version;
    }
  }
  // The restrictions in use have changed.
  void ForgetRestrictions() {
    // The objects and types run parallel to restrictions_->ids(). An id that the dataset does not
    // know gets a null entry and is not skipped, since skipping it would shift all entries after
    // it.
    restriction_objects_.clear();
    for (const int32_t id : restrictions_->ids()) {
      ComPtr<INetworkAttribute> attribute;
      if (FAILED(helper_->GetAttributeByID(id, attribute.Put()))) attribute = nullptr;
      restriction_objects_.push_back(std::move(attribute));
    }
    // The types must have their full length before they are read, as ReadRestrictionTypes compares
    // and writes by index. Its result is not needed here, because the memo is cleared in any case:
    // its verdicts were for the old set of restrictions.
    restriction_types_.assign(restriction_objects_.size(), std::nullopt);
    ReadRestrictionTypes();
    if (verdict_memo_) verdict_memo_->Clear();
  }
  // The host may set the data type of an attribute at any time, and the dataset gives its values
  // in the type set when they are asked for: what was found under other types no longer holds.
  void FollowRestrictionTypes() {
    // This runs at the start of Restricted and Query, before anything uses a kept verdict or
    // boolean_restrictions_. A new path that uses either has to call it first too.
    if (ReadRestrictionTypes()) verdict_memo_->Clear();
  }
  // True when a type differs from the last reading.
  bool ReadRestrictionTypes() {
    bool changed = false;
    bool boolean = true;
    for (size_t i = 0; i < restriction_objects_.size(); ++i) {
      std::optional<NetworkAttributeDataType> type;
      NetworkAttributeDataType read{};
      if (restriction_objects_[i] && SUCCEEDED(restriction_objects_[i]->GetDataType(&read))) {
        type = read;
      }
      // A type that can no longer be read becomes empty, which also counts as a change. The loop
      // goes on after the first difference, because every type has to be stored and all of them
      // count for the boolean flag.
      changed |= type != restriction_types_[i];
      restriction_types_[i] = type;
      // An empty type does not equal kBoolean, so a single unknown attribute turns the short way
      // for junctions off. With no restrictions at all the flag stays true.
      boolean &= type == NetworkAttributeDataType::kBoolean;
    }
    boolean_restrictions_ = boolean;
    return changed;
  }

  // Whether every restriction in use is a known attribute whose values are booleans, as the last
  // reading of their types found.
  bool AreRestrictionsBoolean() const { return boolean_restrictions_; }

  bool IsTurnTraversable(uint32_t eid) {
    if (eid != TurnRecord::kNone && !closed_turns_->all_traversable() &&
        closed_turns_->IsClosed(eid)) {
      return false;
    }
    if (restrictions_->GetCount() == 0) return true;
    // A turn without a row is tested with a blank record and without adjustments, since it has
    // neither a row to read nor an EID to find an adjustment by.
    const TurnRecord turn =
        eid == TurnRecord::kNone ? TurnRecord{} : turns_->GetRecord(static_cast<int32_t>(eid));
    CTurnBaseAttrCalculator calculator(
        *helper_, eid == TurnRecord::kNone ? nullptr : context_->turn_adjustments().get());
    calculator.SetElement(kTurnSourceFlag, eid, turn);
    return !IsRestrictedByAttributes(calculator, *restrictions_);
  }

  uint32_t TurnEID(const TurnRecord& turn) const {
    return turn.HasRow() ? static_cast<uint32_t>(turns_->GetEID(turn)) : TurnRecord::kNone;
  }

  // Narrows the part to what the barriers leave open from where the search enters it. Whether
  // any of it is open, and whether the far end is. Inline up to the stretches, which few edges
  // have.
  [[gnu::always_inline]] std::pair<bool, bool> ClipEdgeToBarriers(uint32_t source_id,
                                                                  EdgePartRecord& part) const {
    // While all are open, no edge is closed, though stretches of some may be.
    if (!edge_barriers_->all_traversable() && edge_barriers_->IsClosed(source_id, part.edge)) {
      return {false, false};
    }
    // Edges with no closed stretch leave here with their part unchanged and both answers true.
    const BarrierRanges* ranges = edge_barriers_->FindRanges(source_id, part.edge);
    if (!ranges) return {true, true};
    return ClipToStretches(*ranges, part);
  }
  [[gnu::noinline]] std::pair<bool, bool> ClipToStretches(const BarrierRanges& ranges,
                                                          EdgePartRecord& part) const {
    const double from = part.positions.from / kEdgeEnd;
    const double to = part.positions.to / kEdgeEnd;
    // The search enters the part at its start when going forward and at its end when going
    // backward. All tests below are made from that point, as only the open stretch around it can
    // be reached.
    const double entry = forward() ? from : to;
    double lo = 0;
    double hi = 1;
    bool before = false;
    bool after = false;
    // The loop relies on the ranges being in ascending order without overlap: those before the
    // entry push lo up, and the first one beyond it sets hi and ends the search. With barriers at
    // 0.2 to 0.3 and 0.7 to 0.8, an entry at 0 gives 0 to 0.2, and an entry at 1 gives 0.8 to 1.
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
    // The open stretch is cut with the part's own bounds, so a part that starts at 0.5 is not
    // widened to a barrier that ends at 0.3. The result is scaled back from fractions to edge
    // positions.
    part.positions.from = std::max(lo, from) * kEdgeEnd;
    part.positions.to = (to <= hi ? to : hi) * kEdgeEnd;
    // The far end lies ahead of the entry, so going forward only a barrier after it matters, and
    // going backward only one before it. In the example above both directions give true for the
    // part and false for the far end.
    return {lo != hi, forward() ? !after : !before};
  }

  // The count takes in every stack at the junction, the way back included, so 1 means that there
  // is no other way on. Where start_level is 0 the count alone decides; otherwise the junction's
  // connectivity has the last word.
  bool IsBackEdgeAllowed(uint32_t count, const CEdgeStack& stack, MacroJunction& junction) const {
    const bool tested = stack.start_level != 0;
    switch (backtrack_) {
      case BacktrackPolicy::kAlways:
        return true;
      case BacktrackPolicy::kAtDeadEndsAndIntersections:
        // With three or more stacks the way back is allowed at once. With two and start_level 0 it
        // is refused, while with two and another start level it depends on whether the junction is
        // a dead end or an intersection.
        if (count >= 3) return true;
        if (!tested) return count == 1;
        switch (junctions_->GetJunctionConnectivity(junction)) {
          case JunctionConnectivity::kDeadEnd:
          case JunctionConnectivity::kIntersection:
            return true;
          default:
            return false;
        }
      case BacktrackPolicy::kAtDeadEnds:
        if (count >= 2) return false;
        if (!tested) return count == 1;
        return junctions_->GetJunctionConnectivity(junction) == JunctionConnectivity::kDeadEnd;
      case BacktrackPolicy::kNever:
        break;
    }
    return false;
  }

  // Appends what passes of one step of a stack to the answer; true when a turn left it out.
  // `verdict` is the step's verdict from TestRestrictionsOfStacks. Inline in both of its loops, as
  // it runs for every adjacency and a frame of its own costs nearly as much as its checks.
  [[gnu::always_inline]] bool EvaluateAdjacency(const CEdgeStack& stack, const EdgeStep& step,
                                                bool junctions_open, uint8_t verdict,
                                                IJVXNetworkForwardStarAdjacencies& result) {
    // The checks run from the edge to its barriers, the far junction and the turns, and the first
    // one to fail leaves the step out. Only the turns return true, because a closed or restricted
    // edge does not count as an exclusion for the caller.
    AdjacencyEntry entry;
    entry.source_id = step.level;
    entry.part = step.edge;
    entry.far_junction_checked = false;
    entry.far_junction = step.junction;
    if (!IsEdgeTraversable(entry.source_id, entry.part.edge, verdict)) return false;
    const auto [reachable, far_reachable] = ClipEdgeToBarriers(entry.source_id, entry.part);
    if (!reachable) return false;
    // A far junction that cannot be passed does not drop the edge, as the search may still run
    // along a part of it. The flag stays false both when a barrier lies ahead and when the
    // junction itself is closed or restricted.
    if (far_reachable) {
      entry.far_junction_checked =
          junctions_open || IsJunctionTraversable(junctions_->GetJunctionEID(entry.far_junction));
    }
    entry.has_turn = step.is_turn;
    entry.turn = step.turn;
    if (entry.has_turn) {
      // In a backward search the record is replaced before the test, so the test and the adjacency
      // handed out both use the same orientation. A turn without a row has nothing to orient.
      if (entry.turn.HasRow() && !forward()) {
        entry.turn = turns_->GetOrientedRecord(entry.turn, TurnFlag::kExitFirst);
      }
      // A turn without a row is how a legacy network prohibits one: it is tested all the same.
      if (!IsTurnTraversable(TurnEID(entry.turn))) return true;
      // A turn without a row that passed its test is dropped from the entry, so the caller sees a
      // plain adjacency and does not look for a turn that has no EID.
      if (!entry.turn.HasRow()) entry.has_turn = false;
    }
    // These turns lie on the step's edge alone and do not appear in the entry. They are tested on
    // their own attribute values, without adjustments, and a single restricted one leaves the step
    // out.
    if (restrictions_->GetCount() > 0) {
      for (const TurnRecord& turn : stack.GetSingleEdgeTurns(step)) {
        CTurnBaseAttrCalculator calculator(*helper_, nullptr);
        calculator.SetElement(kTurnSourceFlag, TurnEID(turn), turn);
        if (IsRestrictedByAttributes(calculator, *restrictions_)) return true;
      }
    }
    ThrowIfFailed(result.Append(entry));
    return false;
  }

  HRESULT Query(INetworkElement* junction_element, INetworkElement* arriving_element,
                INetworkElement* exterior_element, INetworkForwardStarAdjacencies* adjacencies) {
    const GUID& iid = INetworkForwardStarEx::kIid;
    if (!junction_element || !adjacencies) return ChainedAs(iid, E_INVALIDARG);
    const auto junction = BindingOf<IJVXNetworkJunction>(junction_element);
    if (!junction) return ChainedAs(iid, E_NOINTERFACE);
    VARIANT_BOOL set = VARIANT_FALSE;
    if (FAILED(junction->IsEIDSet(&set)) || !set) return ChainedAs(iid, kErrorElementNotBound);
    void* found = nullptr;
    // The pointer is asked for under a borrowing id and is not released here, so it is good only
    // as long as the caller holds the adjacencies.
    if (const HRESULT asked =
            adjacencies->QueryInterface(IJVXNetworkForwardStarAdjacencies::kBorrowIid, &found);
        FAILED(asked)) {
      return asked;
    }
    IJVXNetworkForwardStarAdjacencies* result =
        static_cast<IJVXNetworkForwardStarAdjacencies*>(found);

    ArrivalRecord arriving;
    TurnParticipation arriving_kind = TurnParticipation::kNone;
    IJVXNetworkEdge* arriving_edge = nullptr;
    if (arriving_element) {
      arriving_edge = BindingOf<IJVXNetworkEdge>(arriving_element);
      if (!arriving_edge) return ChainedAs(iid, E_NOINTERFACE);
      if (FAILED(arriving_edge->IsEIDSet(&set)) || !set) {
        return ChainedAs(iid, kErrorElementNotBound);
      }
      VARIANT_BOOL at_end = VARIANT_FALSE;
      // The arriving edge has to meet the junction at the end that fits the direction of travel.
      // Otherwise the search would go on from a place that the edge does not lead to.
      if (const HRESULT tested =
              arriving_edge->TestJunctionEnd(junction, static_cast<uint16_t>(forward_), &at_end);
          FAILED(tested)) {
        return ChainedAs(iid, tested);
      }
      if (!at_end) {
        return ChainedAs(
            iid, forward_ ? kErrorEdgeNotAtJunctionForward : kErrorEdgeNotAtJunctionBackward);
      }
      int32_t kind = 0;
      if (const HRESULT asked = arriving_edge->GetTurnParticipationType(&kind); FAILED(asked)) {
        return asked;
      }
      arriving_kind = static_cast<TurnParticipation>(kind);
      // An arriving edge that is itself an exterior edge of turns serves as the exterior edge when
      // the caller names none, so turns that begin with it can still be followed.
      if (!exterior_element && arriving_kind == TurnParticipation::kExterior) {
        exterior_element = arriving_element;
      }
      // A failure to read the part is not reported. It leaves valid false, and the query goes on
      // as if there were no arriving edge.
      arriving.valid = SUCCEEDED(arriving_edge->GetEdgePart(&arriving.source_id, &arriving.part));
    }

    MacroJunction record;
    if (const HRESULT read = junction->GetElementRecord(&record); FAILED(read)) return read;

    ArrivalRecord exterior;
    // When both are the same element its part was read above and its record is reused. Any other
    // exterior element goes through its own tests and must really be of the exterior kind.
    if (exterior_element && exterior_element == arriving_element) {
      exterior = arriving;
    } else if (exterior_element) {
      const auto edge = BindingOf<IJVXNetworkEdge>(exterior_element);
      if (!edge) return E_NOINTERFACE;
      if (FAILED(edge->IsEIDSet(&set)) || !set) return ChainedAs(iid, kErrorElementNotBound);
      exterior.valid = SUCCEEDED(edge->GetEdgePart(&exterior.source_id, &exterior.part));
      int32_t kind = 0;
      if (const HRESULT asked = edge->GetTurnParticipationType(&kind); FAILED(asked)) {
        return asked;
      }
      if (static_cast<TurnParticipation>(kind) != TurnParticipation::kExterior) {
        return E_INVALIDARG;
      }
    }

    // The restart comes before the junction is tested, so a junction that may not be passed gives
    // S_OK with adjacencies that belong to this query and to which nothing is appended.
    if (const HRESULT started = result->Restart(record, arriving, exterior, context_);
        FAILED(started)) {
      return started;
    }
    return Guard([&] {
      // This has to come before the junction is tested, since that test and AreJunctionsOpen both
      // rely on the flag it refreshes.
      FollowRestrictionTypes();
      if (!IsJunctionTraversable(junctions_->GetJunctionEID(record))) return S_OK;
      // Without a hierarchy attribute the query carries 0 as its hierarchy. With one it carries
      // the limit cast to signed, so 0xFFFFFFFF goes in as -1.
      const AdjacencyQuery query = {
          .direction = forward() ? StarDirection::kForward : StarDirection::kBackward,
          .hierarchy = hierarchy_ ? static_cast<int32_t>(hierarchy_limit_) : 0};
      Counted<const CAdjacenciesCollection> stacks;
      // With an arriving edge the stacks depend on how the search came to the junction, which
      // turns and the way back need. Without one, every edge at the junction is taken as a fresh
      // start.
      if (arriving.valid) {
        ArrivalPath path = {.edge = {arriving.source_id, arriving.part.edge}};
        if (exterior.valid) path.exterior_edge = LevelEdge{exterior.source_id, exterior.part.edge};
        stacks = junctions_->BuildAdjacenciesAfterEdge(record, query, path);
      } else {
        stacks = junctions_->BuildAdjacencies(record, query);
      }
      // Whether all junctions are open is worked out once for the query and handed down, which
      // saves a test for every adjacency.
      return QueryStarAdjacencies(record, *stacks, AreJunctionsOpen(), *result);
    });
  }

  HRESULT QueryStarAdjacencies(MacroJunction& junction, const CAdjacenciesCollection& stacks,
                               bool junctions_open, IJVXNetworkForwardStarAdjacencies& result) {
    // The total is needed beforehand, as the verdicts of all stacks share one buffer with a place
    // for each step.
    size_t steps = 0;
    for (const CEdgeStack& stack : stacks.stacks()) steps += stack.steps.size();
    const bool excluded = EvaluateStacks(junction, stacks.stacks(), steps, junctions_open, result);
    return result.SetExcluded(ToVariantBool(excluded));
  }

  // Whether a turn or the backtrack policy left an adjacency out.
  bool EvaluateStacks(MacroJunction& junction, std::span<const CEdgeStack> all, size_t steps,
                      bool junctions_open, IJVXNetworkForwardStarAdjacencies& result) {
    const auto count = static_cast<uint32_t>(all.size());
    const std::span<const uint8_t> verdicts = TestRestrictionsOfStacks(all, steps);
    // An empty span means that no batch was made, so each step is reported as untested and tests
    // its edge itself.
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
          // The operator evaluates its right side even when excluded is already true. A logical or
          // would stop calling EvaluateAdjacency after the first exclusion, and the adjacencies
          // that follow would be lost.
          excluded |=
              EvaluateAdjacency(stack, stack.steps[i], junctions_open, verdict(at + i), result);
        }
      } else if (IsBackEdgeAllowed(count, stack, junction)) {
        back = &stack;
        back_at = at;
      } else {
        excluded = true;
      }
      // This moves on past skipped and postponed stacks too, so that the verdicts stay in step.
      // With stacks of 2, 1 and 3 steps the starts are 0, 2 and 3; if the second is the way back,
      // back_at keeps 2 for the loop at the end.
      at += stack.steps.size();
    }
    // The way back comes last.
    if (back) {
      for (size_t i = 0; i < back->steps.size(); ++i) {
        excluded |=
            EvaluateAdjacency(*back, back->steps[i], junctions_open, verdict(back_at + i), result);
      }
    }
    return excluded;
  }

  ComPtr<IJVXNetworkHelper> helper_;
  ComPtr<IUnknown> settings_;
  BacktrackPolicy backtrack_ = BacktrackPolicy::kNever;
  VARIANT_BOOL forward_ = VARIANT_FALSE;
  std::optional<CJVXNonTravEdgeColl> edge_barriers_;
  std::optional<CJVXNonTravElementColl> closed_junctions_;
  std::optional<CJVXNonTravElementColl> closed_turns_;
  ComPtr<INetworkAttribute> hierarchy_;
  // Until a hierarchy attribute is set this value is only stored. SetupForwardStar replaces it
  // with the limit of the solve.
  uint32_t hierarchy_limit_ = 0xFFFFFFFF;
  Counted<CAttributesCollection> restrictions_;
  // The dataset's object of each restriction in use, null for an id that it does not know, and
  // its data type at the last reading.
  std::vector<ComPtr<INetworkAttribute>> restriction_objects_;
  std::vector<std::optional<NetworkAttributeDataType>> restriction_types_;
  bool boolean_restrictions_ = true;
  Counted<CForwardStarAdjustmentsContainer> context_;
  Counted<CJunctionSourceI> junctions_;
  Counted<CTurnSourceI> turns_;

  // The restrictions of the last query's edges, and what finding them takes; kept for the next.
  static constexpr uint8_t kUntestedVerdict = 2;
  // These buffers belong to the object and not to a call, so two queries on one forward star must
  // not overlap. They only grow or are refilled, which spares an allocation for each junction
  // visited.
  std::vector<uint8_t> verdicts_;
  std::vector<DirectedEdge> unknown_edges_;
  std::vector<size_t> unknown_at_;
  std::vector<uint8_t> unknown_verdicts_;
  // The verdicts of the restrictions in use that the stored values gave; kept across queries.
  std::optional<RestrictionMemo> verdict_memo_;
  // ForgetVerdictsOfOldValues compares this with the helper's present version before the memo is
  // read, and takes the new one over whenever it clears the memo.
  uint32_t verdicts_version_ = 0;  // of the stored values that the kept verdicts came from
};

}  // namespace

// Construction and setup are separate steps, and the object is handed out only after both. If the
// setup throws, the exception goes on to the caller and the half-built object is released with the
// local pointer.
ComPtr<IUnknown> MakeForwardStar(IJVXNetworkHelper& helper, IUnknown* settings,
                                 uint32_t hierarchy_limit) {
  auto star = MakeCom<JVXNetworkForwardStar>();
  star->SetupForwardStar(helper, settings, hierarchy_limit);
  return star.As<IUnknown>();
}

}  // namespace jvx
