// The network dataset's own interface, through which the objects it hands out (elements,
// enumerators, forward stars, evaluators) reach its levels, sources and attribute values, and the
// interfaces through which it binds an element to a network element.
//
// Every holder of IJVXNetworkHelper keeps the dataset alive. Everything here runs on the dataset's
// apartment thread. The value operations allocate nothing.

#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <span>

#include "base/counted.h"
#include "host/api/network_dataset.h"
#include "network/edge_cursor.h"
#include "network/junctions/macro_junction.h"
#include "network/time/timed_value.h"
#include "network/turn/record.h"
#include "platform/com/com_error.h"
#include "platform/com/variant.h"

namespace jvx {

struct AdjustmentReference;
class CEdgeSourceI;
class CForwardStarAdjustmentsContainer;
class CJunctionSourceI;
class CTurnSourceI;

// Source ids: the edges of level L have id L; the junctions and the turns have these.
inline constexpr uint32_t kSourceLevelMask = 0xFF;
inline constexpr uint32_t kJunctionSourceFlag = 0x200;
inline constexpr uint32_t kTurnSourceFlag = 0x400;
// The source id of an element that is not bound.
inline constexpr uint32_t kUnboundSourceId = 0xFFFFFFFF;

// The span of time in OLE dates during which a value holds.
struct ValidityInterval {
  double from = -std::numeric_limits<double>::max();
  double to = std::numeric_limits<double>::max();

  bool operator==(const ValidityInterval&) const = default;
};

// A stretch of an edge in fractions of it, 0 to 1.
struct FractionSpan {
  double from = 0;
  double to = 1;
};

struct IJVXNetworkHelper : IUnknown {
  static constexpr GUID kIid = MakeGuid("3E44D80A-2004-452D-8F96-D46F631B62EB");

  virtual HRESULT GetNetworkLevelCount(uint32_t* count) = 0;
  // E_INVALIDARG for an index outside the levels.
  virtual HRESULT GetLevelNumber(int32_t level_index, uint32_t* level) = 0;

  // Each replaces what the holder held. A bad edge source id gives 0x80042262.
  virtual HRESULT GetEdgeSource(uint32_t source_id, Counted<CEdgeSourceI>* source) = 0;
  virtual HRESULT GetJunctionSource(Counted<CJunctionSourceI>* source) = 0;
  virtual HRESULT GetTurnSource(Counted<CTurnSourceI>* source) = 0;

  // New elements, not bound to anything.
  virtual HRESULT CreateEdgeElement(INetworkElement** element) = 0;
  virtual HRESULT CreateJunctionElement(INetworkElement** element) = 0;
  virtual HRESULT CreateTurnElement(INetworkElement** element) = 0;

  // Values of a stretch of a directed edge of the level, as a VARIANT of the attribute's data type,
  // VT_NULL for none. Restriction attributes give VT_BOOL. 0x80042289 for an attribute id that the
  // dataset lacks. The context of a cost value is handed to the edge source as it is.
  virtual HRESULT GetEdgeDescriptorValue(uint32_t source_id, DirectedEdge edge, int32_t attribute,
                                         const TimeQuery& when, FractionSpan span, VARIANT* value,
                                         ValidityInterval* validity) = 0;
  // Whether a restriction holds for a whole directed edge without a time: the VT_BOOL that
  // GetEdgeDescriptorValue answers, without the VARIANT. E_UNEXPECTED where that answers another
  // type.
  virtual HRESULT GetEdgeRestriction(uint32_t source_id, DirectedEdge edge, int32_t attribute,
                                     bool* restricted) = 0;
  // Whether any of the restrictions holds for the edge: GetEdgeRestriction for each in turn, until
  // one holds or one fails, in one call. False for none.
  virtual HRESULT GetEdgeRestrictions(uint32_t source_id, DirectedEdge edge,
                                      std::span<const int32_t> attributes, bool* restricted) = 0;
  // GetEdgeRestrictions for each of `edges` of one source, into `restricted` (one for each edge),
  // with the source and the attributes looked up once for all of them. S_FALSE, with `restricted`
  // undefined, where only the calls edge by edge tell it exactly: a restriction that compares with
  // a limit, which reads the host's parameter at each test, or one that fails. With S_OK, `stored`
  // (may be null) tells whether every verdict came from values stored in the network's files,
  // which stay as they are while it is open.
  virtual HRESULT GetRestrictionsOfEdges(uint32_t source_id, std::span<const DirectedEdge> edges,
                                         std::span<const int32_t> attributes,
                                         std::span<uint8_t> restricted, bool* stored) = 0;
  // Changes whenever values that the network computes from stored ones may have changed, as when
  // the host pushes road-group speeds: what was kept of them before is then out of date.
  virtual HRESULT GetStoredValuesVersion(uint32_t* version) = 0;
  virtual HRESULT GetEdgeCostValue(uint32_t source_id, DirectedEdge edge, int32_t attribute,
                                   const TimeQuery& when, FractionSpan span,
                                   const AdjustmentReference* context, VARIANT* value,
                                   ValidityInterval* validity) = 0;
  // 1 when the edge's value of the attribute may come from a time-dependent file, else 0.
  virtual HRESULT GetEdgeFieldState(uint32_t source_id, DirectedEdge edge, int32_t attribute,
                                    uint32_t* state) = 0;
  // Junctions have no stored attributes: the zero of the attribute's data type.
  virtual HRESULT GetJunctionValue(const MacroJunction& junction, int32_t attribute,
                                   VARIANT* value) = 0;
  virtual HRESULT GetTurnValue(const TurnRecord& turn, int32_t attribute, const TimeQuery& when,
                               VARIANT* value, ValidityInterval* validity) = 0;
  virtual HRESULT GetTurnFieldState(const TurnRecord& turn, int32_t attribute, uint32_t* state) = 0;

