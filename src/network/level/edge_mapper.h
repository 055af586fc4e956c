#pragma once

#include "network/edge_parts.h"
#include "network/level/level.h"

namespace jvx {

// Does the work of an edge map for a level that has only a junction map. From the start of the
// upper edge it follows those edges of the level below that are mapped up to it.
class CULEdgeMapperVrt : public CULEdgeMapperI {
 public:
  // Both levels must outlive the mapper.
  CULEdgeMapperVrt(CNetworkLevelI& upper, CNetworkLevelI& lower) : upper_(upper), lower_(lower) {}

  // Throws kNotSupported when those edges break off or run in a circle. A star on the way that
  // cannot be opened fails the mapping as it failed: a damaged level by its damage, and only
  // memory running out as kOutOfMemory.
  void MapEdgePart(DirectedEdge edge, Stretch stretch, CEdgesCollection& parts) override;

 private:
  CNetworkLevelI& upper_;
  CNetworkLevelI& lower_;
};

}  // namespace jvx
