#pragma once

#include <cstdint>

#include "base/counted.h"
#include "network/junctions/junction_service.h"
#include "network/network.h"

namespace jvx {

// What the edge, junction and turn sources of one network share: its levels and its junction
// service. Make it with MakeCounted. For one thread at a time.
class CLevelMapper {
 public:
  // Throws kCheckFailed when a level lacks what the junction service needs.
  explicit CLevelMapper(Counted<CStreetsNetDataSourceI> network);
  ~CLevelMapper();

  const Counted<CStreetsNetDataSourceI>& network() const { return network_; }
  CJvxJunctionService& junction_service() { return junction_service_; }

  uint32_t GetLevelCount() const { return junction_service_.steps().GetLevelCount(); }
  // Throws kBadValue for a level out of range.
  CNetworkLevelI& GetLevel(uint32_t level) const {
    return junction_service_.steps().GetLevel(level);
  }

  // Turns a position in percent of an edge's measured length into percent of its length in the
  // plane of its coordinates. With `reverse` it counts from the end of the shape; the result always
  // counts from its start. Throws kNotSupported for a level out of range, and kCheckFailed when the
  // shape cannot be measured.
  double MapEdgePosition(LevelEdge edge, bool reverse, double position);

 private:
  Counted<CStreetsNetDataSourceI> network_;
  CJvxJunctionService junction_service_;
  Counted<CDistanceCalculatorI> distance_calculator_;  // may be empty
};

}  // namespace jvx
