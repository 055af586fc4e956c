// The enumerator of the traffic query: which of a list of features have traffic on one level at a
// time, and in which direction.

#pragma once

#include <cstdint>
#include <optional>

#include "base/counted.h"
#include "host/api/network_dataset.h"
#include "network/level/level.h"
#include "network/services/edge_source.h"
#include "network/time/timed_value.h"
#include "platform/com/com_ptr.h"

namespace jvx {

// What a level reports of one direction of an edge for the traffic speed weight.
struct TrafficEdgeState {
  bool traffic = false;      // the value comes from a time-dependent file or a live feed
  bool live = false;         // a live feed has a value for the edge
  bool live_in_use = false;  // and that value is the one that holds at the time
  double ratio = 0;          // the value in use over the stored one, at most 1
};

// What the timed value of the traffic speed tells of one direction of an edge, with `stored` the
// plain value of the weight. A value that is not a number, or not finite, is none.
TrafficEdgeState TrafficEdgeStateOf(const TimedValue& value, std::optional<float> stored);

// The state of `edge` at the UTC time `time`. Throws what the level throws.
TrafficEdgeState ReadEdgeTrafficState(CNetworkLevelI& level, uint32_t weight, DirectedEdge edge,
                                      double time);

// Copies the OIDs. Without `level` (a level without the traffic weight) the enumerator is empty.
// Throws ComError for what the host's array refuses.
ComPtr<IEnumTrafficNetworkEdge> MakeTrafficEdgeEnum(Counted<CEdgeSourceI> edges,
                                                    Counted<CNetworkLevelI> level, uint32_t weight,
                                                    double time, ILongArray* oids);

}  // namespace jvx
