// The elements of a network as the host walks it: edges, junctions and turns, the enumerators that
// list them, and the forward star that answers which edges may be taken next from a junction.
//
// Positions are fractions of an edge's shape, 0 to 1. Times are OLE dates. An element that has not
// been bound to a network element answers most questions with 0x8004227B.

#pragma once

#include <cstdint>

#include "host/api/geometry.h"
#include "host/api/network_attributes.h"
#include "host/api/network_dataset.h"
#include "platform/com/dispatch.h"

// The host's point geometry.
struct IPoint : Extends<IGeometry> {
  static constexpr GUID kIid = MakeGuid("BB78D3D1-5A9B-4C3E-8E41-6F0A2C9D1E55");

  virtual HRESULT PutCoords(double x, double y) = 0;
  virtual HRESULT QueryCoords(double* x, double* y) = 0;
};
inline constexpr GUID kPointClass = MakeGuid("00A5CB41-52DA-11D0-A8F2-00608C85EDE5");

// The host's list of doubles.
struct IDoubleArray : IUnknown {
  static constexpr GUID kIid = MakeGuid("2A6C0E7B-9D31-4F58-B2A4-7E19C8D05F36");

  virtual HRESULT GetCount(int32_t* count) = 0;
  virtual HRESULT GetElement(int32_t index, double* value) = 0;
  virtual HRESULT Remove(int32_t index) = 0;
  virtual HRESULT RemoveAll() = 0;
  virtual HRESULT Insert(int32_t index, double value) = 0;
  virtual HRESULT Add(double value) = 0;
};

// How the time of an attribute value is meant.
enum class NetworkTimeUsage : int32_t { kDeparture = 1, kArrival = 2 };

// What a forward star does with the way back along the arriving edge.
enum class BacktrackPolicy : uint32_t {
  kNever = 0,
  kAlways = 1,
  kAtDeadEnds = 2,
  kAtDeadEndsAndIntersections = 3,
};
constexpr bool IsBacktrackPolicy(BacktrackPolicy policy) {
  return policy <= BacktrackPolicy::kAtDeadEndsAndIntersections;
}

// How an adjustment changes an attribute value.
enum class AdjustmentKind : int32_t { kScale = 0, kAdd = 1, kReplace = 2 };
constexpr bool IsAdjustmentKind(AdjustmentKind kind) {
  return kind >= AdjustmentKind::kScale && kind <= AdjustmentKind::kReplace;
}

struct INetworkElement : Extends<IDispatch> {
  static constexpr GUID kIid = kNetworkElementIid;

  virtual HRESULT GetEID(uint32_t* eid) = 0;
  virtual HRESULT GetElementType(NetworkElementType* type) = 0;
  virtual HRESULT GetSourceID(uint32_t* source_id) = 0;
  virtual HRESULT GetOID(uint32_t* oid) = 0;
  virtual HRESULT GetAttributeValue(int32_t attribute, VARIANT* value) = 0;
  virtual HRESULT GetAttributeValueByName(LPCOLESTR name, VARIANT* value) = 0;
};

// The same ids in 64 bits.
struct INetworkElement64 : IUnknown {
  static constexpr GUID kIid = MakeGuid("3FC192F4-D423-4B49-AE4E-407D6A9AA62E");

  virtual HRESULT GetEID64(int64_t* eid) = 0;
  virtual HRESULT GetOID64(int64_t* oid) = 0;
};

struct INetworkEdge : Extends<INetworkElement> {
  static constexpr GUID kIid = MakeGuid("EADCD556-0857-41D9-9714-03B0DBB16DFB");

  virtual HRESULT GetDirection(EdgeDirection* direction) = 0;
  // Either may be null, not both.
  virtual HRESULT QueryPositions(double* from, double* to) = 0;
  // Degrees; 0 where the edge has none.
  virtual HRESULT GetFromAzimuth(double* azimuth) = 0;
  virtual HRESULT GetToAzimuth(double* azimuth) = 0;
  // 0 none, 1 only with the edges of its own turns, 2 with every turn.
  virtual HRESULT GetTurnParticipationType(int32_t* kind) = 0;
  virtual HRESULT MapPosition(double position, double* mapped) = 0;
  virtual HRESULT GetTurnCount(int32_t* count) = 0;
  virtual HRESULT QueryTurn(int32_t index, INetworkElement* turn) = 0;
  virtual HRESULT QueryOppositeEdge(INetworkElement* edge) = 0;
  // Either may be null, not both.
  virtual HRESULT QueryJunctions(INetworkElement* from, INetworkElement* to) = 0;
};

