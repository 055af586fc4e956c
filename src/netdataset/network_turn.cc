// The host's view of one turn: a stored one, or a movement known only by its edges.

#include "com/dispatch.h"
#include "netdataset/attribute_calculators.h"
#include "netdataset/element_base.h"
#include "netdataset/network_elements.h"
#include "network/services/edge_source.h"
#include "platform/com/calls.h"
#include "platform/com/com_error.h"
#include "platform/com/dispatch_operation.h"

namespace jvx {
namespace {

// Members the host can reach by name. QueryJunction, QueryEdge and GetAttributeValueAtTime are not
// listed, so they are reached through the interfaces alone.
constexpr DispatchMember kTurnMembers[] = {
    DispatchOperation<INetworkTurn2, &INetworkTurn2::GetEID>(u"EID"),
    DispatchOperation<INetworkTurn2, &INetworkTurn2::GetElementType>(u"ElementType"),
    DispatchOperation<INetworkTurn2, &INetworkTurn2::GetSourceID>(u"SourceID"),
    DispatchOperation<INetworkTurn2, &INetworkTurn2::GetOID>(u"OID"),
    DispatchOperation<INetworkTurn2, &INetworkTurn2::GetAttributeValue>(u"AttributeValue"),
    DispatchOperation<INetworkTurn2, &INetworkTurn2::GetAttributeValueByName>(
        u"AttributeValueByName"),
    DispatchOperation<INetworkTurn2, &INetworkTurn2::GetIsStoredTurn>(u"IsStoredTurn"),
    DispatchOperation<INetworkTurn2, &INetworkTurn2::GetAngle>(u"Angle"),
    DispatchOperation<INetworkTurn2, &INetworkTurn2::GetEdgeCount>(u"EdgeCount"),
};

// SetElement fills turn_ and eid_ and leaves the edges to be read on demand, while
// SetElementFromEdges supplies the edges and leaves turn_ empty. Methods that need a stored row
// therefore test turn_.HasRow(). The edges and the OID are dropped by Reset when another element
// is bound.
class JVXNetworkTurn final : public JVXNetworkElement<INetworkTurn2, IJVXNetworkTurn> {
 public:
  // Has no class id: the class is local to this namespace, and MakeNetworkTurn creates its
  // objects.
  static constexpr ClassIdentity kIdentity = {.name = u"JVXNetworkTurn",
                                              .error_source = u"\"wexoJVXNetwork.JVXNetworkTurn\""};

  // Binds no element yet. The source id is put aside in turn_source_id_ and becomes source_id_
  // when an element is set.
  JVXNetworkTurn(IJVXNetworkHelper& helper, Counted<CTurnSourceI> turns, uint32_t source_id)
      : JVXNetworkElement(kIdentity, record(), helper),
        turns_(std::move(turns)),
        turn_source_id_(source_id) {}

  // INetworkElement
  HRESULT GetEID(uint32_t* out) override { return AnswerId(eid_, out, INetworkElement::kIid); }
  HRESULT GetElementType(NetworkElementType* out) override {
    if (!out) return Chain(E_INVALIDARG, INetworkElement::kIid);
    return HandOut(out, NetworkElementType::kTurn);
  }
  HRESULT GetSourceID(uint32_t* out) override {
    return AnswerId(source_id_, out, INetworkElement::kIid);
  }
  HRESULT GetOID(uint32_t* out) override {
    if (!out) return Chain(E_INVALIDARG, INetworkElement::kIid);
    if (!bound()) return NotBound(INetworkElement::kIid);
    if (!oid_) {
      // Stored before the lookup, whose result from Guard is dropped. If GetTurnOID throws, the
      // host gets kNone as a normal answer, and the lookup isn't repeated until Reset.
      oid_ = TurnRecord::kNone;
      Guard([&] {
        oid_ = turns_->GetTurnOID(turn_);
        return S_OK;
      });
    }
    return HandOut(out, *oid_);
  }
  HRESULT GetAttributeValue(int32_t attribute, VARIANT* out) override {
    return Chain(Value(attribute, {}, out), INetworkElement::kIid);
  }
  HRESULT GetAttributeValueByName(LPCOLESTR name, VARIANT* out) override {
    if (!out) return Chain(E_INVALIDARG, INetworkElement::kIid);
    if (!bound()) return NotBound(INetworkElement::kIid);
    // The outer Guard covers FindAttributeId, which runs before Value enters its own.
    return Chain(Guard([&] { return Value(FindAttributeId(name), {}, out); }),
                 INetworkElement::kIid);
  }

