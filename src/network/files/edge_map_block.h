#pragma once

#include <cstdint>
#include <vector>

#include "network/edge_parts.h"
#include "storage/cache/slot_cache.h"

namespace jvx {

class CCompStream;

// A decoded block of an edge map: for a run of edges, the lower edges that each consists of.
class CEdgeMapBlockIm final : public CCacheableObject {
 public:
  // Decodes the block at which `stream` stands. Stored positions are divided by `scale`.
  CEdgeMapBlockIm(CCompStream& stream, EdgeId first_edge, uint32_t edge_count, uint32_t scale);

  // As CULEdgeMapperI has it. The `positions` of a part are measured along the even directed edge,
  // whichever was asked for, and a point on the border of two parts is covered by neither. Throws
  // ErrorCode::kBadValue for an edge without parts here, or a stretch that is none.
  void MapEdgePart(DirectedEdge edge, Stretch stretch, CEdgesCollection& parts) const;

 private:
  struct Entry {
    DirectedEdge along_even;
    float start;
  };

  EdgeId first_edge_;
  std::vector<uint32_t> first_entries_;  // one for each edge, then the end
  std::vector<Entry> entries_;
};

}  // namespace jvx
