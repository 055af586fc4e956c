// The host's view of one directed edge, or of a part of one.

#include <algorithm>
#include <cmath>
#include <vector>

#include "com/dispatch.h"
#include "netdataset/attribute_calculators.h"
#include "netdataset/attribute_names.h"
#include "netdataset/element_base.h"
#include "netdataset/network_elements.h"
#include "network/edge_parts.h"
#include "network/services/edge_source.h"
#include "platform/com/calls.h"
#include "platform/com/com_error.h"
#include "platform/com/dispatch_operation.h"

namespace jvx {

// Fills `query` on success alone: a time that fails IsQueryTime, or a usage that matches neither
// case, leaves it untouched. The usage comes as a plain integer, so a number that is no enumerator
// falls past the switch to the final E_INVALIDARG.
HRESULT TimeQueryOf(double time, int32_t usage, TimeQuery* query) {
  if (!IsQueryTime(time)) return E_INVALIDARG;
  switch (static_cast<NetworkTimeUsage>(usage)) {
    case NetworkTimeUsage::kDeparture:
      *query = {TimeMode::kDeparture, time};
      return S_OK;
    case NetworkTimeUsage::kArrival:
      *query = {TimeMode::kArrival, time};
      return S_OK;
  }
  return E_INVALIDARG;
}

namespace {

constexpr DispatchMember kEdgeMembers[] = {
    DispatchOperation<INetworkEdge2, &INetworkEdge2::GetEID>(u"EID"),
    DispatchOperation<INetworkEdge2, &INetworkEdge2::GetElementType>(u"ElementType"),
    DispatchOperation<INetworkEdge2, &INetworkEdge2::GetSourceID>(u"SourceID"),
    DispatchOperation<INetworkEdge2, &INetworkEdge2::GetOID>(u"OID"),
    DispatchOperation<INetworkEdge2, &INetworkEdge2::GetAttributeValue>(u"AttributeValue"),
    DispatchOperation<INetworkEdge2, &INetworkEdge2::GetAttributeValueByName>(
        u"AttributeValueByName"),
    DispatchOperation<INetworkEdge2, &INetworkEdge2::GetDirection>(u"Direction"),
    DispatchOperation<INetworkEdge2, &INetworkEdge2::GetFromAzimuth>(u"FromAzimuth"),
    DispatchOperation<INetworkEdge2, &INetworkEdge2::GetToAzimuth>(u"ToAzimuth"),
    DispatchOperation<INetworkEdge2, &INetworkEdge2::GetTurnParticipationType>(
        u"TurnParticipationType"),
    DispatchOperation<INetworkEdge2, &INetworkEdge2::GetTurnCount>(u"TurnCount"),
};

// The same stretch of street, travelled the other way.
EdgePartRecord Opposite(const EdgePartRecord& part) {
  // The two directions of a street have ids that differ in the lowest bit: edge 6 pairs with 7,
  // and 7 with 6. The participation is left out on purpose of the copy, since it belongs to one
  // direction; it stays unset and is looked up again for the new edge.
  return {.edge = part.edge ^ 1, .against = !part.against, .positions = part.positions.Mirrored()};
}

// Holds what SetElement needs to bind a lower edge, apart from the context, which is taken from
// the edge being asked.
struct LowerEdgePart {
  uint32_t source_id = 0;
  uint32_t eid = 0;
  EdgeDirection direction = EdgeDirection::kAlong;
  EdgePartRecord part;
};

// One object serves many edges in turn: SetElement points it at an edge, and the reading methods
// answer for that binding. Turns, lower parts, time zone and participation are worked out on first
// use and then kept, so a new cached value that depends on the edge must be dropped when the
// element is rebound.
class JVXNetworkEdge final : public JVXNetworkElement<INetworkEdge2, IJVXNetworkEdge> {
 public:
  static constexpr ClassIdentity kIdentity = {.name = u"JVXNetworkEdge",
                                              .error_source = u"\"wexoJVXNetwork.JVXNetworkEdge\""};

