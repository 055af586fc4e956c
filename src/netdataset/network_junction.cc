// The host's view of one junction, on every level that it reaches.

#include "com/dispatch.h"
#include "netdataset/attribute_calculators.h"
#include "netdataset/element_base.h"
#include "netdataset/network_elements.h"
#include "network/services/junction_source.h"
#include "platform/com/calls.h"
#include "platform/com/com_error.h"
#include "platform/com/dispatch_operation.h"

namespace jvx {
namespace {

// Presents one junction to the host through INetworkJunction2 and to the library through
// IJVXNetworkJunction. An element starts unbound; SetElement gives it a junction record, an EID
// and a forward star context, and the junction source then answers from that record. Edges and
// turns are gathered into lists when a count or a query asks for them, and are forgotten at the
// next binding. The context is handed on to the edges and turns that this junction binds. This
// table holds the members that can be reached by name through dispatch.
constexpr DispatchMember kJunctionMembers[] = {
    DispatchOperation<INetworkJunction2, &INetworkJunction2::GetEID>(u"EID"),
    DispatchOperation<INetworkJunction2, &INetworkJunction2::GetElementType>(u"ElementType"),
    DispatchOperation<INetworkJunction2, &INetworkJunction2::GetSourceID>(u"SourceID"),
    DispatchOperation<INetworkJunction2, &INetworkJunction2::GetOID>(u"OID"),
    DispatchOperation<INetworkJunction2, &INetworkJunction2::GetAttributeValue>(u"AttributeValue"),
    DispatchOperation<INetworkJunction2, &INetworkJunction2::GetAttributeValueByName>(
        u"AttributeValueByName"),
    DispatchOperation<INetworkJunction2, &INetworkJunction2::GetEdgeCount>(u"EdgeCount"),
    DispatchOperation<INetworkJunction2, &INetworkJunction2::GetTurnCount>(u"TurnCount"),
};

class JVXNetworkJunction final : public JVXNetworkElement<INetworkJunction2, IJVXNetworkJunction> {
 public:
  static constexpr ClassIdentity kIdentity = {
      .name = u"JVXNetworkJunction", .error_source = u"\"wexoJVXNetwork.JVXNetworkJunction\""};

  // The source id is only put aside here. SetElement copies it to the inherited source_id_, so
  // that it belongs to the element from its first binding on.
  JVXNetworkJunction(IJVXNetworkHelper& helper, Counted<CJunctionSourceI> junctions,
                     uint32_t source_id)
      : JVXNetworkElement(kIdentity, record(), helper),
        junctions_(std::move(junctions)),
        junction_source_id_(source_id) {}

  // INetworkElement
  HRESULT GetEID(uint32_t* out) override { return AnswerId(eid_, out, INetworkElement::kIid); }
  HRESULT GetElementType(NetworkElementType* out) override {
    return HandOut(out, NetworkElementType::kJunction);
  }
  HRESULT GetSourceID(uint32_t* out) override {
    return AnswerId(source_id_, out, INetworkElement::kIid);
  }
  // The OID is the source's bottom junction for this record, asked anew at each call; it is not
  // the EID.
  HRESULT GetOID(uint32_t* out) override {
    if (!out) return E_POINTER;
    if (!bound()) return NotBound(INetworkElement::kIid);
    return Guard([&] { return HandOut(out, junctions_->GetBottomJunction(junction_)); });
  }
  HRESULT GetAttributeValue(int32_t attribute, VARIANT* out) override {
    if (!out) return E_POINTER;
    if (!bound()) return NotBound(INetworkJunction::kIid);
    return Chain(Guard([&] {
                   // Without a forward star context there are no adjustments, and the calculator
                   // is given null.
                   const auto* adjustments =
                       context_ ? context_->junction_adjustments().get() : nullptr;
                   CJunctionAdjustmentsCalculator calculator(*helper_, adjustments);
                   calculator.SetElement(source_id_, eid_, junction_);
                   ValidityInterval validity;
                   // The empty time query asks for the value without a time. The calculator also
                   // reports how long the value holds, which this answer has no place for.
                   calculator.Value(attribute, {}, out, &validity);
                   return S_OK;
                 }),
                 INetworkJunction::kIid);
  }
  HRESULT GetAttributeValueByName(LPCOLESTR name, VARIANT* out) override {
    if (!out) return E_POINTER;
    if (!bound()) return NotBound(INetworkJunction::kIid);
    // The Guard also covers the name lookup, so that a throw there comes back as an HRESULT.
    return Chain(Guard([&] { return GetAttributeValue(FindAttributeId(name), out); }),
                 INetworkJunction::kIid);
  }