struct INetworkEdge2 : Extends<INetworkEdge> {
  static constexpr GUID kIid = MakeGuid("97669D60-6FEA-450D-AAD4-A917F19FD420");

  virtual HRESULT GetAttributeValueOfPart(double from, double to, int32_t attribute,
                                          VARIANT* value) = 0;
  virtual HRESULT GetAttributeValueAtTime(int32_t attribute, double time, NetworkTimeUsage usage,
                                          VARIANT* value) = 0;
  virtual HRESULT GetAttributeValueOfPartAtTime(double from, double to, int32_t attribute,
                                                double time, NetworkTimeUsage usage,
                                                VARIANT* value) = 0;
  virtual HRESULT IsUpperLevelEdge(VARIANT_BOOL* upper) = 0;
  virtual HRESULT HasUpperEdge(VARIANT_BOOL* has) = 0;
  // The edge of the level above that holds this one, and where on it this one lies.
  virtual HRESULT QueryUpperEdge(INetworkElement* edge, double* from, double* to) = 0;
  // The parts of level 0 that make up an edge of a level above.
  virtual HRESULT GetLowerPartCount(int32_t* count) = 0;
  virtual HRESULT QueryLowerPart(int32_t index, INetworkElement* edge) = 0;
};

struct INetworkJunction : Extends<INetworkElement> {
  static constexpr GUID kIid = MakeGuid("E3D2D64E-C620-4262-888A-DC724A82F62D");

  virtual HRESULT GetEdgeCount(int32_t* count) = 0;
  virtual HRESULT GetTurnCount(int32_t* count) = 0;
  // `as_stored` false gives the edge in its other direction.
  virtual HRESULT QueryEdge(int32_t index, VARIANT_BOOL as_stored, INetworkElement* edge) = 0;
  virtual HRESULT QueryTurn(int32_t index, INetworkElement* turn) = 0;
  virtual HRESULT QueryPoint(IPoint* point) = 0;
};

struct INetworkJunction2 : Extends<INetworkJunction> {
  static constexpr GUID kIid = MakeGuid("10C79F21-F00B-4F1F-B6D3-372C8DC3C129");

  virtual HRESULT GetAttributeValueAtTime(int32_t attribute, double time, NetworkTimeUsage usage,
                                          VARIANT* value) = 0;
};

struct INetworkTurn : Extends<INetworkElement> {
  static constexpr GUID kIid = MakeGuid("E284790C-E7B0-40C5-8EA8-146323BEDEFA");

  // 1 for a turn of the network's turn data, 0 for one known only by its edges.
  virtual HRESULT GetIsStoredTurn(int32_t* stored) = 0;
  virtual HRESULT QueryJunction(INetworkElement* junction) = 0;
  // Degrees from 0 to 360.
  virtual HRESULT GetAngle(double* angle) = 0;
  virtual HRESULT GetEdgeCount(int32_t* count) = 0;
  virtual HRESULT QueryEdge(int32_t index, INetworkElement* edge) = 0;
};

struct INetworkTurn2 : Extends<INetworkTurn> {
  static constexpr GUID kIid = MakeGuid("FC74A0BD-1FA9-4669-A9FE-02833FF07547");

  virtual HRESULT GetAttributeValueAtTime(int32_t attribute, double time, NetworkTimeUsage usage,
                                          VARIANT* value) = 0;
};

struct IEnumNetworkElement : IUnknown {
  static constexpr GUID kIid = kEnumNetworkElementIid;

  virtual HRESULT Reset() = 0;
  // Null at the end.
  virtual HRESULT Next(INetworkElement** element) = 0;
};

// The answer of a forward star, which the host makes once and hands to every query.
struct INetworkForwardStarAdjacencies : IUnknown {
  static constexpr GUID kIid = kNetworkForwardStarAdjacenciesIid;

