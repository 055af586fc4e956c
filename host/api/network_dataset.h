// A routable network as the host sees it: its attributes and sources, and the queries that hand out
// its elements, enumerators and forward stars. The element, enumerator and forward-star interfaces
// are declared with the elements (host/api/network_elements.h).

#pragma once

#include <cstdint>

#include "host/api/collections.h"
#include "host/api/datasets.h"
#include "host/api/network_attributes.h"
#include "host/api/objects.h"

struct IEnumNetworkElement;
struct IEnumTrafficNetworkEdge;
struct INetworkElement;
struct INetworkForwardStar;
struct INetworkForwardStarAdjacencies;

inline constexpr GUID kEnumNetworkElementIid = MakeGuid("CAE89BA8-0B3B-439F-89F3-430C3FAB0182");
inline constexpr GUID kEnumTrafficNetworkEdgeIid = MakeGuid("58B940D2-6DD4-4ABB-BB9A-200489ACB3C8");
inline constexpr GUID kNetworkElementIid = MakeGuid("ED843586-99B4-4E36-9684-5BEC34938906");
inline constexpr GUID kNetworkForwardStarIid = MakeGuid("FDE593A2-8E96-40C8-8AB2-6DA6D60AF9B9");
inline constexpr GUID kNetworkForwardStarAdjacenciesIid =
    MakeGuid("F7B90A86-48DB-46FE-AF94-869E19B9FE75");

// The host's array of 32-bit and of 64-bit integers.
struct ILongArray : IUnknown {
  static constexpr GUID kIid = MakeGuid("54F9FFB6-E91F-11D2-9F81-00C04F8ECE27");

  virtual HRESULT GetCount(int32_t* count) = 0;
  virtual HRESULT GetElement(int32_t index, int32_t* value) = 0;
  virtual HRESULT Add(int32_t value) = 0;
};
inline constexpr GUID kLongArrayClass = MakeGuid("98BFB808-E91F-11D2-9F81-00C04F8ECE27");

struct IInt64Array : IUnknown {
  static constexpr GUID kIid = MakeGuid("2B0F0C1E-7A3D-4C55-9E2B-3F6B2D5C8A10");

  virtual HRESULT GetCount(int32_t* count) = 0;
  virtual HRESULT GetElement(int32_t index, int64_t* value) = 0;
  virtual HRESULT Add(int64_t value) = 0;
};
inline constexpr GUID kInt64ArrayClass = MakeGuid("6D1E7A40-58C2-4B8F-A0D3-9B1C2E4F5A61");

struct INetworkDataset : IUnknown {
  static constexpr GUID kIid = kNetworkDatasetIid;

  virtual HRESULT GetReservedFlag(VARIANT_BOOL* flag) = 0;
  // Always 3: a network that the library builds.
  virtual HRESULT GetNetworkType(int32_t* type) = 0;
  virtual HRESULT GetSupportsTurns(VARIANT_BOOL* supports) = 0;
  virtual HRESULT GetAttributeByID(int32_t id, INetworkAttribute** attribute) = 0;
  virtual HRESULT GetAttributeByName(LPCOLESTR name, INetworkAttribute** attribute) = 0;
  virtual HRESULT GetAttributeCount(uint32_t* count) = 0;
  virtual HRESULT GetAttribute(int32_t index, INetworkAttribute** attribute) = 0;
  virtual HRESULT GetSourceByID(uint32_t id, INetworkSource** source) = 0;
  virtual HRESULT GetSourceByName(LPCOLESTR name, INetworkSource** source) = 0;
  virtual HRESULT GetSourceCount(uint32_t* count) = 0;
  virtual HRESULT GetSource(int32_t index, INetworkSource** source) = 0;
  // Always 1: built.
  virtual HRESULT GetBuildState(int32_t* state) = 0;
};

// Element types are NetworkElementType; other values answer as the operation says.
struct INetworkQuery : IUnknown {
  static constexpr GUID kIid = MakeGuid("73BED6FC-FDA9-45B0-A82D-1B42D52A26D0");

  virtual HRESULT GetMaxEID(int32_t element_type, uint32_t* eid) = 0;
  virtual HRESULT GetJunctionLevelTotal(uint32_t* total) = 0;
  virtual HRESULT GetElementCount(int32_t element_type, uint32_t* count) = 0;
  virtual HRESULT GetTurnCount(uint32_t* count) = 0;
  virtual HRESULT CreateForwardStar(INetworkForwardStar** star) = 0;
  virtual HRESULT CreateForwardStarAdjacencies(INetworkForwardStarAdjacencies** adjacencies) = 0;
  virtual HRESULT CreateNetworkElement(int32_t element_type, INetworkElement** element) = 0;
  // Direction 1 runs along the edge's shape, 2 against it.
  virtual HRESULT QueryEdgeByEID(uint32_t eid, EdgeDirection direction,
                                 INetworkElement* element) = 0;
  virtual HRESULT QueryJunctionByEID(uint32_t eid, INetworkElement* element) = 0;
  virtual HRESULT QueryTurnByEID(uint32_t eid, INetworkElement* element) = 0;
  virtual HRESULT QueryElementsByOID(uint32_t source_id, uint32_t oid,
                                     IEnumNetworkElement** elements) = 0;
  // Positions are fractions of the feature's shape.
  virtual HRESULT QueryEdgesByOIDAtPosition(uint32_t source_id, uint32_t oid, double position,
                                            VARIANT_BOOL exact, IEnumNetworkElement** edges) = 0;
  virtual HRESULT QueryEdgesByOIDRange(uint32_t source_id, uint32_t oid, double from, double to,
                                       IEnumNetworkElement** edges) = 0;
  virtual HRESULT QueryElementsByType(int32_t element_type, IEnumNetworkElement** elements) = 0;
  virtual HRESULT QueryElementsByOIDs(uint32_t source_id, ILongArray* oids,
                                      IEnumNetworkElement** elements) = 0;
  virtual HRESULT QueryElementsBySource(uint32_t source_id, IEnumNetworkElement** elements) = 0;
  virtual HRESULT ReservedQuery1(uint32_t source_id, IUnknown* argument, IUnknown** out) = 0;
  virtual HRESULT ReservedQuery2(uint32_t source_id, IUnknown* argument, IUnknown** out) = 0;
};

