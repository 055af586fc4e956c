// The network queries of a dataset: counts and ids of its elements, elements bound from an EID,
// enumerators, forward stars, and the conversion of query times between zones.

#include <algorithm>

#include "base/exception.h"
#include "com/host_objects.h"
#include "host/api/errors.h"
#include "host/api/network_elements.h"
#include "host/api/time_query.h"
#include "host/core/services.h"
#include "netdataset/network_dataset.h"
#include "netdataset/traffic_edges.h"
#include "network/services/edge_source.h"
#include "network/services/junction_collection.h"
#include "network/services/junction_source.h"
#include "network/time/zones.h"
#include "network/turn/record.h"
#include "network/turn/source.h"
#include "traffic/live/feed_reader.h"

namespace jvx {
namespace {

// Answers the host's queries on the network by choosing among the edge levels, the junction source
// and the turn source, either from an element type or from the flag bits of a source id. Queries
// for one EID bind an element that the caller supplies, while those for several elements collect
// or name them and leave the enumerator to a maker in services_.elements. A maker that is not set
// gives E_NOTIMPL. The helpers around the bodies turn what is thrown inside into an HRESULT. The
// overloads with 64-bit ids at the end lead back to the 32-bit ones.
bool IsJunctionSourceId(uint32_t id) { return (id & kJunctionSourceFlag) != 0; }
// The junction flag wins when both are set: 0x400 is a turn source, 0x600 a junction source, and
// 3, with neither flag, the edges of level 3.
bool IsTurnSourceId(uint32_t id) { return (id & kTurnSourceFlag) != 0 && !IsJunctionSourceId(id); }

}  // namespace

HRESULT JVXNetworkDataset::GetMaxEID(int32_t element_type, uint32_t* out) {
  if (!out) return E_POINTER;
  return Guard([&] {
    switch (static_cast<NetworkElementType>(element_type)) {
      case NetworkElementType::kEdge: {
        int32_t largest = 0;
        // The answer is the largest over all levels. The comparison is signed and starts at 0, so
        // a level that answers 0xFFFFFFFF counts as -1 and does not raise it; without levels the
        // answer is 0.
        for (const NetworkLevelRecord& level : levels_) {
          largest = std::max(largest, static_cast<int32_t>(level.edges->GetMaxEID()));
        }
        return HandOut(out, static_cast<uint32_t>(largest));
      }
      case NetworkElementType::kJunction:
        return HandOut(out, Junctions().GetMaxJunctionEID());
      case NetworkElementType::kTurn:
        return HandOut(out, static_cast<uint32_t>(Turns().GetMaxEID()));
    }
    // A type that is none of the three succeeds with 0 here, while CreateNetworkElement refuses
    // it.
    return HandOut(out, 0u);
  });
}

HRESULT JVXNetworkDataset::GetJunctionLevelTotal(uint32_t* out) {
  return Answer(out, [&] { return Junctions().GetJunctionElementCount(); });
}

HRESULT JVXNetworkDataset::GetElementCount(int32_t element_type, uint32_t* out) {
  return Answer(out, [&]() -> uint32_t {
    switch (static_cast<NetworkElementType>(element_type)) {
      case NetworkElementType::kEdge: {
        uint32_t total = 0;
        // Directed edges are summed over every level, so a feature that upper levels carry too
        // adds to the total on each of them.
        for (const NetworkLevelRecord& level : levels_) {
          total += level.edges->GetDirectedEdgeCount();
        }
        return total;
      }
      case NetworkElementType::kJunction:
        // This count is of bottom junctions; GetJunctionLevelTotal asks the source for its count
        // of junction elements instead.
        return Junctions().GetBottomJunctionCount();
      case NetworkElementType::kTurn:
        return Turns().GetTurnCount();
    }
    return 0;
  });
}

HRESULT JVXNetworkDataset::GetTurnCount(uint32_t* out) {
  // A null pointer is tested here because this query reports it as E_INVALIDARG, chained to its
  // interface.
  if (!out) return HolCoreUtil::ChainError(E_INVALIDARG, INetworkQuery::kIid);
  return Answer(out, [&] { return Turns().GetTurnCount(); });
}

HRESULT JVXNetworkDataset::CreateForwardStar(INetworkForwardStar** out) {
  return HandOutMade(out, kNetworkForwardStarIid, [&] {
    const auto& make = services_.elements.forward_star;
    // A library set up with enumerators alone has no forward star maker, and calling an empty one
    // must be avoided.
    if (!make) ThrowComError(E_NOTIMPL);
    return make(*this, nullptr, 0);
  });
}

HRESULT JVXNetworkDataset::CreateForwardStarAdjacencies(INetworkForwardStarAdjacencies** out) {
  return HandOutMade(out, kNetworkForwardStarAdjacenciesIid, [&] {
    const auto& make = services_.elements.adjacencies;
    if (!make) ThrowComError(E_NOTIMPL);
    return make(*this);
  });
}

// The element is new and bound to nothing; one of the queries by EID, or an enumerator, gives it
// its identity.
HRESULT JVXNetworkDataset::CreateNetworkElement(int32_t element_type, INetworkElement** out) {
  switch (static_cast<NetworkElementType>(element_type)) {
    case NetworkElementType::kEdge:
      return CreateEdgeElement(out);
    case NetworkElementType::kJunction:
      return CreateJunctionElement(out);
    case NetworkElementType::kTurn:
      return CreateTurnElement(out);
  }
  return E_INVALIDARG;
}

HRESULT JVXNetworkDataset::BindEdgeByEID(uint32_t eid, EdgeDirection direction,
                                         const Counted<CForwardStarAdjustmentsContainer>& context,
                                         INetworkElement* element) {
  if (!element) return E_POINTER;
  uint32_t level = 0;
  EdgePartRecord part;
  // The EID is decoded before the element is looked at, so a bad EID is reported even when the
  // element is also of the wrong kind, and the element keeps its old binding.
  if (const HRESULT decoded = DecodeEdgeEID(eid, direction, &level, &part); FAILED(decoded)) {
    return decoded;
  }
  const auto edge = BindingOf<IJVXNetworkEdge>(element);
  if (!edge) return E_NOINTERFACE;
  // The level number serves as the source id, since the edges of level L have id L.
  return edge->SetElement(level, eid, direction, part, context);
}

HRESULT JVXNetworkDataset::BindJunctionByEID(
    uint32_t eid, const Counted<CForwardStarAdjustmentsContainer>& context,
    INetworkElement* element) {
  if (!element) return E_POINTER;
  return Guard([&] {
    CJunctionSourceI& junctions = Junctions();
    // Junction EIDs carry level bits: only the junction service knows which ones name a junction.
    if (!junctions.IsValidEID(eid)) {
      return HolCoreUtil::ChainError(kErrorBadElementId, INetworkQuery::kIid);
    }
    const MacroJunction junction = junctions.GetJunctionFromEID(eid);
    // An object from another maker, or an edge or turn, has no junction binding and is refused
    // before anything in it changes.
    const auto binding = BindingOf<IJVXNetworkJunction>(element);
    if (!binding) return E_NOINTERFACE;
    return binding->SetElement(junction, eid, context);
  });
}

HRESULT JVXNetworkDataset::QueryTurnByEID(uint32_t eid, INetworkElement* element) {
  if (!element) return HolCoreUtil::ChainError(E_INVALIDARG, INetworkQuery::kIid);
  return Guard([&] {
    CTurnSourceI& turns = Turns();
    if (!turns.IsValidEID(static_cast<int32_t>(eid))) {
      return HolCoreUtil::ChainError(kErrorBadElementId, INetworkQuery::kIid);
    }
    // The record may be read only after the EID has passed the test above. Giving SetElement both
    // the record and the EID spares the turn source the search for an EID that
    // SetElementFromRecord would start.
    const TurnRecord turn = turns.GetRecord(static_cast<int32_t>(eid));
    const auto binding = BindingOf<IJVXNetworkTurn>(element);
    if (!binding) return HolCoreUtil::ChainError(E_NOINTERFACE, INetworkQuery::kIid);
    const HRESULT bound = binding->SetElement(turn, eid);
    return FAILED(bound) ? HolCoreUtil::ChainError(bound, INetworkQuery::kIid) : bound;
  });
}

HRESULT JVXNetworkDataset::QueryElementsByOID(uint32_t source_id, uint32_t oid,
                                              IEnumNetworkElement** out) {
  return HandOutMade(out, kEnumNetworkElementIid, [&]() -> ComPtr<IUnknown> {
    const NetworkElementMakers& makers = services_.elements;
    if (IsTurnSourceId(source_id)) {
      if (!makers.turns) ThrowComError(E_NOTIMPL);
      return makers.turns(*this, Turns().GetTurnsByOID(oid, CTurnSourceI::kTurnTableSource));
    }
    if (IsJunctionSourceId(source_id)) {
      if (source_id != junction_source_.id) ThrowComError(E_INVALIDARG);
      const auto junctions = MakeCounted<CJunctionCollection>();
      // Without the lookup by OID the collection stays empty, and the host gets an enumerator with
      // no junctions, not an error.
      if (junction_source_.oid_lookup) {
        junctions->Add(Junctions().GetJunctionByIndex(oid));
      }
      if (!makers.junctions) ThrowComError(E_NOTIMPL);
      return makers.junctions(*this, junctions);
    }
    if (!makers.edges_of_feature) ThrowComError(E_NOTIMPL);
    // The fractions 0 to 1 ask for the whole feature; QueryEdgesByOIDRange passes a narrower
    // stretch to the same maker.
    return makers.edges_of_feature(*this, source_id, oid, 0, 1);
  });
}

HRESULT JVXNetworkDataset::QueryEdgesByOIDAtPosition(uint32_t source_id, uint32_t oid,
                                                     double /*position*/, VARIANT_BOOL exact,
                                                     IEnumNetworkElement** out) {
  // The position plays no part in either case. Without `exact` this is the plain query by OID;
  // with it the edges are collected here, one for each level that carries the feature.
  if (!exact) return QueryElementsByOID(source_id, oid, out);
  return HandOutMade(out, kEnumNetworkElementIid, [&] {
    CEdgeCursor edges;
    // Collecting comes before the test of the maker, so a bad source id is reported first. A
    // feature that the level lacks leaves the cursor empty, and the enumerator has no edges.
    CollectFeatureEdges(source_id, oid, edges);
    if (!services_.elements.edges_of_cursor) ThrowComError(E_NOTIMPL);
    return services_.elements.edges_of_cursor(*this, std::move(edges));
  });
}

HRESULT JVXNetworkDataset::QueryEdgesByOIDRange(uint32_t source_id, uint32_t oid, double from,
                                                double to, IEnumNetworkElement** out) {
  return HandOutMade(out, kEnumNetworkElementIid, [&] {
    if (!services_.elements.edges_of_feature) ThrowComError(E_NOTIMPL);
    return services_.elements.edges_of_feature(*this, source_id, oid, from, to);
  });
}

HRESULT JVXNetworkDataset::QueryElementsByType(int32_t element_type, IEnumNetworkElement** out) {
  return HandOutMade(out, kEnumNetworkElementIid, [&]() -> ComPtr<IUnknown> {
    const NetworkElementMakers& makers = services_.elements;
    switch (static_cast<NetworkElementType>(element_type)) {
      case NetworkElementType::kEdge:
        if (!makers.all_edges) ThrowComError(E_NOTIMPL);
        // No source id means the edges of all levels; QueryElementsBySource gives the same maker
        // the id of one level.
        return makers.all_edges(*this, std::nullopt);
      case NetworkElementType::kJunction:
        if (!makers.junctions) ThrowComError(E_NOTIMPL);
        return makers.junctions(*this, Junctions().CreateJunctionCollection());
      case NetworkElementType::kTurn:
        if (!makers.turns) ThrowComError(E_NOTIMPL);
        return makers.turns(*this, Turns().GetTurnEnum());
    }
    // Reached only for a type that is none of the three.
    ThrowComError(E_UNEXPECTED);
  });
}

HRESULT JVXNetworkDataset::QueryElementsByOIDs(uint32_t source_id, ILongArray* oids,
                                               IEnumNetworkElement** out) {
  if (!oids) return E_POINTER;
  return HandOutMade(out, kEnumNetworkElementIid, [&]() -> ComPtr<IUnknown> {
    const NetworkElementMakers& makers = services_.elements;
    if (IsJunctionSourceId(source_id)) {
      const auto junctions = MakeCounted<CJunctionCollection>();
      if (junction_source_.oid_lookup) {
        const int32_t count = Ask(oids, &ILongArray::GetCount);
        // The junctions are looked up now, in the order of the array, so the enumerator does not
        // depend on the host's array afterwards.
        for (int32_t i = 0; i < count; ++i) {
          const auto oid = static_cast<uint32_t>(Ask(oids, &ILongArray::GetElement, i));
          junctions->Add(Junctions().GetJunctionByIndex(oid));
        }
      }
      if (!makers.junctions) ThrowComError(E_NOTIMPL);
      return makers.junctions(*this, junctions);
    }
    if (IsTurnSourceId(source_id)) {
      CTurnSourceI& source = Turns();
      const auto turns = MakeCounted<CTurnColl>();
      const int32_t count = Ask(oids, &ILongArray::GetCount);
      // One OID can stand for several turns, and all are gathered before the enumerator is made.
      // If OID 7 has two turns and OID 9 has one, the list holds three records, those of 7 first.
      for (int32_t i = 0; i < count; ++i) {
        const auto oid = static_cast<uint32_t>(Ask(oids, &ILongArray::GetElement, i));
        const Counted<CTurnEnumI> of_feature =
            source.GetTurnsByOID(oid, CTurnSourceI::kTurnTableSource);
        while (const std::optional<TurnRecord> turn = of_feature->Next()) turns->push_back(*turn);
      }
      if (!makers.turns) ThrowComError(E_NOTIMPL);
      return makers.turns(*this, MakeCounted<CTurnEnum>(Counted<const CTurnColl>(turns)));
    }
    if (!makers.edges_of_features) ThrowComError(E_NOTIMPL);
    // For edges nothing is gathered here: the maker gets the array itself and finds the edges of
    // its features.
    return makers.edges_of_features(*this, source_id, *oids);
  });
}

HRESULT JVXNetworkDataset::QueryElementsBySource(uint32_t source_id, IEnumNetworkElement** out) {
  if (IsJunctionSourceId(source_id)) {
    // The flag bit alone is not enough: an id with the junction flag that differs from that of the
    // network's junction source is refused. Turns are treated likewise below.
    if (source_id != junction_source_.id) return E_INVALIDARG;
    return QueryElementsByType(static_cast<int32_t>(NetworkElementType::kJunction), out);
  }
  if (IsTurnSourceId(source_id)) {
    if (source_id != turn_source_.id) return E_INVALIDARG;
    return QueryElementsByType(static_cast<int32_t>(NetworkElementType::kTurn), out);
  }
  return HandOutMade(out, kEnumNetworkElementIid, [&] {
    // The level itself is not used. The call is here so that an id that it rejects fails before an
    // enumerator is made.
    EdgeLevel(source_id);
    if (!services_.elements.all_edges) ThrowComError(E_NOTIMPL);
    return services_.elements.all_edges(*this, source_id);
  });
}

HRESULT JVXNetworkDataset::GetElementTimeZone(INetworkElement* element, uint32_t* out) {
  if (!element) return HolCoreUtil::ChainError(E_INVALIDARG, INetworkQuery2::kIid);
  if (!out) return HolCoreUtil::ChainError(E_POINTER, INetworkQuery2::kIid);
  // Whether zones are in use is settled before the element is examined, so in a network without
  // them even a foreign or unbound element gives this error.
  if (!time_zones_in_use_) {
    return HolCoreUtil::ChainError(kErrorTimeZonesNotInUse, INetworkQuery2::kIid);
  }
  // The common binding is enough, as edges, junctions and turns all answer GetTimeZoneID.
  const auto binding = BindingOf<IJVXNetworkElement>(element);
  if (!binding) return HolCoreUtil::ChainError(E_NOINTERFACE, INetworkQuery2::kIid);
  VARIANT_BOOL set = VARIANT_FALSE;
  // An unbound element has no place and so no zone; a failure to tell is treated in the same way.
  if (FAILED(binding->IsEIDSet(&set)) || !set) {
    return HolCoreUtil::ChainError(kErrorElementNotBound, INetworkQuery2::kIid);
  }
  const HRESULT result = binding->GetTimeZoneID(out);
  return FAILED(result) ? HolCoreUtil::ChainError(result, INetworkQuery2::kIid) : result;
}

HRESULT JVXNetworkDataset::ZoneLocalToUtc(uint32_t zone, double local, double* out) {
  if (!out) return HolCoreUtil::ChainError(E_POINTER, INetworkQuery2::kIid);
  // Without zones the time is returned unchanged, whatever the zone. This test must also stay
  // ahead of the next line, which uses the converter without checking that there is one.
  if (!time_zones_in_use_) return HandOut(out, local);
  const std::optional<double> utc = zone_converter_->LocalToUtc(zone, local);
  if (!utc) return HolCoreUtil::ChainError(E_INVALIDARG, INetworkQuery2::kIid);
  return HandOut(out, *utc);
}

HRESULT JVXNetworkDataset::ZoneUtcToLocal(uint32_t zone, double utc, double* out) {
  if (!out) return HolCoreUtil::ChainError(E_POINTER, INetworkQuery2::kIid);
  // As in ZoneLocalToUtc, the early answer keeps the converter from being used while zones are
  // off.
  if (!time_zones_in_use_) return HandOut(out, utc);
  const std::optional<double> local = zone_converter_->UtcToLocal(zone, utc);
  // An empty result means that the converter could not convert this time in this zone.
  if (!local) return HolCoreUtil::ChainError(E_INVALIDARG, INetworkQuery2::kIid);
  return HandOut(out, *local);
}

HRESULT JVXNetworkDataset::GetTrafficWindow(double reserved, double span, double* start,
                                            double* end) {
  if (!start || !end) return HolCoreUtil::ChainError(E_POINTER, INetworkQuery3::kIid);
  // A network without a live feed has no window, and leaves both as they are.
  if (!live_traffic_) return S_OK;
  return Guard([&] {
    const HRESULT result =
        RefreshTrafficTimeWindow(live_traffic_->refresher->holder(), reserved, span, start, end);
    return FAILED(result) ? HolCoreUtil::ChainError(result, INetworkQuery3::kIid) : result;
  });
}

HRESULT JVXNetworkDataset::ReservedImpl1() {
  return HolCoreUtil::ChainError(E_FAIL, INetworkQueryImpl::kIid);
}

HRESULT JVXNetworkDataset::ReservedImpl2() {
  return HolCoreUtil::ChainError(E_FAIL, INetworkQueryImpl::kIid);
}

HRESULT JVXNetworkDataset::QueryTrafficEdges(uint32_t source_id, ILongArray* oids,
                                             int32_t attribute, ITimeQuery* query,
                                             IEnumTrafficNetworkEdge** out) {
  // Cleared before any test, so that the host holds null after every failure.
  if (out) *out = nullptr;
  const HRESULT result = Guard([&] {
    NetworkLevelRecord& level = EdgeLevel(source_id);
    // Called only for its check: an attribute id that it rejects gets that error, and not the one
    // below for an attribute that exists but carries no traffic.
    Attribute(attribute);
    if (static_cast<uint32_t>(attribute) != traffic_attribute_) {
      ThrowComError(kErrorPropertyNotSettable);
    }
    if (!oids || !query) ThrowComError(E_INVALIDARG);
    const ComPtr<ITime> time = Ask(query, &ITimeQuery::GetTime);
    if (!time) ThrowComError(E_INVALIDARG);
    double date = Ask(time, &ITime::GetDate);
    // The range is tested on the time as the host gave it, before any conversion to UTC.
    if (!IsQueryTime(date)) ThrowComError(E_INVALIDARG);
    // The null output comes last, so a bad level, attribute or time is reported in preference to
    // it.
    if (!out) ThrowComError(E_POINTER);

    // The traffic of a time told in a zone is read in UTC, on a copy of the host's time.
    if (const ComPtr<ITimeReference> zone = Ask(query, &ITimeQuery::GetTimeReference);
        zone && time_zones_in_use_) {
      const ComPtr<ITime> utc = Ask(time.As<IClone>(), &IClone::Clone).As<ITime>();
      // ToUtc changes the time object that it is given, so the date has to be read from the copy
      // again afterwards.
      ThrowIfFailed(zone->ToUtc(utc.get()));
      date = Ask(utc, &ITime::GetDate);
    }

    // A level without the traffic speed has no traffic, and its enumerator no edges.
    Counted<CNetworkLevelI> engine_level;
    uint32_t weight = 0;
    // The weights are indexed by level number. With two entries, levels 0 and 1 have a traffic
    // speed, while level 2 goes on with a null engine level and weight 0.
    if (source_id < traffic_speed_weights_.size()) {
      engine_level = network_->GetLevel(source_id);
      weight = traffic_speed_weights_[source_id];
    }
    return HandOut(out, MakeTrafficEdgeEnum(level.edges, engine_level, weight, date, oids));
  });
  return FAILED(result) ? HolCoreUtil::ChainError(result, INetworkQueryImpl::kIid) : result;
}

HRESULT JVXNetworkDataset::GetMaxEID(int32_t element_type, int64_t* out) {
  if (!out) return E_POINTER;
  uint32_t eid = 0;
  const HRESULT result = GetMaxEID(element_type, &eid);
  // The wider value is written only on success; after a failure the host's variable stays as it
  // was. The widening is unsigned, so 0xFFFFFFFF arrives as 4294967295 and not as -1.
  if (SUCCEEDED(result)) *out = eid;
  return result;
}

HRESULT JVXNetworkDataset::QueryEdgeByEID(int64_t eid, EdgeDirection direction,
                                          INetworkElement* element) {
  return QueryEdgeByEID(static_cast<uint32_t>(eid), direction, element);
}

HRESULT JVXNetworkDataset::QueryJunctionByEID(int64_t eid, INetworkElement* element) {
  return QueryJunctionByEID(static_cast<uint32_t>(eid), element);
}

HRESULT JVXNetworkDataset::QueryTurnByEID(int64_t eid, INetworkElement* element) {
  return QueryTurnByEID(static_cast<uint32_t>(eid), element);
}

HRESULT JVXNetworkDataset::QueryElementsByOID(uint32_t source_id, int64_t oid,
                                              IEnumNetworkElement** out) {
  return QueryElementsByOID(source_id, static_cast<uint32_t>(oid), out);
}

HRESULT JVXNetworkDataset::QueryEdgesByOIDAtPosition(uint32_t source_id, int64_t oid,
                                                     double position, IEnumNetworkElement** out) {
  // This form has no `exact` argument and takes the exact path, so the edges come from
  // CollectFeatureEdges. The cast of the OID is also what selects the other overload.
  return QueryEdgesByOIDAtPosition(source_id, static_cast<uint32_t>(oid), position, VARIANT_TRUE,
                                   out);
}

HRESULT JVXNetworkDataset::QueryEdgesByOIDRange(uint32_t source_id, int64_t oid, double from,
                                                double to, IEnumNetworkElement** out) {
  return QueryEdgesByOIDRange(source_id, static_cast<uint32_t>(oid), from, to, out);
}

HRESULT JVXNetworkDataset::QueryElementsByOIDs(uint32_t source_id, IInt64Array* oids,
                                               IEnumNetworkElement** out) {
  if (!oids || !out) return E_POINTER;
  return Guard([&] {
    // The other overload reads an ILongArray, so the OIDs are copied into a new host array of that
    // type.
    const auto narrow = CreateHostInstance<ILongArray>(kLongArrayClass);
    const int32_t count = Ask(oids, &IInt64Array::GetCount);
    for (int32_t i = 0; i < count; ++i) {
      int64_t oid = 0;
      // An entry that cannot be read is left out and the rest go on; an entry that cannot be added
      // ends the query with that error.
      if (SUCCEEDED(oids->GetElement(i, &oid))) {
        ThrowIfFailed(narrow->Add(static_cast<int32_t>(oid)));
      }
    }
    return QueryElementsByOIDs(source_id, narrow.get(), out);
  });
}

// The edge of a feature on the level of `source_id`, in the direction of its shape, and the edges
// that carry it on every level above, all whole.
void JVXNetworkDataset::CollectFeatureEdges(uint32_t source_id, uint32_t oid, CEdgeCursor& edges) {
  // An unknown level throws here, before the cursor has received anything.
  NetworkLevelRecord& first = EdgeLevel(source_id);
  // A feature that the level lacks has no edges.
  const std::optional<DirectedEdgeOfRecord> found =
      FindDirectedEdgeOfRecord(*first.edges, oid, /*stored_order=*/true);
  if (!found) return;
  DirectedEdge edge = found->edge;
  // This flag stays that of the first edge during the whole climb, as the measure of the shape's
  // direction for every level above.
  bool against = first.edges->IsReversed(edge);
  edges.push_back({source_id, {.edge = edge, .against = against}});
  CEdgeSourceI* level = first.edges.get();
  // The climb ends at the first level whose edge has no counterpart above.
  while (const std::optional<LevelEdgePart> upper = level->GetUpperLevelEdge(edge)) {
    NetworkLevelRecord& above = EdgeLevel(upper->level);
    edge = upper->part.edge;
    // An upper edge that runs against the shape where the first edge does not, or the reverse, is
    // replaced by its opposite. The turned edge is then the one stored and the one asked for its
    // own upper edge, so the direction holds from level to level.
    if (upper->part.against != against) edge = Opposite(edge);
    edges.push_back({upper->level, {.edge = edge, .against = above.edges->IsReversed(edge)}});
    // An edge number has meaning only within its level, so the source must move up together with
    // the edge.
    level = above.edges.get();
  }
}

}  // namespace jvx