  virtual HRESULT GetCount(uint32_t* count) = 0;
  // The junction of the query.
  virtual HRESULT QueryFromJunction(INetworkElement* junction) = 0;
  virtual HRESULT QueryEdge(int32_t index, INetworkElement* edge, double* from, double* to) = 0;
  // `stop` is VARIANT_TRUE when the search must not go on through the junction.
  virtual HRESULT QueryToJunction(int32_t index, INetworkElement* junction, VARIANT_BOOL* stop) = 0;
  virtual HRESULT QueryTurn(int32_t index, INetworkElement* turn) = 0;
  virtual HRESULT HasTurn(int32_t index, VARIANT_BOOL* has) = 0;
  // Whether the query left out an edge for a turn or for the way back.
  virtual HRESULT GetIsExcluded(VARIANT_BOOL* excluded) = 0;
};

struct INetworkForwardStar : IUnknown {
  static constexpr GUID kIid = kNetworkForwardStarIid;

  // `arriving` and `exterior` may be null.
  virtual HRESULT QueryAdjacencies(INetworkElement* junction, INetworkElement* arriving,
                                   INetworkElement* exterior,
                                   INetworkForwardStarAdjacencies* adjacencies) = 0;
  virtual HRESULT IsRestricted(INetworkElement* element, VARIANT_BOOL* restricted) = 0;
};

struct INetworkForwardStarSetup : IUnknown {
  static constexpr GUID kIid = MakeGuid("D68A2A0C-F2B9-47AF-8AE6-811513349546");

  virtual HRESULT GetBacktrack(BacktrackPolicy* policy) = 0;
  virtual HRESULT PutBacktrack(BacktrackPolicy policy) = 0;
  virtual HRESULT GetIsForwardTraversal(VARIANT_BOOL* forward) = 0;
  virtual HRESULT PutIsForwardTraversal(VARIANT_BOOL forward) = 0;
  virtual HRESULT GetNetwork(INetworkDataset** network) = 0;
  virtual HRESULT PutReservedSetting1(IUnknown* value) = 0;
  virtual HRESULT PutReservedSetting2(IUnknown* value) = 0;
  virtual HRESULT AddRestrictionAttribute(INetworkAttribute* attribute) = 0;
  virtual HRESULT GetRestrictionAttribute(int32_t index, INetworkAttribute** attribute) = 0;
  virtual HRESULT GetRestrictionAttributeCount(uint32_t* count) = 0;
  virtual HRESULT RemoveRestrictionAttribute(int32_t index) = 0;
  virtual HRESULT PutHierarchyAttribute(INetworkAttribute* attribute) = 0;
  virtual HRESULT GetHierarchyAttribute(INetworkAttribute** attribute) = 0;
  virtual HRESULT PutMaxTraversableHierarchyValue(uint32_t value) = 0;
  virtual HRESULT GetMaxTraversableHierarchyValue(uint32_t* value) = 0;
  virtual HRESULT GetIsTraversable(INetworkElement* element, VARIANT_BOOL* traversable) = 0;
  virtual HRESULT PutIsTraversable(INetworkElement* element, VARIANT_BOOL traversable) = 0;
  virtual HRESULT PutIsTraversableForAll(IEnumNetworkElement* elements,
                                         VARIANT_BOOL traversable) = 0;
  virtual HRESULT PutIsTraversableForType(uint32_t element_type, VARIANT_BOOL traversable) = 0;
  // `direction` is one of an edge for edges, and kNone for the other kinds.
  virtual HRESULT QueryNonTraversable(uint32_t element_type, EdgeDirection direction,
                                      IEnumNetworkElement** elements) = 0;
};

struct INetworkForwardStarEx : IUnknown {
  static constexpr GUID kIid = MakeGuid("25C310EB-BFF3-4A47-A694-3F17E16FBFDA");