struct INetworkQuery2 : Extends<INetworkQuery> {
  static constexpr GUID kIid = MakeGuid("F5C55877-9FBE-47DC-92CD-B49037605B9F");

  virtual HRESULT GetElementTimeZone(INetworkElement* element, uint32_t* zone) = 0;
  // Times are OLE dates.
  virtual HRESULT ZoneLocalToUtc(uint32_t zone, double local, double* utc) = 0;
  virtual HRESULT ZoneUtcToLocal(uint32_t zone, double utc, double* local) = 0;
};

struct INetworkQuery3 : Extends<INetworkQuery2> {
  static constexpr GUID kIid = MakeGuid("C8451F72-CA7E-47D1-8E07-D545073DEDCE");

  // The span of time for which the live traffic feed has values. Without a feed the outputs are
  // left as they are.
  virtual HRESULT GetTrafficWindow(double reserved, double span, double* start, double* end) = 0;
};

// The edges of a list of features that carry traffic at a time, with the state of each direction.
struct IEnumTrafficNetworkEdge : IUnknown {
  static constexpr GUID kIid = kEnumTrafficNetworkEdgeIid;

  virtual HRESULT Reset() = 0;
  // The EID of the next feature's edge that carries traffic; -1 and S_FALSE at the end.
  virtual HRESULT Next(int32_t* eid) = 0;
  // Of the current edge in `direction`: whether it has traffic, whether that
  // traffic is live, whether the live value is the one in use, and its speed as a share of the
  // stored speed, at most 1. E_FAIL before the first next; once the list is done, the last feature
  // stays the current one.
  virtual HRESULT QueryTrafficState(EdgeDirection direction, VARIANT_BOOL* traffic,
                                    VARIANT_BOOL* live, VARIANT_BOOL* live_in_use,
                                    double* ratio) = 0;
};

struct ITimeQuery;

struct INetworkQueryImpl : IUnknown {
  static constexpr GUID kIid = MakeGuid("903192F8-0E91-4E83-AFFB-0E42FB1A1BCB");

  // Both always fail with E_FAIL.
  virtual HRESULT ReservedImpl1() = 0;
  virtual HRESULT ReservedImpl2() = 0;
  // The edges of level `source_id` of the features `oids` that have traffic for the traffic
  // attribute at the query's time.
  virtual HRESULT QueryTrafficEdges(uint32_t source_id, ILongArray* oids, int32_t attribute,
                                    ITimeQuery* query, IEnumTrafficNetworkEdge** edges) = 0;
};

// INetworkQuery with 64-bit ids, of which the low 32 bits count.
struct INetworkQuery64 : IUnknown {
  static constexpr GUID kIid = MakeGuid("7EE5E023-6EB5-4BEB-84CD-660F1046BC6F");

  virtual HRESULT GetMaxEID(int32_t element_type, int64_t* eid) = 0;
  virtual HRESULT QueryEdgeByEID(int64_t eid, EdgeDirection direction,
                                 INetworkElement* element) = 0;
  virtual HRESULT QueryJunctionByEID(int64_t eid, INetworkElement* element) = 0;
  virtual HRESULT QueryTurnByEID(int64_t eid, INetworkElement* element) = 0;
  virtual HRESULT QueryElementsByOID(uint32_t source_id, int64_t oid,
                                     IEnumNetworkElement** elements) = 0;
  virtual HRESULT QueryEdgesByOIDAtPosition(uint32_t source_id, int64_t oid, double position,
                                            IEnumNetworkElement** edges) = 0;
  virtual HRESULT QueryEdgesByOIDRange(uint32_t source_id, int64_t oid, double from, double to,
                                       IEnumNetworkElement** edges) = 0;
  virtual HRESULT QueryElementsByOIDs(uint32_t source_id, IInt64Array* oids,
                                      IEnumNetworkElement** elements) = 0;
};

struct IFeatureClassContainer : IUnknown {
  static constexpr GUID kIid = kFeatureClassContainerIid;

  virtual HRESULT GetClass(int32_t index, IFeatureClass** feature_class) = 0;
  virtual HRESULT GetClassByID(int32_t object_class_id, IFeatureClass** feature_class) = 0;
  virtual HRESULT GetClassByName(LPCOLESTR name, IFeatureClass** feature_class) = 0;
  virtual HRESULT GetClassCount(int32_t* count) = 0;
  virtual HRESULT GetClassEnumerator(IUnknown** classes) = 0;
};

// The data element that describes a dataset.
inline constexpr GUID kDataElementIid = MakeGuid("29FBED10-A332-11D5-931B-0080C71A3226");

struct IDatasetComponent : IUnknown {
  static constexpr GUID kIid = MakeGuid("5F636F00-4B3C-46EB-A684-C2D746357061");

  virtual HRESULT GetDataElement(IUnknown** element) = 0;
  virtual HRESULT GetParentDataset(IDataset** parent) = 0;
};

struct IDatasetComponent2 : Extends<IDatasetComponent> {
  static constexpr GUID kIid = MakeGuid("06422A95-1F61-4E3C-9523-BCDAE837DDCB");

  // -1 unless the host has given the dataset an id.
  virtual HRESULT GetDatasetID(int32_t* id) = 0;
};