  // Bind an element that this dataset made. An edge or junction takes `context` with it, the
  // context of the forward star that hands it out or an empty one.
  virtual HRESULT BindEdgeElement(uint32_t source_id, const EdgePartRecord& part,
                                  const Counted<CForwardStarAdjustmentsContainer>& context,
                                  INetworkElement* element) = 0;
  virtual HRESULT BindJunctionElement(const MacroJunction& junction,
                                      const Counted<CForwardStarAdjustmentsContainer>& context,
                                      INetworkElement* element) = 0;
  virtual HRESULT BindTurnElementEdges(const CEdgeCursor* edges, INetworkElement* element) = 0;
  virtual HRESULT BindTurnElementRecord(const TurnRecord& turn, INetworkElement* element) = 0;

  // `in_use` is 1 while the network converts times by zone; `state` is then 4.
  virtual HRESULT GetTimeZoneState(uint8_t* in_use, uint32_t* state) = 0;

  // QueryEdgeByEID and QueryJunctionByEID as INetworkQuery has them, for an element that takes
  // `context` with it.
  virtual HRESULT BindEdgeByEID(uint32_t eid, EdgeDirection direction,
                                const Counted<CForwardStarAdjustmentsContainer>& context,
                                INetworkElement* element) = 0;
  virtual HRESULT BindJunctionByEID(uint32_t eid,
                                    const Counted<CForwardStarAdjustmentsContainer>& context,
                                    INetworkElement* element) = 0;
  // The level number and the whole directed edge of an edge EID; 0x80044020 for a level that the
  // network lacks.
  virtual HRESULT DecodeEdgeEID(uint32_t eid, EdgeDirection direction, uint32_t* level,
                                EdgePartRecord* part) = 0;
  // As INetworkQuery and INetworkDataset have them.
  virtual HRESULT GetAttributeByID(int32_t id, INetworkAttribute** attribute) = 0;
  virtual HRESULT QueryTurnByEID(uint32_t eid, INetworkElement* element) = 0;

  // Whether the attribute's values are read in the element's local time.
  virtual HRESULT IsMarkedAttribute(uint32_t attribute, VARIANT_BOOL* marked) = 0;
};

// What every element of the network answers inside the library. The context is that of the
// forward star that handed the element out; an empty one clears it.
//
// Each binding also has a `kBorrowIid`, which only BindingOf asks for: an element object answers
// it with itself and adds no reference.
struct IJVXNetworkElement : IUnknown {
  static constexpr GUID kIid = MakeGuid("FE0C6A75-5A77-4E56-B7AD-24C7EF3EB7BB");
  static constexpr GUID kBorrowIid = MakeGuid("7B0E2B5C-3F0D-4C1B-9A61-5C2E8D7A4F10");