  explicit JVXNetworkEdge(IJVXNetworkHelper& helper)
      : JVXNetworkElement(kIdentity, record(), helper) {}

  // INetworkElement
  HRESULT GetEID(uint32_t* out) override { return AnswerId(eid_, out, INetworkElement::kIid); }
  HRESULT GetElementType(NetworkElementType* out) override {
    return HandOut(out, NetworkElementType::kEdge);
  }
  HRESULT GetSourceID(uint32_t* out) override {
    return AnswerId(source_id_, out, INetworkElement::kIid);
  }
  HRESULT GetOID(uint32_t* out) override {
    if (!out) return E_POINTER;
    if (!bound()) return NotBound(INetworkElement::kIid);
    return Guard([&] { return HandOut(out, edges_->GetEdgeRecord(part_.edge).record_id); });
  }
  HRESULT GetAttributeValue(int32_t attribute, VARIANT* out) override {
    return Chain(ValueOfPart(0, 1, attribute, {}, out), INetworkEdge::kIid);
  }
  // The name is looked up inside Guard because the lookup may throw; the id then takes the same
  // path as a read by number.
  HRESULT GetAttributeValueByName(LPCOLESTR name, VARIANT* out) override {
    if (!out) return E_POINTER;
    if (!bound()) return NotBound(INetworkEdge::kIid);
    return Chain(Guard([&] { return GetAttributeValue(FindAttributeId(name), out); }),
                 INetworkEdge::kIid);
  }