  virtual HRESULT QueryAdjacencies(INetworkElement* junction, INetworkElement* arriving,
                                   INetworkElement* exterior,
                                   INetworkForwardStarAdjacencies* adjacencies) = 0;
  virtual HRESULT QueryJunction(uint32_t eid, INetworkElement* junction) = 0;
  virtual HRESULT QueryEdge(uint32_t eid, EdgeDirection direction, INetworkElement* edge) = 0;
  virtual HRESULT QueryTurn(uint32_t eid, INetworkElement* turn) = 0;
  // The stretch around `position` that the barriers leave open; each flag says whether it reaches
  // that end of the edge.
  virtual HRESULT QueryTraversableRange(INetworkElement* edge, double position, double* from,
                                        double* to, VARIANT_BOOL* to_start,
                                        VARIANT_BOOL* to_end) = 0;
  // The stretch around `position` over which the cost attribute adds up to `amount`.
  virtual HRESULT QueryPositionWindow(INetworkElement* edge, INetworkAttribute* attribute,
                                      double position, VARIANT amount, double* from,
                                      double* to) = 0;
  virtual HRESULT GetNetwork(INetworkDataset** network) = 0;
  virtual HRESULT GetBacktrack(BacktrackPolicy* policy) = 0;
  virtual HRESULT PutBacktrack(BacktrackPolicy policy) = 0;
  virtual HRESULT GetIsForwardTraversal(VARIANT_BOOL* forward) = 0;
  virtual HRESULT PutIsForwardTraversal(VARIANT_BOOL forward) = 0;
  virtual HRESULT AddRestrictionAttribute(INetworkAttribute* attribute) = 0;
  virtual HRESULT GetRestrictionAttribute(int32_t index, INetworkAttribute** attribute) = 0;
  virtual HRESULT GetRestrictionAttributeCount(uint32_t* count) = 0;
  virtual HRESULT RemoveAllRestrictionAttributes() = 0;
  virtual HRESULT GetHierarchyAttribute(INetworkAttribute** attribute) = 0;
  virtual HRESULT PutHierarchyAttribute(INetworkAttribute* attribute) = 0;
  virtual HRESULT GetMaxTraversableHierarchyValue(uint32_t* value) = 0;
  virtual HRESULT PutMaxTraversableHierarchyValue(uint32_t value) = 0;
  virtual HRESULT AddNonTraversableElement(INetworkElement* element) = 0;
  virtual HRESULT AddEdgeBarrier(INetworkElement* edge, double from, double to) = 0;
  virtual HRESULT MarkNonTraversable(INetworkElement* element) = 0;
  virtual HRESULT RemoveAllBarriers() = 0;
  virtual HRESULT AddJunctionAdjustment(INetworkElement* junction, INetworkAttribute* attribute,
                                        AdjustmentKind kind, VARIANT value) = 0;
  virtual HRESULT AddEdgeAdjustment(INetworkElement* edge, double from, double to,
                                    INetworkAttribute* attribute, AdjustmentKind kind,
                                    VARIANT value) = 0;
  virtual HRESULT AddTurnAdjustment(INetworkElement* turn, INetworkAttribute* attribute,
                                    AdjustmentKind kind, VARIANT value) = 0;
  virtual HRESULT RemoveAllAdjustments() = 0;
  virtual HRESULT IsRestricted(INetworkElement* element, VARIANT_BOOL* restricted) = 0;
};

struct INetworkForwardStarImpl : IUnknown {
  static constexpr GUID kIid = MakeGuid("EFCFEAD4-BF9A-4A42-8E4A-5714B6CAD61B");

  virtual HRESULT Reserved1() = 0;
  virtual HRESULT Reserved2() = 0;
  virtual HRESULT Reserved3() = 0;
  virtual HRESULT Reserved4() = 0;
  virtual HRESULT Reserved5() = 0;
  virtual HRESULT Reserved6() = 0;
  virtual HRESULT Reserved7() = 0;
  virtual HRESULT Reserved8() = 0;
  virtual HRESULT Reserved9() = 0;
  // Empties `bounds`, then adds the start and the end of each segment of the edge's adjustments.
  // S_FALSE when the edge has fewer than two.
  virtual HRESULT QueryAdjustmentSegments(uint32_t eid, EdgeDirection direction, int32_t attribute,
                                          IDoubleArray* bounds) = 0;
  virtual HRESULT Reserved11() = 0;
};
