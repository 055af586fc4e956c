// The answer of a forward-star query, which the host makes once and reuses. Elements that it binds
// get the context of the star that filled it.

#include <algorithm>
#include <vector>

#include "com/unknown.h"
#include "host/api/errors.h"
#include "host/core/services.h"
#include "netdataset/element_base.h"
#include "netdataset/forward_star/forward_star.h"
#include "netdataset/network_elements.h"
#include "platform/com/calls.h"

namespace jvx {
namespace {

// Keeps the answer of one query in a buffer that is reused from query to query. Restart takes the
// junction, the arrival and the context and sets the count back to zero, Append fills the slots,
// and the host then reads them by index. The vector keeps its old length, so slots from count_
// upward can hold entries of an earlier query, and IsIndex keeps readers away from them. The Query
// methods create no elements: they have the helper bind the ones that the caller passes in, using
// the junction, arrival and context stored by the last Restart.
class JVXNetworkForwardStarAdjacencies final
    : public Implements<Unknown, IJVXNetworkForwardStarAdjacencies,
                        INetworkForwardStarAdjacencies> {
 public:
  static constexpr ClassIdentity kIdentity = {
      .name = u"JVXNetworkForwardStarAdjacencies",
      .error_source = u"\"wexoJVXNetwork.JVXNetworkForwardStarAdjacencies\""};

  explicit JVXNetworkForwardStarAdjacencies(IJVXNetworkHelper& helper)
      : Implements(kIdentity), helper_(&helper) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    // This path takes no reference, so the receiver must not Release the pointer. Putting it into
    // an owning smart pointer would give up a reference that was not taken.
    if (out && IsSameIid(iid, IJVXNetworkForwardStarAdjacencies::kBorrowIid)) {
      *out = static_cast<IJVXNetworkForwardStarAdjacencies*>(this);
      return S_OK;
    }
    return Implements::QueryInterface(iid, out);
  }

  // IJVXNetworkForwardStarAdjacencies
  HRESULT Restart(const MacroJunction& junction, const ArrivalRecord& arriving,
                  const ArrivalRecord& exterior,
                  const Counted<CForwardStarAdjustmentsContainer>& context) override {
    junction_ = junction;
    arriving_ = arriving;
    exterior_ = exterior;
    // Nearly always the context it holds already, which need not change hands.
    if (context_.GetUnknown() != context.GetUnknown() || context_.get() != context.get()) {
      context_ = context;
    }
    // Stays set from the first Restart on; until then QueryFromJunction has no junction to bind
    // and answers E_FAIL.
    started_ = true;
    count_ = 0;  // the storage stays for the next query
    // Cleared here because the object outlives the query; otherwise the flag of the previous
    // answer would show up in this one.
    excluded_ = false;
    return S_OK;
  }
  HRESULT Append(const AdjacencyEntry& entry) override {
    return Guard([&] {
      if (count_ == entries_.size()) {
        // The room grows by an eighth of the entries, at least 4 and at most 1,024 at a time.
        if (entries_.size() == entries_.capacity()) {
          // An empty vector asks for room for 4, a full one of 80 for 90 (80 / 8 = 10), and a full
          // one of 10,000 for 11,024, since 1,250 is cut to the upper limit.
          entries_.reserve(entries_.size() +
                           std::clamp<size_t>(entries_.size() / 8, kLeastGrowth, kMostGrowth));
        }
        entries_.push_back(entry);
      }
      // Serves both cases: a slot just pushed at the end, or one left by a longer earlier query.
      // After an answer of 6 entries, the next 4 appends overwrite slots 0 to 3 and the vector
      // stays at 6.
      entries_[count_++] = entry;
      return S_OK;
    });
  }
  HRESULT SetExcluded(VARIANT_BOOL excluded) override {
    excluded_ = excluded != VARIANT_FALSE;
    return S_OK;
  }

