// How an edge of one level lies on the edges of the level below.

#pragma once

#include <vector>

#include "network/elements.h"

namespace jvx {

struct EdgePart {
  DirectedEdge edge = 0;  // of the level below
  Stretch range;          // how much of that is covered
  Stretch positions;      // where all of it lies on the upper edge

  bool operator==(const EdgePart&) const = default;
};

// In the order of travel.
using CEdgesCollection = std::vector<EdgePart>;

class CULEdgeMapperI {
 public:
  virtual ~CULEdgeMapperI() = default;

  // Replaces `parts` with those that cover `stretch` of `edge`. A caller that keeps its collection
  // for the next call causes no allocation.
  virtual void MapEdgePart(DirectedEdge edge, Stretch stretch, CEdgesCollection& parts) = 0;
};

}  // namespace jvx