  // INetworkJunction
  HRESULT GetEdgeCount(int32_t* out) override {
    if (!out) return E_POINTER;
    if (!bound()) return NotBound(INetworkJunction::kIid);
    ComputeEdges();
    return HandOut(out, static_cast<int32_t>(edges_.list().size()));
  }
  HRESULT GetTurnCount(int32_t* out) override {
    if (!out) return E_POINTER;
    // Unlike the edge count, which reports an unbound element as an error, this one succeeds with
    // 0.
    if (!bound()) return HandOut(out, 0);
    const HRESULT result = ComputeTurns();
    return FAILED(result) ? Chain(result, INetworkJunction::kIid)
                          : HandOut(out, static_cast<int32_t>(turns_.list().size()));
  }
  HRESULT QueryEdge(int32_t index, VARIANT_BOOL as_stored, INetworkElement* edge) override {
    if (!edge) return E_POINTER;
    if (!bound()) return NotBound(INetworkJunction::kIid);
    ComputeEdges();
    if (index < 0 || index >= static_cast<int32_t>(edges_.list().size())) {
      return Chain(E_INVALIDARG, INetworkJunction::kIid);
    }
    const LevelEdgePart found = edges_.list()[index];
    EdgePartRecord part = found.part;
    // Otherwise the edge is handed out in the other direction. Flipping the lowest bit gives the
    // opposite edge, 6 becoming 7 and 7 becoming 6; the flag and the positions must turn with it,
    // or the part would describe a different stretch.
    if (!as_stored) {
      part = {
          .edge = part.edge ^ 1, .against = !part.against, .positions = part.positions.Mirrored()};
    }
    return Chain(helper_->BindEdgeElement(found.level, part, context_, edge),
                 INetworkJunction::kIid);
  }
  HRESULT QueryTurn(int32_t index, INetworkElement* turn) override {
    if (!turn) return E_POINTER;
    if (!bound()) return NotBound(INetworkJunction::kIid);
    // Turns that cannot be read are an error here, whereas edges that cannot be read count as
    // none.
    if (const HRESULT result = ComputeTurns(); FAILED(result)) {
      return Chain(result, INetworkJunction::kIid);
    }
    if (index < 0 || index >= static_cast<int32_t>(turns_.list().size())) {
      return Chain(E_INVALIDARG, INetworkJunction::kIid);
    }
    // BindTurnElementRecord takes no context, as BindEdgeElement does, so Pass hands it over in a
    // second step.
    return Chain(Pass(helper_->BindTurnElementRecord(turns_.list()[index], turn), turn),
                 INetworkJunction::kIid);
  }
  HRESULT QueryPoint(IPoint* point) override {
    if (!point) return E_POINTER;
    if (!bound()) return NotBound(INetworkJunction::kIid);
    // The point is emptied first, so that a junction without coordinates leaves nothing of what
    // the host had in it. A failure to empty it lies outside the inner try and is still reported.
    return Chain(Guard([&] {
                   ThrowIfFailed(point->SetEmpty());
                   PointF64 at;
                   try {
                     at = junctions_->GetJunctionPoint(junction_);
                   } catch (const std::exception&) {
                     return S_OK;  // a junction without coordinates has an empty point
                   }
                   return point->PutCoords(at.x, at.y);
                 }),
                 INetworkJunction::kIid);
  }