  virtual HRESULT IsEIDSet(VARIANT_BOOL* set) = 0;
  virtual HRESULT GetTimeZoneID(uint32_t* zone) = 0;
  virtual HRESULT SetForwardStarContext(
      const Counted<CForwardStarAdjustmentsContainer>& context) = 0;
};

struct IJVXNetworkEdge : Extends<IJVXNetworkElement> {
  static constexpr GUID kIid = MakeGuid("2E611ED0-EEE8-4E31-BB21-576805BB8DB3");
  static constexpr GUID kBorrowIid = MakeGuid("0C5D7E21-8B4A-4F3E-A2D9-61F0B3C8E47A");

  virtual HRESULT GetEngineIds(uint32_t* source_id, DirectedEdge* edge) = 0;
  // As INetworkEdge answers it.
  virtual HRESULT GetTurnParticipationType(int32_t* kind) = 0;
  // The element takes `context` in place of the one it had.
  virtual HRESULT SetElement(uint32_t source_id, uint32_t eid, EdgeDirection direction,
                             const EdgePartRecord& part,
                             const Counted<CForwardStarAdjustmentsContainer>& context) = 0;
  virtual HRESULT GetEdgePart(uint32_t* source_id, EdgePartRecord* part) = 0;
  virtual HRESULT TestJunctionEnd(IUnknown* junction, uint16_t end, VARIANT_BOOL* is_end) = 0;
  virtual HRESULT GetEndJunctionRecords(MacroJunction* from, MacroJunction* to) = 0;
  // The stretch of the edge around `position` over which the attribute's value stays the same,
  // as fractions.
  virtual HRESULT GetPositionWindow(int32_t attribute, double position, double amount, double* from,
                                    double* to) = 0;
};

struct IJVXNetworkJunction : Extends<IJVXNetworkElement> {
  static constexpr GUID kIid = MakeGuid("5CBF3CC4-380A-4B2E-85DE-C79905771A1F");
  static constexpr GUID kBorrowIid = MakeGuid("E3A1904B-6C27-4D85-B0F4-2A9D5E71C368");

  virtual HRESULT GetEngineIds(uint32_t* source_id, uint32_t* eid) = 0;
  // Each takes `context` in place of the one it had.
  virtual HRESULT SetElement(const MacroJunction& junction, uint32_t eid,
                             const Counted<CForwardStarAdjustmentsContainer>& context) = 0;
  // Asks the junction source for the EID.
  virtual HRESULT SetElementFromRecord(
      const MacroJunction& junction, const Counted<CForwardStarAdjustmentsContainer>& context) = 0;
  virtual HRESULT GetElementRecord(MacroJunction* junction) = 0;
};

struct IJVXNetworkTurn : Extends<IJVXNetworkElement> {
  static constexpr GUID kIid = MakeGuid("EE8D0B97-9665-455D-A2BC-37C1FFCC2C04");
  static constexpr GUID kBorrowIid = MakeGuid("5F9C2D83-1E6B-47A0-8C35-D4B7A0E91F26");

  virtual HRESULT GetEngineIds(uint32_t* source_id, uint32_t* eid) = 0;
  // A turn known only by its edges: it has no EID.
  virtual HRESULT SetElementFromEdges(const CEdgeCursor* edges) = 0;
  virtual HRESULT SetElement(const TurnRecord& turn, uint32_t eid) = 0;
  // Asks the turn source for the EID.
  virtual HRESULT SetElementFromRecord(const TurnRecord& turn) = 0;
  virtual HRESULT GetElementRecord(TurnRecord* turn) = 0;
};

// Whether two interface identifiers are the same, in two compares.
inline bool IsSameIid(const GUID& a, const GUID& b) {
  return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

// The binding of an element object that the library made, borrowed: it holds no reference and
// stays valid while the caller holds `element`. Null for no object, an object that another maker
// made, or an element of another kind. Between its own objects the library casts this way, in one
// call and without counting.
template <typename Binding, typename Interface>
Binding* BindingOf(Interface* element) {
  void* found = nullptr;
  if (!element || FAILED(element->QueryInterface(Binding::kBorrowIid, &found))) return nullptr;
  return static_cast<Binding*>(found);
}

// What a binding answers to GetEngineIds: the element's source id, and its EID or, for an edge,
// its directed edge within the source.
struct EngineIds {
  uint32_t source_id = kUnboundSourceId;
  uint32_t id = 0;
};

//   const auto [source_id, eid] = EngineIdsOf(*binding);
// Throws ComError with what the binding answers.
template <typename Binding>
EngineIds EngineIdsOf(Binding& binding) {
  EngineIds ids;
  ThrowIfFailed(binding.GetEngineIds(&ids.source_id, &ids.id));
  return ids;
}

}  // namespace jvx