  // INetworkTurn
  HRESULT GetIsStoredTurn(int32_t* out) override {
    if (!out) return Chain(E_INVALIDARG, INetworkTurn::kIid);
    // Gives 0 just for a bound turn whose eid is kNone. An unbound turn answers 1 instead of an
    // error.
    return HandOut(out, !bound() || eid_ != TurnRecord::kNone ? 1 : 0);
  }
  HRESULT QueryJunction(INetworkElement* junction) override {
    if (!junction) return Chain(E_INVALIDARG, INetworkTurn::kIid);
    if (!bound()) return NotBound(INetworkTurn::kIid);
    return Chain(Guard([&] {
                   ThrowIfFailed(ComputeEdges());
                   const CEdgeCursor& parts = edges_.list();
                   if (parts.empty()) return E_UNEXPECTED;
                   Counted<CEdgeSourceI> edges;
                   ThrowIfFailed(helper_->GetEdgeSource(parts.front().level, &edges));
                   // The list runs opposite to the host's order, so front() is the last edge as
                   // the host counts. The junction reported is the one where that edge begins.
                   const MacroEdgeEnds ends = edges->GetEdgeEnds(parts.front().part.edge);
                   return helper_->BindJunctionElement(ends.from, context_, junction);
                 }),
                 INetworkTurn::kIid);
  }
  HRESULT GetAngle(double* out) override {
    if (!out) return Chain(E_INVALIDARG, INetworkTurn::kIid);
    if (!bound()) return NotBound(INetworkTurn::kIid);
    return Chain(Guard([&] {
                   ThrowIfFailed(ComputeEdges());
                   const CEdgeCursor& parts = edges_.list();
                   if (parts.empty()) return E_UNEXPECTED;
                   const auto azimuth = [&](const LevelEdgePart& part, bool to_end) {
                     Counted<CEdgeSourceI> edges;
                     ThrowIfFailed(helper_->GetEdgeSource(part.level, &edges));
                     const std::optional<float> value = to_end
                                                            ? edges->GetToAzimuth(part.part.edge)
                                                            : edges->GetFromAzimuth(part.part.edge);
                     // An edge without an azimuth counts as 0 degrees, so the angle is still
                     // answered.
                     return value.value_or(0.0F);
                   };
                   double angle = azimuth(parts.back(), true) - azimuth(parts.front(), false);
                   // Brings the difference into the range from 0 up to but not including 360. With
                   // 10 for the back part and 350 for the front one, the difference is -340 and
                   // the answer 20. One step is enough while both azimuths lie between 0 and 360.
                   if (angle >= 360) angle -= 360;
                   if (angle < 0) angle += 360;
                   return HandOut(out, angle);
                 }),
                 INetworkTurn::kIid);
  }
  HRESULT GetEdgeCount(int32_t* out) override {
    if (!out) return Chain(E_INVALIDARG, INetworkTurn::kIid);
    if (!bound()) return NotBound(INetworkTurn::kIid);
    // For a stored turn the count can mean reading its edges first, so it can fail like any other
    // read.
    if (const HRESULT result = ComputeEdges(); FAILED(result)) {
      return Chain(result, INetworkTurn::kIid);
    }
    return HandOut(out, static_cast<int32_t>(edges_.list().size()));
  }
  HRESULT QueryEdge(int32_t index, INetworkElement* edge) override {
    if (!edge) return Chain(E_INVALIDARG, INetworkTurn::kIid);
    if (!bound()) return NotBound(INetworkTurn::kIid);
    if (const HRESULT result = ComputeEdges(); FAILED(result)) {
      return Chain(result, INetworkTurn::kIid);
    }
    const int32_t count = static_cast<int32_t>(edges_.list().size());
    if (index < 0 || index >= count) return Chain(kErrorIndexOutOfRange, INetworkTurn::kIid);
    // The host counts from the other end.
    const LevelEdgePart part = edges_.list()[count - 1 - index];
    return Chain(helper_->BindEdgeElement(part.level, part.part, context_, edge),
                 INetworkTurn::kIid);
  }

  // INetworkTurn2
  HRESULT GetAttributeValueAtTime(int32_t attribute, double time, NetworkTimeUsage usage,
                                  VARIANT* out) override {
    TimeQuery when;
    if (const HRESULT result = TimeQueryOf(time, static_cast<int32_t>(usage), &when);
        FAILED(result)) {
      return Chain(result, INetworkTurn2::kIid);
    }
    // Without a row the time is dropped, and the query becomes the one GetAttributeValue makes.
    // The time and usage were converted before this, so a bad pair is still reported for such a
    // turn.
    if (!turn_.HasRow()) when = {};
    return Chain(Value(attribute, when, out), INetworkTurn2::kIid);
  }

