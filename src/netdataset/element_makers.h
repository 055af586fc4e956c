// How a network dataset comes by the elements, enumerators and forward stars that it hands out.
// Whoever makes the dataset supplies the makers; without one, the operations that need it answer
// E_NOTIMPL. Each maker returns a new object that holds a reference on the helper, or throws; the
// dataset hands out the interface that the operation names.

#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "base/counted.h"
#include "netdataset/network_helper.h"
#include "network/edge_cursor.h"
#include "platform/com/com_ptr.h"

namespace jvx {

class CJVXJunctionCollI;
class CTurnEnumI;

struct NetworkElementMakers {
  std::function<ComPtr<IUnknown>(IJVXNetworkHelper& helper)> edge = {};
  std::function<ComPtr<IUnknown>(IJVXNetworkHelper& helper, Counted<CJunctionSourceI> junctions,
                                 uint32_t source_id)>
      junction = {};
  std::function<ComPtr<IUnknown>(IJVXNetworkHelper& helper, Counted<CTurnSourceI> turns,
                                 uint32_t source_id)>
      turn = {};

  // With the settings object and value that the dataset gives every new star.
  std::function<ComPtr<IUnknown>(IJVXNetworkHelper& helper, IUnknown* settings, uint32_t value)>
      forward_star = {};
  std::function<ComPtr<IUnknown>(IJVXNetworkHelper& helper)> adjacencies = {};

  // Enumerators of edges: of the parts in a cursor; of a feature's edges on one level between two
  // fractions of its shape; of the features in an array; of all edges of one level or, without
  // one, of every level.
  std::function<ComPtr<IUnknown>(IJVXNetworkHelper& helper, CEdgeCursor edges)> edges_of_cursor =
      {};
  std::function<ComPtr<IUnknown>(IJVXNetworkHelper& helper, uint32_t source_id, uint32_t oid,
                                 double from, double to)>
      edges_of_feature = {};
  std::function<ComPtr<IUnknown>(IJVXNetworkHelper& helper, uint32_t source_id, ILongArray& oids)>
      edges_of_features = {};
  std::function<ComPtr<IUnknown>(IJVXNetworkHelper& helper, std::optional<uint32_t> level)>
      all_edges = {};
  std::function<ComPtr<IUnknown>(IJVXNetworkHelper& helper, Counted<CJVXJunctionCollI> junctions)>
      junctions = {};
  std::function<ComPtr<IUnknown>(IJVXNetworkHelper& helper, Counted<CTurnEnumI> turns)> turns = {};
};

}  // namespace jvx
