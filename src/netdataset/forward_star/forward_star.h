// The forward star through which the host walks a network, and the object that holds the answer
// of one query. The dataset makes both; a star set up by MakeForwardStar is ready for queries.

#pragma once

#include <cstdint>

#include "base/counted.h"
#include "host/api/network_elements.h"
#include "netdataset/forward_star_context.h"
#include "netdataset/network_helper.h"
#include "network/edge_cursor.h"
#include "network/junctions/macro_junction.h"
#include "network/turn/record.h"
#include "platform/com/com_ptr.h"

namespace jvx {

// An edge that a query lets the search take next.
struct AdjacencyEntry {
  uint32_t source_id = 0;
  EdgePartRecord part = {};  // narrowed by the barriers
  // Whether the far junction was checked and found open.
  bool far_junction_checked = false;
  MacroJunction far_junction = {};
  bool has_turn = false;
  TurnRecord turn = {};
};

// How a search arrived at the junction of a query.
struct ArrivalRecord {
  bool valid = false;
  uint32_t source_id = kUnboundSourceId;
  EdgePartRecord part;
};

// What the forward star writes into the answer of a query. `kBorrowIid` answers the object itself
// without a reference, for the star's query, while the host holds the answer.
struct IJVXNetworkForwardStarAdjacencies : IUnknown {
  static constexpr GUID kIid = MakeGuid("B76C7908-B588-49E2-82A8-DEE2B5FF22E3");
  static constexpr GUID kBorrowIid = MakeGuid("A4E86F1D-2C53-4B97-8E0A-7D31C59B2F64");

  virtual HRESULT Restart(const MacroJunction& junction, const ArrivalRecord& arriving,
                          const ArrivalRecord& exterior,
                          const Counted<CForwardStarAdjustmentsContainer>& context) = 0;
  virtual HRESULT Append(const AdjacencyEntry& entry) = 0;
  virtual HRESULT SetExcluded(VARIANT_BOOL excluded) = 0;
};

ComPtr<IUnknown> MakeForwardStarAdjacencies(IJVXNetworkHelper& helper);
// Throws ComError when the set-up fails.
ComPtr<IUnknown> MakeForwardStar(IJVXNetworkHelper& helper, IUnknown* settings,
                                 uint32_t hierarchy_limit);

}  // namespace jvx