  // INetworkEdge
  HRESULT GetDirection(EdgeDirection* out) override { return HandOut(out, direction_); }
  // Reports positions in the street's own direction, while part_ stores them as percentages in the
  // direction of travel. A part stored as 50 to 80 gives 0.5 and 0.8 when travelled along, but 0.5
  // and 0.2 when travelled against, so `from` may exceed `to`. Either pointer may be null, but not
  // both.
  HRESULT QueryPositions(double* from, double* to) override {
    if (!from && !to) return E_POINTER;
    if (!bound()) return NotBound(INetworkEdge::kIid);
    double a = PercentToFraction(part_.positions.from);
    double b = PercentToFraction(part_.positions.to);
    if (direction_ != EdgeDirection::kAlong) {
      a = 1 - a;
      b = 1 - b;
    }
    if (from) *from = a;
    if (to) *to = b;
    return S_OK;
  }
  HRESULT GetFromAzimuth(double* out) override { return Azimuth(out, true); }
  HRESULT GetToAzimuth(double* out) override { return Azimuth(out, false); }
  HRESULT GetTurnParticipationType(int32_t* out) override {
    if (!out) return E_POINTER;
    // An element without an edge source answers 0 with success, not an error. The test also
    // protects Participation, which uses edges_ without checking it.
    if (!edges_) return HandOut(out, 0);
    return Chain(Guard([&] { return HandOut(out, static_cast<int32_t>(Participation())); }),
                 INetworkEdge::kIid);
  }
  HRESULT MapPosition(double position, double* out) override {
    if (!out) return E_POINTER;
    *out = 0;
    // The output has already been set to zero, so an unbound element returns a defined value along
    // with its error.
    if (!bound()) return NotBound(INetworkEdge::kIid);
    return Chain(Guard([&] {
                   const double mapped =
                       edges_->MapPositionToLevel(part_.edge, part_.against, position * kEdgeEnd);
                   return HandOut(out, PercentToFraction(mapped));
                 }),
                 INetworkEdge::kIid);
  }
  HRESULT GetTurnCount(int32_t* out) override {
    if (!out) return E_POINTER;
    // An unbound element counts no turns and succeeds, unlike QueryTurn, which reports the missing
    // binding.
    if (!bound()) return HandOut(out, 0);
    const HRESULT result = ComputeTurns();
    return FAILED(result) ? Chain(result, INetworkEdge::kIid)
                          : HandOut(out, static_cast<int32_t>(turns_.list().size()));
  }
  HRESULT QueryTurn(int32_t index, INetworkElement* turn) override {
    if (!turn) return E_POINTER;
    if (!bound()) return NotBound(INetworkEdge::kIid);
    if (const HRESULT result = ComputeTurns(); FAILED(result)) {
      return Chain(result, INetworkEdge::kIid);
    }
    // Indexes start at zero, so with three turns 0 to 2 are accepted. The list must be computed
    // before this test, as its size is not known earlier.
    if (index < 0 || index >= static_cast<int32_t>(turns_.list().size())) {
      return Chain(E_INVALIDARG, INetworkEdge::kIid);
    }
    // The local copy holds its own reference, so the context handed on is the one this edge had
    // before the bind, whatever the bind does to context_.
    const auto context = context_;
    // The bind is an argument of Pass and so runs first; Pass then sees its result and hands on
    // the context only if it succeeded.
    return Chain(Pass(context, helper_->BindTurnElementRecord(turns_.list()[index], turn), turn),
                 INetworkEdge::kIid);
  }
  HRESULT QueryOppositeEdge(INetworkElement* edge) override {
    if (!edge) return E_POINTER;
    if (!bound()) return NotBound(INetworkEdge::kIid);
    return Chain(helper_->BindEdgeElement(source_id_, Opposite(part_), context_, edge),
                 INetworkEdge::kIid);
  }
  // Either junction may be null, but not both. When both are wanted, one lookup yields the two
  // ends, and `from` is bound before `to`, so a failure on `to` leaves `from` already bound.
  HRESULT QueryJunctions(INetworkElement* from, INetworkElement* to) override {
    if (!from && !to) return E_POINTER;
    if (!bound()) return NotBound(INetworkEdge::kIid);
    return Chain(Guard([&] {
                   if (from && to) {
                     const MacroEdgeEnds ends = edges_->GetEdgeEnds(part_.edge);
                     ThrowIfFailed(helper_->BindJunctionElement(ends.from, context_, from));
                     ThrowIfFailed(helper_->BindJunctionElement(ends.to, context_, to));
                     return S_OK;
                   }
                   // Only the end asked for is made.
                   const MacroJunction end =
                       edges_->GetEdgeEnd(part_.edge, from ? EdgeEnd::kFrom : EdgeEnd::kTo);
                   ThrowIfFailed(helper_->BindJunctionElement(end, context_, from ? from : to));
                   return S_OK;
                 }),
                 INetworkEdge::kIid);
  }

