/*
 * Walks a private copy of a list of feature OIDs and yields the EIDs of those that carry traffic
 * at one given time. Next moves current_ on until ExamineTrafficEdge finds traffic, and leaves the
 * feature's two directions in states_, from which QueryTrafficState answers. Next must therefore
 * have reached a feature before a query can succeed. For a direction, ReadEdgeTrafficState asks
 * the level for the weight's value at the time, and TrafficEdgeStateOf turns it into flags and a
 * ratio.
 */
#include "netdataset/traffic_edges.h"

#include <algorithm>
#include <cmath>

#include "com/host_objects.h"
#include "com/unknown.h"
#include "host/core/services.h"
#include "platform/com/calls.h"
#include "platform/com/com_error.h"

namespace jvx {
namespace {

// Whether a timed value of the traffic speed comes from traffic data and can be compared.
bool HoldsTrafficValue(const TimedValue& value) {
  return (value.sources & (kFileSource | kLiveSource)) != 0 && !value.no_value &&
         std::isfinite(value.value);
}

class JVXEnumTrafficNetworkEdge final : public Implements<Unknown, IEnumTrafficNetworkEdge> {
 public:
  static constexpr ClassIdentity kIdentity = {
      .name = u"JVXEnumTrafficNetworkEdge",
      .error_source = u"\"wexoJVXNetwork.JVXEnumTrafficNetworkEdge\""};

  JVXEnumTrafficNetworkEdge() : Implements(kIdentity) {}

  // The array is the enumerator's own copy, so a host may go on changing its list.
  void InitTrafficEdgeEnum(Counted<CEdgeSourceI> edges, Counted<CNetworkLevelI> level,
                           uint32_t weight, double time, ILongArray* oids) {
    keys_ = CreateHostInstance<ILongArray>(kLongArrayClass);
    const int32_t count = oids ? Ask(oids, &ILongArray::GetCount) : 0;
    for (int32_t i = 0; i < count; ++i) {
      ThrowIfFailed(keys_->Add(Ask(oids, &ILongArray::GetElement, i)));
    }
    // Set only after the whole copy, so that a new enumerator still counts 0 features when an
    // element is refused.
    count_ = count;
    edges_ = std::move(edges);
    level_ = std::move(level);
    weight_ = weight;
    time_ = time;
    current_ = -1;
  }

  HRESULT Reset() override {
    current_ = -1;
    return S_OK;
  }

  HRESULT Next(int32_t* eid) override {
    if (!eid) return Chained(E_POINTER);
    *eid = -1;
    return Chained(Guard([&] {
      // current_ moves before the feature is examined, so one whose lookup throws is passed over
      // by the next call. It stops at count_ - 1: with 3 features of which 0 and 2 have traffic,
      // the calls stop at 0, then at 2, and the third returns S_FALSE with current_ still 2.
      while (current_ + 1 < count_) {
        ++current_;
        if (const std::optional<uint32_t> found = ExamineTrafficEdge(current_)) {
          *eid = static_cast<int32_t>(*found);
          return S_OK;
        }
      }
      return S_FALSE;
    }));
  }

  HRESULT QueryTrafficState(EdgeDirection direction, VARIANT_BOOL* traffic, VARIANT_BOOL* live,
                            VARIANT_BOOL* live_in_use, double* ratio) override {
    if (current_ < 0 || current_ >= count_) return Chained(E_FAIL);
    if (!IsEdgeDirection(direction)) return Chained(E_INVALIDARG);
    if (!traffic || !live || !live_in_use || !ratio) return Chained(E_POINTER);
    const TrafficEdgeState& state = states_[direction == EdgeDirection::kAgainst ? 1 : 0];
    HandOut(traffic, state.traffic);
    HandOut(live, state.live);
    HandOut(live_in_use, state.live_in_use);
    return HandOut(ratio, state.ratio);
  }

 private:
  static HRESULT Chained(HRESULT result) {
    return FAILED(result) ? HolCoreUtil::ChainError(result, IEnumTrafficNetworkEdge::kIid) : result;
  }

  // The EID of the last direction of feature `index` that the level has, when either direction
  // has traffic.
  std::optional<uint32_t> ExamineTrafficEdge(int32_t index) {
    const auto oid = static_cast<uint32_t>(Ask(keys_, &ILongArray::GetElement, index));
    // A direction skipped below must not keep the state of the feature before.
    states_ = {};
    std::optional<uint32_t> eid;
    for (const bool stored_order : {true, false}) {
      // A feature that the level lacks has no edges, and a direction that may not be travelled
      // carries no traffic.
      const std::optional<DirectedEdgeOfRecord> found =
          FindDirectedEdgeOfRecord(*edges_, oid, stored_order);
      if (!found || !found->drivable) continue;
      const DirectedEdge edge = found->edge;
      const EdgeIdentity identity = edges_->GetEIDOfDirectedEdge(edge);
      // The slot follows what the edge's identity says, not stored_order, because
      // QueryTrafficState picks by along or against.
      states_[identity.against() ? 1 : 0] = ReadEdgeTrafficState(*level_, weight_, edge, time_);
      eid = identity.eid;
    }
    if (!states_[0].traffic && !states_[1].traffic) return std::nullopt;
    return eid;
  }

  ComPtr<ILongArray> keys_;
  int32_t count_ = 0;
  int32_t current_ = -1;
  Counted<CEdgeSourceI> edges_;
  Counted<CNetworkLevelI> level_;
  uint32_t weight_ = 0;
  double time_ = 0;
  std::array<TrafficEdgeState, 2> states_ = {};  // along, against
};

}  // namespace

TrafficEdgeState TrafficEdgeStateOf(const TimedValue& value, std::optional<float> stored) {
  TrafficEdgeState state;
  state.traffic = (value.sources & (kFileSource | kLiveSource)) != 0;
  state.live = (value.sources & kLiveSource) != 0;
  // Without a usable value the ratio stays 0 and live_in_use false, even where a source bit has
  // set traffic or live.
  if (!HoldsTrafficValue(value)) return state;
  state.live_in_use = state.live;
  // 30 against a stored 60 gives 0.5, and 80 against 60 is capped at 1. With no stored speed to
  // divide by, or one that is 0 or not finite, the ratio is 1.
  state.ratio =
      stored && *stored != 0 && std::isfinite(*stored) ? std::min(value.value / *stored, 1.0) : 1.0;
  return state;
}

TrafficEdgeState ReadEdgeTrafficState(CNetworkLevelI& level, uint32_t weight, DirectedEdge edge,
                                      double time) {
  const TimedValue value = level.EvaluateWeightAt(edge, ElementKind::kEdge, weight, time);
  std::optional<float> stored;
  if (HoldsTrafficValue(value)) stored = level.GetWeightValueF(edge, ElementKind::kEdge, weight);
  return TrafficEdgeStateOf(value, stored);
}

ComPtr<IEnumTrafficNetworkEdge> MakeTrafficEdgeEnum(Counted<CEdgeSourceI> edges,
                                                    Counted<CNetworkLevelI> level, uint32_t weight,
                                                    double time, ILongArray* oids) {
  const auto made = MakeCom<JVXEnumTrafficNetworkEdge>();
  // Left out for a null level, which keeps count_ at 0, so that Next returns S_FALSE without
  // reaching the null edges_ and level_.
  if (level) made->InitTrafficEdgeEnum(std::move(edges), std::move(level), weight, time, oids);
  return made.As<IEnumTrafficNetworkEdge>();
}

}  // namespace jvx