  // IJVXNetworkTurn
  HRESULT GetEngineIds(uint32_t* source_id, uint32_t* eid) override {
    // Both pointers are tested before either is written. There is no bound check, so an unbound
    // turn hands out whatever ids it holds.
    if (!source_id || !eid) return E_POINTER;
    *source_id = source_id_;
    *eid = eid_;
    return S_OK;
  }
  HRESULT GetTimeZoneID(uint32_t* out) override {
    if (!out) return E_POINTER;
    // Needs no bound element: a turn without a row answers kUnboundSourceId. Guard is there
    // because the turn source may throw.
    return Guard([&] { return HandOut(out, Zone()); });
  }
  HRESULT SetElementFromEdges(const CEdgeCursor* edges) override {
    if (!edges) return E_INVALIDARG;
    // Reset forgets edges_, so a pointer into this turn's own list would lose its content without
    // the copy. source_id_ is set after Reset for a like reason, so that clearing can't undo it.
    CEdgeCursor copy = *edges;  // may be this one's own
    Reset();
    edges_.Set(std::move(copy));
    source_id_ = turn_source_id_;
    return S_OK;
  }
  HRESULT SetElement(const TurnRecord& turn, uint32_t eid) override {
    // The reference may point at turn_, which Reset empties, so the record is copied first.
    const TurnRecord record = turn;
    Reset();
    source_id_ = turn_source_id_;
    eid_ = eid;
    turn_ = record;
    return S_OK;
  }
  HRESULT SetElementFromRecord(const TurnRecord& turn) override {
    int32_t eid = -1;
    if (const HRESULT result = Guard([&] {
          // The eid is looked up before SetElement resets anything, so a failed lookup leaves the
          // former element in place. An eid of -1 is passed on as 0xFFFFFFFF by the cast below.
          eid = turns_->GetEID(turn);
          return S_OK;
        });
        FAILED(result)) {
      return result;
    }
    return SetElement(turn, static_cast<uint32_t>(eid));
  }
  // After SetElementFromEdges this hands out an empty record, still with S_OK.
  HRESULT GetElementRecord(TurnRecord* out) override {
    if (!out) return E_POINTER;
    *out = turn_;
    return S_OK;
  }

 private:
  static ClassInfoRecord& record() {
    // Built on the first call and shared by all turns. Being static, it can be called while the
    // base class is still under construction.
    static ClassInfoRecord info(kTurnMembers);
    return info;
  }

  void Reset() {
    ResetBase({});
    turn_ = {};
    edges_.Forget();
    oid_.reset();
  }

  uint32_t Zone() {
    if (!zone_) {
      // The zone is asked for only when the source has zones and the turn has a row. Otherwise
      // kUnboundSourceId is kept as the answer, so neither case is worked out twice.
      zone_ = turns_->HasTimeZones() && turn_.HasRow() ? turns_->GetTurnTimeZone(turn_)
                                                       : kUnboundSourceId;
    }
    return *zone_;
  }

  // Callers must run this before they use edges_.list(). Guard turns an exception from the turn
  // source into a result that Compute can return.
  HRESULT ComputeEdges() {
    return edges_.Compute([&](CEdgeCursor& edges) {
      return Guard([&] {
        turns_->GetTurnEdges(turn_, edges);
        return S_OK;
      });
    });
  }

  // Shared by the three attribute getters. It tests out and bound() itself, as GetAttributeValue
  // and GetAttributeValueAtTime leave both to it.
  HRESULT Value(int32_t attribute, TimeQuery when, VARIANT* out) {
    if (!out) return E_INVALIDARG;
    if (!bound()) return kErrorElementNotBound;
    return Guard([&] {
      // The time is converted to UTC from the turn's own zone before any calculator sees it. A
      // query without a time skips this, and with it the zone lookup.
      if (when.mode != TimeMode::kNoTime) when.time = ToUtc(Zone(), when.time);
      const auto* adjustments = context_ ? context_->turn_adjustments().get() : nullptr;
      CTurnBaseAttrCalculator base(*helper_, adjustments);
      base.SetElement(source_id_, eid_, turn_);
      TimeAwareCalculator timed(*helper_, context_ ? context_->restrictions().get() : nullptr);
      timed.SetAttribute(attribute);
      // Captures nothing and gets the base calculator through self, so the pointer passed below
      // must be a CTurnBaseAttrCalculator. The two doubles go unused, since a turn is valued as a
      // whole and not over a stretch of it.
      const auto whole = [](void* self, int32_t id, const TimeQuery& at, double, double,
                            VARIANT* value, ValidityInterval* validity) {
        static_cast<CTurnBaseAttrCalculator*>(self)->Value(id, at, value, validity);
      };
      // The calculators require a place for the validity interval, but it isn't passed on to the
      // host.
      ValidityInterval validity;
      timed.Value(when, 0, 1, whole, &base, base, out, &validity);
      return S_OK;
    });
  }

  Counted<CTurnSourceI> turns_;
  // Kept apart from source_id_, which takes this value only when an element is set.
  uint32_t turn_source_id_;
  TurnRecord turn_;
  ElementList<CEdgeCursor> edges_;
  // Empty means not looked up yet, while kNone can mean that the lookup failed.
  std::optional<uint32_t> oid_;
};

}  // namespace

// The caller must still set an element through IJVXNetworkTurn before the turn describes anything.
ComPtr<IUnknown> MakeNetworkTurn(IJVXNetworkHelper& helper, Counted<CTurnSourceI> turns,
                                 uint32_t source_id) {
  return MakeCom<JVXNetworkTurn>(helper, std::move(turns), source_id).As<IUnknown>();
}

}  // namespace jvx