  // INetworkEdge2
  HRESULT GetAttributeValueOfPart(double from, double to, int32_t attribute,
                                  VARIANT* out) override {
    return Chain(ValueOfPart(from, to, attribute, {}, out), INetworkEdge2::kIid);
  }
  HRESULT GetAttributeValueAtTime(int32_t attribute, double time, NetworkTimeUsage usage,
                                  VARIANT* out) override {
    return GetAttributeValueOfPartAtTime(0, 1, attribute, time, usage, out);
  }
  HRESULT GetAttributeValueOfPartAtTime(double from, double to, int32_t attribute, double time,
                                        NetworkTimeUsage usage, VARIANT* out) override {
    // The time and usage are checked before the positions, so when both are bad the caller gets
    // the error for the time.
    TimeQuery when;
    if (const HRESULT result = TimeQueryOf(time, static_cast<int32_t>(usage), &when);
        FAILED(result)) {
      return Chain(result, INetworkEdge2::kIid);
    }
    return Chain(ValueOfPart(from, to, attribute, when, out), INetworkEdge2::kIid);
  }
  HRESULT IsUpperLevelEdge(VARIANT_BOOL* out) override {
    if (!out) return E_POINTER;
    if (!bound()) return NotBound(INetworkEdge2::kIid);
    return HandOut(out, ToVariantBool(edges_->IsUpperLevel()));
  }
  HRESULT HasUpperEdge(VARIANT_BOOL* out) override {
    if (!out) return E_POINTER;
    if (!bound()) return NotBound(INetworkEdge2::kIid);
    return Chain(Guard([&] {
                   return HandOut(out,
                                  ToVariantBool(edges_->GetUpperLevelEdge(part_.edge).has_value()));
                 }),
                 INetworkEdge2::kIid);
  }
  // `edge` receives the whole edge of the upper level, and `from` and `to` tell where this edge
  // lies on it. If it covers 25 to 50 percent of the upper edge, they become 0.25 and 0.5. The
  // lookup goes by part_.edge alone, so the bound positions do not narrow the answer.
  HRESULT QueryUpperEdge(INetworkElement* edge, double* from, double* to) override {
    if (!edge) return Chain(E_INVALIDARG, INetworkEdge2::kIid);
    if (!from || !to) return E_POINTER;
    if (!bound()) return NotBound(INetworkEdge2::kIid);
    return Chain(Guard([&] {
                   const std::optional<LevelEdgePart> upper = edges_->GetUpperLevelEdge(part_.edge);
                   if (!upper) return kErrorPropertyNotSettable;
                   Counted<CEdgeSourceI> upper_edges;
                   // The level number doubles as the source id, here and in the Rebind call below.
                   ThrowIfFailed(helper_->GetEdgeSource(upper->level, &upper_edges));
                   const EdgeIdentity id =
                       upper_edges->EIDFromDirectedEdge(upper->part.edge, upper->part.against);
                   *from = PercentToFraction(upper->part.positions.from);
                   *to = PercentToFraction(upper->part.positions.to);
                   // The positions are left at their defaults, because the covered stretch has
                   // gone out through `from` and `to`. Both are written before the rebind and so
                   // are set even if that fails.
                   const EdgePartRecord whole = {.edge = upper->part.edge,
                                                 .against = upper->part.against};
                   // `upper`, `id` and `whole` are locals, so `edge` may be this very element.
                   return Rebind(edge, upper->level, id, whole);
                 }),
                 INetworkEdge2::kIid);
  }
  // An edge that is not on an upper level has no lower parts and answers 0.
  HRESULT GetLowerPartCount(int32_t* out) override {
    if (!out) return E_POINTER;
    if (!bound()) return NotBound(INetworkEdge2::kIid);
    return Chain(Guard([&] {
                   ComputeLowerParts();
                   return HandOut(out, static_cast<int32_t>(lower_parts_->size()));
                 }),
                 INetworkEdge2::kIid);
  }
  HRESULT QueryLowerPart(int32_t index, INetworkElement* edge) override {
    if (!edge) return Chain(E_INVALIDARG, INetworkEdge2::kIid);
    if (!bound()) return NotBound(INetworkEdge2::kIid);
    return Chain(Guard([&] {
                   ComputeLowerParts();
                   if (index < 0 || index >= static_cast<int32_t>(lower_parts_->size())) {
                     return E_INVALIDARG;
                   }
                   // Copies, for the edge to fill may be this one.
                   const LowerEdgePart lower = (*lower_parts_)[index];
                   const auto binding = BindingOf<IJVXNetworkEdge>(edge);
                   if (!binding) return E_NOINTERFACE;
                   // The lower edge gets this edge's context, so its values are read under the
                   // same adjustments and restrictions.
                   return binding->SetElement(lower.source_id, lower.eid, lower.direction,
                                              lower.part, context_);
                 }),
                 INetworkEdge2::kIid);
  }

