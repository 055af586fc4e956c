// The adjustments of attribute values that a walk makes: replaced, added and scaled values of
// single junctions and turns and of stretches of edges, which the elements that the star hands out
// carry; and what they make of one edge: its segments, and the stretch that an amount of cost
// covers.

#include <cmath>
#include <cstdint>
#include <utility>

#include "netdataset/element_base.h"
#include "netdataset/forward_star/star.h"
#include "platform/com/calls.h"

namespace jvx {
namespace {

// The host numbers elements with positive 32-bit ids.
constexpr uint32_t kMaxEdgeEID = 0x7FFFFFFF;

// Replace leaves the switch and is returned at the end, which would also catch a value outside the
// enumeration. ValidateAdjustment refuses such values before the callers get here.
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

void AddElementAdjustment(ElementAdjustmentsContainer& container, EngineIds element,
                          uint32_t attribute, AdjustmentKind kind, double amount) {
  // A source that the container does not hold ends the call with an exception, so this helper has
  // to run inside the AtBoundary of the public methods.
  auto* source = container.FindSource(element.source_id);
  if (!source) ThrowComError(kErrorBadSourceId);
  source->AddAdjustmentEntry(attribute, element.id).Apply(CodeOf(kind), amount);
}

}  // namespace

// Checks what the three kinds of adjustment have in common and returns the attribute's id with the
// value as a double. Problems are thrown as ComError, so callers need no result check but must run
// inside AtBoundary.
std::pair<uint32_t, double> JVXNetworkForwardStar::ValidateAdjustment(INetworkAttribute* attribute,
                                                                      AdjustmentKind kind,
                                                                      const VARIANT& value) const {
  if (!attribute) ThrowComError(E_INVALIDARG);
  // Has to come before the conversion below: VariantChangeType turns an empty variant into 0,
  // which would then pass as a real amount.
  if (value.vt == VT_EMPTY || value.vt == VT_NULL) ThrowComError(E_INVALIDARG);
  if (!IsAdjustmentKind(kind)) ThrowComError(E_INVALIDARG);
  ComPtr<INetworkDataset> dataset;
  if (FAILED(helper_->QueryInterface(INetworkDataset::kIid, dataset.PutVoid()))) {
    ThrowComError(E_NOINTERFACE);
  }
  const int32_t id = Ask(attribute, &INetworkAttribute::GetID);
  ComPtr<INetworkAttribute> known;
  // The adjustments are stored under the attribute's id, so an id that the dataset cannot resolve
  // is refused here.
  if (FAILED(dataset->GetAttributeByID(id, known.Put())) || !known) {
    ThrowComError(kErrorAttributeIdNotMapped);
  }
  const auto usage = Ask(attribute, &INetworkAttribute::GetUsageType);
  // Adding and scaling are for costs; attributes of other usage types can just be replaced.
  if (usage != NetworkAttributeUsageType::kCost && kind != AdjustmentKind::kReplace) {
    ThrowComError(kErrorUsageTypeNotAllowed);
  }
  // Both sides must agree, which covers two mistakes in one test: a restriction given the integer
  // 1 fails, and so does a cost given a VT_BOOL.
  if ((usage == NetworkAttributeUsageType::kRestriction) != (value.vt == VT_BOOL)) {
    ThrowComError(kErrorAdjustmentValueType);
  }
  Variant number;
  // Accepts whatever COM can convert to a double, so a cost may come as an integer or a numeric
  // string. A restriction's VARIANT_TRUE arrives as -1.0. NaN is refused because it would spread
  // through each sum and product it enters.
  if (FAILED(VariantChangeType(&number, &value, VT_R8)) || std::isnan(number.dblVal)) {
    ThrowComError(kErrorAdjustmentValueType);
  }
  return {static_cast<uint32_t>(id), number.dblVal};
}

HRESULT JVXNetworkForwardStar::AddJunctionAdjustment(INetworkElement* junction,
                                                     INetworkAttribute* attribute,
                                                     AdjustmentKind kind, VARIANT value) {
  return AtBoundary(kEx, [&] {
    // The element is looked at before the attribute and value, so when several arguments are bad
    // the caller hears about the element first.
    auto& binding = CheckElementEIDSet<IJVXNetworkJunction>(junction);
    const auto [id, amount] = ValidateAdjustment(attribute, kind, value);
    AddElementAdjustment(*context_->junction_adjustments(), EngineIdsOf(binding), id, kind, amount);
    return S_OK;
  });
}

HRESULT JVXNetworkForwardStar::AddTurnAdjustment(INetworkElement* turn,
                                                 INetworkAttribute* attribute, AdjustmentKind kind,
                                                 VARIANT value) {
  return AtBoundary(kEx, [&] {
    auto& binding = CheckElementEIDSet<IJVXNetworkTurn>(turn);
    const auto [id, amount] = ValidateAdjustment(attribute, kind, value);
    const EngineIds element = EngineIdsOf(binding);
    // A turn without an id of its own gives the container nothing to store the adjustment under.
    if (element.id == TurnRecord::kNone) return kErrorBadElementId;
    // The turn container may be absent, unlike the junction and edge containers, which are used
    // without a test. RemoveAllAdjustments makes the same check.
    if (!context_->turn_adjustments()) return kErrorPropertyNotSettable;
    AddElementAdjustment(*context_->turn_adjustments(), element, id, kind, amount);
    return S_OK;
  });
}

HRESULT JVXNetworkForwardStar::AddEdgeAdjustment(INetworkElement* edge, double from, double to,
                                                 INetworkAttribute* attribute, AdjustmentKind kind,
                                                 VARIANT value) {
  return AtBoundary(kEx, [&] {
    auto& binding = CheckElementEIDSet<IJVXNetworkEdge>(edge);
    const auto [id, amount] = ValidateAdjustment(attribute, kind, value);
    if (!IsFractionRange(from, to)) return kErrorBadPositions;
    // Each kind has its own shape of range. Replace needs the whole edge, exactly 0 to 1; add
    // needs a single point, such as 0.3 to 0.3; scale may cover any valid stretch, such as 0.2 to
    // 0.6. An add over 0.3 to 0.4 or a replace over 0 to 0.5 is refused.
    if ((kind == AdjustmentKind::kReplace && (from != 0 || to != 1)) ||
        (kind == AdjustmentKind::kAdd && from != to)) {
      return kErrorAdjustmentRangeNotAllowed;
    }
    // Scaling a stretch of no length changes nothing, so it succeeds without creating an entry.
    // The arguments have been validated by now, but the edge's source has not been looked up.
    if (kind == AdjustmentKind::kScale && from == to) return S_OK;
    const auto [source_id, directed] = EngineIdsOf(binding);
    auto* source = context_->edge_adjustments()->FindSource(source_id);
    if (!source) return kErrorBadSourceId;
    source->AddAdjustmentEntry(id, directed).AddRangeAdjustment(CodeOf(kind), {from, to}, amount);
    return S_OK;
  });
}

// Clears the adjusted values and leaves closed elements and edge barriers alone; RemoveAllBarriers
// deals with those.
HRESULT JVXNetworkForwardStar::RemoveAllAdjustments() {
  context_->junction_adjustments()->Clear();
  context_->edge_adjustments()->Clear();
  if (context_->turn_adjustments()) context_->turn_adjustments()->Clear();
  return S_OK;
}

HRESULT JVXNetworkForwardStar::QueryAdjustmentSegments(uint32_t eid, EdgeDirection direction,
                                                       int32_t attribute, IDoubleArray* bounds) {
  if (eid > kMaxEdgeEID || !IsEdgeDirection(direction)) return E_INVALIDARG;
  if (!bounds) return E_POINTER;
  // Emptied before the lookup, so that S_FALSE or a failure to decode the edge does not leave the
  // bounds of an earlier call in the array.
  if (const HRESULT result = bounds->RemoveAll(); FAILED(result)) return result;
  return Guard([&] {
    uint32_t source_id = 0;
    EdgePartRecord part;
    ThrowIfFailed(helper_->DecodeEdgeEID(eid, direction, &source_id, &part));
    const auto* source = context_->edge_adjustments()->FindSource(source_id);
    if (!source) return kErrorBadSourceId;
    // A negative id is treated as having no entry. Cast to unsigned, -1 would become 4,294,967,295
    // and be looked up as if it were an attribute.
    const CEdgeAdjustments* entry =
        attribute < 0 ? nullptr
                      : source->FindAdjustmentEntry(static_cast<uint32_t>(attribute), part.edge);
    // Fewer than two segments means that nothing divides the edge, which S_FALSE with an empty
    // array tells the caller.
    if (!entry || entry->segments().size() < 2) return S_FALSE;
    for (const AdjustmentSegment& segment : entry->segments()) {
      // The array is flat, two values to a segment: segments 0 to 0.25 and 0.25 to 1 give 0, 0.25,
      // 0.25, 1, so a shared bound appears twice.
      ThrowIfFailed(bounds->Add(segment.range.from));
      ThrowIfFailed(bounds->Add(segment.range.to));
    }
    return S_OK;
  });
}

HRESULT JVXNetworkForwardStar::QueryPositionWindow(INetworkElement* edge,
                                                   INetworkAttribute* attribute, double position,
                                                   VARIANT amount, double* from, double* to) {
  if (!edge || !attribute) return ChainedAs(kEx, E_INVALIDARG);
  // An element that is no edge, or an edge that is not bound, fails as the forward star's.
  IJVXNetworkEdge* binding = nullptr;
  if (const HRESULT bound = FindBoundElement(edge, binding); FAILED(bound)) {
    return ChainedAs(kStar, bound);
  }
  return AtBoundary(kEx, [&] {
    if (!IsFraction(position)) return E_INVALIDARG;
    // As in ValidateAdjustment, an empty amount would otherwise convert to 0 and be taken for a
    // real one.
    if (amount.vt == VT_EMPTY || amount.vt == VT_NULL) return E_INVALIDARG;
    if (!from || !to) return E_POINTER;
    if (Ask(attribute, &INetworkAttribute::GetUsageType) != NetworkAttributeUsageType::kCost) {
      return kErrorUsageTypeNotAllowed;
    }
    Variant value;
    if (FAILED(VariantChangeType(&value, &amount, VT_R8))) return E_INVALIDARG;
    // The edge's binding works out the window; this method just checks the arguments and brings
    // the amount to a double.
    return binding->GetPositionWindow(Ask(attribute, &INetworkAttribute::GetID), position,
                                      value.dblVal, from, to);
  });
}

}  // namespace jvx