  // INetworkJunction2
  HRESULT GetAttributeValueAtTime(int32_t attribute, double /*time*/, NetworkTimeUsage /*usage*/,
                                  VARIANT* out) override {
    // Time and usage do not matter: the value is the same as without them.
    const HRESULT result = GetAttributeValue(attribute, out);
    return FAILED(result) ? HolCoreUtil::ChainError(result, INetworkJunction2::kIid) : result;
  }

  // IJVXNetworkJunction
  HRESULT GetEngineIds(uint32_t* source_id, uint32_t* eid) override {
    // There is no test for a binding: an unbound element answers with the ids that it holds at the
    // moment.
    if (!source_id || !eid) return E_POINTER;
    *source_id = source_id_;
    *eid = eid_;
    return S_OK;
  }
  HRESULT GetTimeZoneID(uint32_t* out) override {
    if (!out) return E_POINTER;
    return Guard([&] {
      // The zone is asked for once and then kept. A source without time zones gives 0xFFFFFFFF,
      // and that answer is kept too; if the source throws, nothing is kept and the next call asks
      // again.
      if (!zone_) {
        zone_ = junctions_->HasTimeZones() ? junctions_->GetJunctionTimeZone(junction_)
                                           : kUnboundSourceId;
      }
      return HandOut(out, *zone_);
    });
  }
  HRESULT SetElement(const MacroJunction& junction, uint32_t eid,
                     const Counted<CForwardStarAdjustmentsContainer>& context) override {
    const MacroJunction record = junction;  // may be this one's own
    ResetBase(context);
    source_id_ = junction_source_id_;
    eid_ = eid;
    junction_ = record;
    // Both lists belong to the previous junction. Kept, they would give its counts, edges and
    // turns under the new ids.
    edges_.Forget();
    turns_.Forget();
    return S_OK;
  }
  HRESULT SetElementFromRecord(const MacroJunction& junction,
                               const Counted<CForwardStarAdjustmentsContainer>& context) override {
    MacroJunction record = junction;
    uint32_t eid = 0;
    // The EID is fetched before anything changes, so a failure leaves the element bound as it was.
    if (const HRESULT result = Guard([&] {
          eid = junctions_->GetJunctionEID(record);
          return S_OK;
        });
        FAILED(result)) {
      return result;
    }
    return SetElement(record, eid, context);
  }
  HRESULT GetElementRecord(MacroJunction* out) override {
    if (!out) return E_POINTER;
    *out = junction_;
    return S_OK;
  }

 private:
  // One record serves all junction objects; it is built at the first call.
  static ClassInfoRecord& record() {
    static ClassInfoRecord info(kJunctionMembers);
    return info;
  }

  // The context is passed on only after a successful binding; a failed one returns its own error.
  HRESULT Pass(HRESULT bound, INetworkElement* element) const {
    return FAILED(bound) ? bound : PassForwardStarContext(context_, element);
  }

  // A junction whose edges cannot be read has none.
  void ComputeEdges() {
    edges_.Compute([&](CEdgeCursor& edges) {
      return Guard([&] {
        junctions_->CollectStarLevels(junction_, edges);
        return S_OK;
      });
    });
  }

  HRESULT ComputeTurns() {
    return turns_.Compute([&](CTurnColl& turns) {
      return Guard([&] {
        junctions_->GetTurnsAtJunction(junction_, turns);
        return S_OK;
      });
    });
  }

  Counted<CJunctionSourceI> junctions_;
  // The id that each binding takes, kept apart from source_id_, which is the id of the present
  // binding.
  uint32_t junction_source_id_;
  MacroJunction junction_;
  ElementList<CEdgeCursor> edges_;
  ElementList<CTurnColl> turns_;
};

}  // namespace

// The element comes back unbound, and the caller must bind it before asking for its edges or its
// point.
ComPtr<IUnknown> MakeNetworkJunction(IJVXNetworkHelper& helper, Counted<CJunctionSourceI> junctions,
                                     uint32_t source_id) {
  return MakeCom<JVXNetworkJunction>(helper, std::move(junctions), source_id).As<IUnknown>();
}

}  // namespace jvx