  // IJVXNetworkEdge
  HRESULT GetEngineIds(uint32_t* source_id, DirectedEdge* edge) override {
    if (!source_id || !edge) return E_POINTER;
    *source_id = source_id_;
    *edge = part_.edge;
    return S_OK;
  }
  HRESULT GetTimeZoneID(uint32_t* out) override {
    if (!out) return E_POINTER;
    // No binding is required: without an edge source, or with one that has no time zones, the
    // answer is kUnboundSourceId.
    return Guard([&] { return HandOut(out, Zone()); });
  }
  HRESULT SetElement(uint32_t source_id, uint32_t eid, EdgeDirection direction,
                     const EdgePartRecord& part,
                     const Counted<CForwardStarAdjustmentsContainer>& context) override {
    // The edge source is fetched again only when the source changes, which keeps rebinding within
    // one source cheap. The null test covers the first binding, when source_id_ may happen to
    // equal the id asked for.
    if (source_id != source_id_ || !edges_) {
      Counted<CEdgeSourceI> edges;
      // This lookup comes before any member is changed, so when it fails the element keeps its
      // earlier binding.
      if (const HRESULT result = helper_->GetEdgeSource(source_id, &edges); FAILED(result)) {
        return result;
      }
      edges_ = std::move(edges);
    }
    // `part` may be this element's own: copy it before anything is reset.
    const EdgePartRecord bound_part = part;
    ResetBase(context);
    source_id_ = source_id;
    eid_ = eid;
    direction_ = direction;
    // The part brings its own participation, set or unset, and so replaces the one cached for the
    // previous edge.
    part_ = bound_part;
    // Turns and lower parts describe the previous edge and must go. marked_ stays, as it depends
    // on the attribute and not on the edge.
    turns_.Forget();
    lower_parts_.reset();
    return S_OK;
  }
  // The copy includes the participation if it has been looked up already, so an element bound from
  // this part need not ask the source again.
  HRESULT GetEdgePart(uint32_t* source_id, EdgePartRecord* part) override {
    if (!source_id || !part) return E_POINTER;
    *source_id = source_id_;
    *part = part_;
    return S_OK;
  }
  HRESULT TestJunctionEnd(IUnknown* junction, uint16_t end, VARIANT_BOOL* out) override {
    if (!junction || !out) return E_POINTER;
    return Chain(Guard([&] {
                   IJVXNetworkJunction* other = BindingOf<IJVXNetworkJunction>(junction);
                   if (!other) ThrowComError(E_NOINTERFACE);
                   MacroJunction record;
                   ThrowIfFailed(other->GetElementRecord(&record));
                   // Any nonzero `end` means the to end.
                   const EdgeEnd which = end ? EdgeEnd::kTo : EdgeEnd::kFrom;
                   return HandOut(
                       out, ToVariantBool(edges_->IsEdgeEndJunction(part_.edge, which, record)));
                 }),
                 IJVXNetworkEdge::kIid);
  }
  HRESULT GetEndJunctionRecords(MacroJunction* from, MacroJunction* to) override {
    if (!from || !to) return E_POINTER;
    return Guard([&] {
      const MacroEdgeEnds ends = edges_->GetEdgeEnds(part_.edge);
      *from = ends.from;
      *to = ends.to;
      return S_OK;
    });
  }
  // Finds the stretch around `position` that can be reached in both directions for `amount` of the
  // attribute, as fractions of the edge.
  HRESULT GetPositionWindow(int32_t attribute, double position, double amount, double* from,
                            double* to) override {
    if (!from || !to) return E_POINTER;
    return Guard([&] { return PositionWindow(attribute, position, amount, from, to); });
  }

 private:
  // The static local is built on first use and shared by all edge objects.
  static ClassInfoRecord& record() {
    static ClassInfoRecord info(kEdgeMembers);
    return info;
  }

  // Borrowed from context_ and valid only while that holds it; null when the edge has no context,
  // which callers must test for.
  const CForwardStarAdjustmentsContainer* context() const { return context_.get(); }

  // Hands `element`, once bound, the context of this edge.
  static HRESULT Pass(const Counted<CForwardStarAdjustmentsContainer>& context, HRESULT bound,
                      INetworkElement* element) {
    return FAILED(bound) ? bound : PassForwardStarContext(context, element);
  }