  // INetworkForwardStarAdjacencies
  HRESULT GetCount(uint32_t* out) override { return HandOut(out, static_cast<uint32_t>(count_)); }
  HRESULT QueryFromJunction(INetworkElement* junction) override {
    if (!junction) return E_POINTER;
    if (!started_) return E_FAIL;
    return Chain(helper_->BindJunctionElement(junction_, context_, junction));
  }
  HRESULT QueryEdge(int32_t index, INetworkElement* edge, double* from, double* to) override {
    if (!edge || !from || !to) return E_POINTER;
    if (!IsIndex(index)) return E_INVALIDARG;
    const AdjacencyEntry& entry = entries_[index];
    *from = PercentToFraction(entry.part.positions.from);
    *to = PercentToFraction(entry.part.positions.to);
    return helper_->BindEdgeElement(entry.source_id, entry.part, context_, edge);
  }
  HRESULT QueryToJunction(int32_t index, INetworkElement* junction, VARIANT_BOOL* stop) override {
    if (!junction || !stop) return E_POINTER;
    if (!IsIndex(index)) return E_INVALIDARG;
    const AdjacencyEntry& entry = entries_[index];
    *stop = ToVariantBool(!entry.far_junction_checked);
    return Chain(helper_->BindJunctionElement(entry.far_junction, context_, junction));
  }
  HRESULT QueryTurn(int32_t index, INetworkElement* turn) override {
    if (!turn) return E_POINTER;
    if (!IsIndex(index)) return E_INVALIDARG;
    const AdjacencyEntry& entry = entries_[index];
    // An entry without a turn is a valid entry, so a caller should ask HasTurn before coming here.
    if (!entry.has_turn) return E_UNEXPECTED;
    if (entry.turn.HasRow()) {
      // The helper's turn bindings take no context argument, unlike those for edges and junctions,
      // so PassContext hands it over once the binding has succeeded.
      return PassContext(helper_->BindTurnElementRecord(entry.turn, turn), turn);
    }
    // A movement that no stored turn describes is known by its edges: the next, then the one
    // that arrived.
    if (!arriving_.valid) return E_UNEXPECTED;
    const CEdgeCursor edges = {{entry.source_id, entry.part},
                               {arriving_.source_id, arriving_.part}};
    return PassContext(helper_->BindTurnElementEdges(&edges, turn), turn);
  }
  HRESULT HasTurn(int32_t index, VARIANT_BOOL* out) override {
    if (!IsIndex(index)) return E_INVALIDARG;
    return HandOut(out, ToVariantBool(entries_[index].has_turn));
  }
  HRESULT GetIsExcluded(VARIANT_BOOL* out) override {
    return HandOut(out, ToVariantBool(excluded_));
  }

 private:
  // Rewrites failures as errors of the host's interface; success codes pass through unchanged.
  static HRESULT Chain(HRESULT result) {
    return FAILED(result) ? HolCoreUtil::ChainError(result, INetworkForwardStarAdjacencies::kIid)
                          : result;
  }

  // Measures against count_ and not the vector's size. If a query of 6 entries is followed by one
  // of 2, index 3 still has storage but is refused.
  bool IsIndex(int32_t index) const { return index >= 0 && static_cast<size_t>(index) < count_; }

  HRESULT PassContext(HRESULT bound, INetworkElement* element) const {
    return FAILED(bound) ? bound : PassForwardStarContext(context_, element);
  }

  static constexpr size_t kLeastGrowth = 4;
  static constexpr size_t kMostGrowth = 1024;

  ComPtr<IJVXNetworkHelper> helper_;
  ArrivalRecord arriving_;
  ArrivalRecord exterior_;
  MacroJunction junction_;
  bool started_ = false;
  std::vector<AdjacencyEntry> entries_;
  // Number of valid entries at the front of entries_; it does not exceed the vector's size.
  size_t count_ = 0;
  bool excluded_ = false;
  Counted<CForwardStarAdjustmentsContainer> context_;
};

}  // namespace

ComPtr<IUnknown> MakeForwardStarAdjacencies(IJVXNetworkHelper& helper) {
  return MakeCom<JVXNetworkForwardStarAdjacencies>(helper).As<IUnknown>();
}

NetworkElementMakers StandardElementMakers() {
  NetworkElementMakers makers = {.edge = MakeNetworkEdge,
                                 .junction = MakeNetworkJunction,
                                 .turn = MakeNetworkTurn,
                                 .forward_star = MakeForwardStar,
                                 .adjacencies = MakeForwardStarAdjacencies};
  AddEnumeratorMakers(makers);
  return makers;
}

}  // namespace jvx
