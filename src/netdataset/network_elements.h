// The element objects that a network dataset hands to the host: edges, junctions and turns. Each is
// made unbound; the dataset binds it through its internal interface.

#pragma once

#include <cstdint>

#include "base/counted.h"
#include "netdataset/element_makers.h"
#include "netdataset/network_helper.h"
#include "network/edge_cursor.h"
#include "network/services/junction_collection.h"
#include "network/turn/record.h"
#include "platform/com/com_ptr.h"

namespace jvx {

ComPtr<IUnknown> MakeNetworkEdge(IJVXNetworkHelper& helper);
ComPtr<IUnknown> MakeNetworkJunction(IJVXNetworkHelper& helper, Counted<CJunctionSourceI> junctions,
                                     uint32_t source_id);
ComPtr<IUnknown> MakeNetworkTurn(IJVXNetworkHelper& helper, Counted<CTurnSourceI> turns,
                                 uint32_t source_id);

// The elements, adjacencies, forward stars and enumerators of the library.
NetworkElementMakers StandardElementMakers();
// Only the enumerators.
void AddEnumeratorMakers(NetworkElementMakers& makers);
// Enumerators that recycle one element.
ComPtr<IUnknown> MakeEdgeCursorEnum(IJVXNetworkHelper& helper, CEdgeCursor edges);
ComPtr<IUnknown> MakeJunctionEnum(IJVXNetworkHelper& helper, Counted<CJVXJunctionCollI> junctions);
ComPtr<IUnknown> MakeTurnEnum(IJVXNetworkHelper& helper, Counted<CTurnEnumI> turns);

// The operation that the host asks of an edge with a time, as a time query: E_INVALIDARG for a
// usage other than departure or arrival, or a time outside the years 100 to 9999.
HRESULT TimeQueryOf(double time, int32_t usage, TimeQuery* query);

}  // namespace jvx