  HRESULT Rebind(INetworkElement* element, uint32_t source_id, const EdgeIdentity& id,
                 const EdgePartRecord& part) const {
    const auto binding = BindingOf<IJVXNetworkEdge>(element);
    if (!binding) return E_NOINTERFACE;
    return binding->SetElement(source_id, id.eid,
                               id.against() ? EdgeDirection::kAgainst : EdgeDirection::kAlong, part,
                               context_);
  }

  uint32_t Zone() {
    if (!zone_) {
      // The answer for no zone is cached too, so an edge without one is not looked up twice.
      zone_ =
          edges_ && edges_->HasTimeZones() ? edges_->GetEdgeTimeZone(part_.edge) : kUnboundSourceId;
    }
    return *zone_;
  }

  HRESULT Azimuth(double* out, bool from_end) {
    if (!out) return E_POINTER;
    if (!bound()) return NotBound(INetworkEdge::kIid);
    return Chain(Guard([&] {
                   const std::optional<float> azimuth = from_end
                                                            ? edges_->GetFromAzimuth(part_.edge)
                                                            : edges_->GetToAzimuth(part_.edge);
                   // A missing azimuth is reported as 0 with success, so callers cannot tell it
                   // from a true azimuth of 0.
                   return HandOut(out, static_cast<double>(azimuth.value_or(0.0F)));
                 }),
                 INetworkEdge::kIid);
  }

  // Caches the answer inside part_, so that it travels with copies of the part. Needs edges_ to be
  // set.
  TurnParticipation Participation() {
    if (!part_.participation) part_.participation = edges_->GetTurnParticipationState(part_.edge);
    return *part_.participation;
  }

  HRESULT ComputeTurns() {
    return turns_.Compute([&](CTurnColl& turns) {
      return Guard([&] {
        // An edge that takes part in no turns leaves the list empty without a query to the source.
        if (Participation() != TurnParticipation::kNone) edges_->GetTurnsOfEdge(part_.edge, turns);
        return S_OK;
      });
    });
  }

  // The parts of level 0, reached level by level.
  void ComputeLowerParts() {
    if (lower_parts_) return;
    // Gathered in a local list, so an exception halfway leaves lower_parts_ unset and the next
    // call starts afresh instead of serving a partial list.
    std::vector<LowerEdgePart> found;
    if (edges_->IsUpperLevel()) AddLowerParts(*edges_, part_.edge, part_.positions, found);
    lower_parts_ = std::move(found);
  }

  // Goes depth first: an edge of level 2 is split into parts of level 1, and each of those into
  // parts of level 0 before the next one is taken, so the result keeps the order in which the
  // sources list the parts. `stretch` limits the split to the positions asked for.
  void AddLowerParts(CEdgeSourceI& upper, DirectedEdge edge, Stretch stretch,
                     std::vector<LowerEdgePart>& found) {
    CEdgesCollection parts;
    if (!upper.GetLowerLevelParts(edge, stretch, parts)) ThrowComError(E_UNEXPECTED);
    Counted<CEdgeSourceI> lower;
    ThrowIfFailed(helper_->GetEdgeSource(upper.GetLevel() - 1, &lower));
    for (const EdgePart& part : parts) {
      if (lower->IsUpperLevel()) {
        // The range is the one on the part's own edge, so a partly covered edge in the middle
        // levels passes its limits down.
        AddLowerParts(*lower, part.edge, part.range, found);
        continue;
      }
      const EdgeIdentity id = lower->GetEIDOfDirectedEdge(part.edge);
      // The level is stored as the source id, matching how SetElement looks up its source.
      found.push_back({lower->GetLevel(),
                       id.eid,
                       id.against() ? EdgeDirection::kAgainst : EdgeDirection::kAlong,
                       {.edge = part.edge, .against = id.against(), .positions = part.range}});
    }
  }

  // Every attribute read ends here. It returns bare error codes, and the public methods add the
  // interface through Chain. A stretch of zero length such as 0.5 to 0.5 is accepted, while 0.6 to
  // 0.4 is refused.
  HRESULT ValueOfPart(double from, double to, int32_t attribute, TimeQuery when, VARIANT* out) {
    if (!(from >= 0 && from <= to && to <= 1)) return kErrorBadPositions;  // NaN too
    if (!out) return E_POINTER;
    if (!bound()) return kErrorElementNotBound;
    return Guard([&] {
      CEdgeBaseAttrCalculator base(*helper_, context());
      base.SetElement(source_id_, part_.edge);
      ValidityInterval validity;
      // Both conditions are needed: a read without a time must still take the timed path when
      // restrictions may apply to the attribute.
      if (when.mode == TimeMode::kNoTime && !MayWait(attribute)) {
        // Without a time there is no wait: the value is the edge's own, as the timed path gives it.
        base.Value(attribute, when, from, to, out, &validity);
        return S_OK;
      }
      // The caller's time is read as local to this edge's zone, so it is converted before the
      // timed calculator sees it. `when` was passed by value, so the caller's query does not
      // change.
      if (when.mode != TimeMode::kNoTime) when.time = ToUtc(Zone(), when.time);
      TimeAwareCalculator timed(*helper_, context() ? context()->restrictions().get() : nullptr);
      timed.SetAttribute(attribute);
      // The lambda captures nothing and gets its calculator through `self`, which is the `&base`
      // given to timed.Value below. `base` must therefore outlive that call.
      const auto stretch = [](void* self, int32_t id, const TimeQuery& at, double a, double b,
                              VARIANT* value, ValidityInterval* validity) {
        static_cast<CEdgeBaseAttrCalculator*>(self)->Value(id, at, a, b, value, validity);
      };
      timed.Value(when, from, to, stretch, &base, base, out, &validity);
      return S_OK;
    });
  }

  // Whether the star's restrictions may keep a traveller waiting on the attribute's value; its
  // units are checked then even for a read without a time.
  bool MayWait(int32_t attribute) {
    // Without restrictions nothing can cause a wait, and the helper is not asked.
    if (!context() || !context()->restrictions()) return false;
    return IsMarked(attribute);
  }

  // The dataset marks its attributes once, when it opens: a search asks for one attribute edge
  // after edge, so the last answer is kept across bindings.
  bool IsMarked(int32_t attribute) {
    // Holds one attribute only: reads that alternate between two attributes ask the helper each
    // time.
    if (marked_ && marked_->attribute == attribute) return marked_->marked;
    VARIANT_BOOL marked = VARIANT_FALSE;
    // Throws before marked_ is written, so a failed lookup is not remembered as an answer.
    ThrowIfFailed(helper_->IsMarkedAttribute(static_cast<uint32_t>(attribute), &marked));
    marked_ = {.attribute = attribute, .marked = marked != VARIANT_FALSE};
    return marked_->marked;
  }

  HRESULT PositionWindow(int32_t attribute, double position, double amount, double* from,
                         double* to) {
    // Nothing to spend means no movement, whatever the edge costs. Leaving here also keeps a zero
    // amount away from the zero length case below, which would open the window to the whole edge.
    if (amount == 0) {
      *from = *to = position;
      return S_OK;
    }
    Variant whole;
    ValidityInterval validity;
    ThrowIfFailed(helper_->GetEdgeDescriptorValue(source_id_, part_.edge, attribute, {}, {0, 1},
                                                  whole.Put(), &validity));
    double length = whole.ToDouble();
    CEdgeBaseAttrCalculator base(*helper_, context());
    base.SetElement(source_id_, part_.edge);
    const CEdgeAdjustments* entry = base.FindEntry(attribute);
    const CEdgeAttributeEvaluator* evaluator = context() ? context()->evaluator().get() : nullptr;
    if (entry && evaluator) {
      // The cost of such an attribute may be adjusted on just some stretches of the edge, so each
      // end is searched for. A descriptor is instead taken as spread evenly, and only its adjusted
      // total is needed.
      if (evaluator->GetUsageType(attribute) != NetworkAttributeUsageType::kDescriptor) {
        *from = EndSearch(base, attribute, position, amount, false);
        *to = EndSearch(base, attribute, position, amount, true);
        return S_OK;
      }
      Variant adjusted;
      base.Value(attribute, {}, 0, 1, adjusted.Put(), &validity);
      length = adjusted.ToDouble();
    }
    // An edge that costs nothing can be crossed whole for any amount; this also avoids dividing by
    // zero.
    if (length == 0) {
      *from = 0;
      *to = 1;
      return S_OK;
    }
    // With a length of 200, an amount of 50 and a position of 0.1, the reach is 0.25 and the
    // window runs from 0 to 0.35, cut off at the start of the edge. A negative quotient becomes a
    // reach of 0.
    const double reach = std::max(amount / length, 0.0);
    *from = std::max(position - reach, 0.0);
    *to = std::min(position + reach, 1.0);
    return S_OK;
  }

  // Bisects towards one end for the position at which the cost from `position` reaches `amount`.
  static double EndSearch(CEdgeBaseAttrCalculator& base, int32_t attribute, double position,
                          double amount, bool to_end) {
    double lo = to_end ? position : 0;
    double hi = to_end ? 1 : position;
    // `sum` is the cost between `position` and the latest `mid`. It is kept up to date by reading
    // just the stretch between two successive midpoints and adding or subtracting it.
    double sum = 0;
    double sign = 1;
    double previous = position;
    double mid = position;
    // Not entered when `position` already lies at the end searched for; `mid` then returns it
    // unchanged. If the edge costs less than `amount`, the search closes in on the end of the
    // edge.
    while (hi > lo) {
      mid = (hi - lo) / 2 + lo;
      Variant value;
      ValidityInterval validity;
      // The new midpoint may lie on either side of the previous one, and the calculator is given
      // its bounds in ascending order.
      base.Value(attribute, {}, std::min(previous, mid), std::max(previous, mid), value.Put(),
                 &validity);
      Variant number;
      if (FAILED(VariantChangeType(&number, &value, VT_R8))) ThrowComError(E_INVALIDARG);
      // At an even cost of 100 for the edge, with position 0.2, amount 30 and the search going to
      // the end, mid 0.6 gives a sum of 40, too much. Mid 0.4 subtracts 20 and leaves 20, too
      // little. Mid 0.5 adds 10, which makes 30, and the search stops there.
      sum += sign * number.dblVal;
      if (sum == amount) break;
      const bool further = amount > sum;
      // Going further means raising `lo` when searching towards the end, but lowering `hi` when
      // searching towards the start.
      double& bound = to_end == further ? lo : hi;
      // Once no double lies between the bounds, `mid` equals one of them; without this exit the
      // loop could repeat forever.
      if (bound == mid) break;
      bound = mid;
      sign = further ? 1 : -1;
      previous = mid;
    }
    return mid;
  }

  // Null until the first successful SetElement, and from then on the source that belongs to
  // source_id_.
  Counted<CEdgeSourceI> edges_;
  EdgeDirection direction_ = EdgeDirection::kNone;
  // Positions are percentages in the direction of travel; the participation is filled in on
  // demand.
  EdgePartRecord part_;
  ElementList<CTurnColl> turns_;
  // Unset means not yet computed, while an empty list means that the edge has no lower parts.
  std::optional<std::vector<LowerEdgePart>> lower_parts_;
  struct MarkedAttribute {
    int32_t attribute;
    bool marked;
  };
  std::optional<MarkedAttribute> marked_;
};

}  // namespace

// The new element is bound to no edge; SetElement must run before its attributes, turns or
// junctions can be read.
ComPtr<IUnknown> MakeNetworkEdge(IJVXNetworkHelper& helper) {
  return MakeCom<JVXNetworkEdge>(helper).As<IUnknown>();
}

}  // namespace jvx
