// The changes that a host makes to attribute values of single elements for one search.

#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "network/edge_cursor.h"

namespace jvx {

// These are bits.
enum class AdjustmentCode : uint32_t { kReplace = 1, kAdd = 2, kScale = 4 };

// What has been done to one attribute of a junction, a turn or a segment of an edge.
struct CElementAdjustment {
  uint32_t flags = 0;
  double replacement = 0;
  double factor = 1;
  double offset = 0;

  bool empty() const { return flags == 0; }
  bool Has(AdjustmentCode code) const { return (flags & static_cast<uint32_t>(code)) != 0; }
  // A replacement overrides the last one; amounts and factors accumulate.
  void Apply(AdjustmentCode code, double value);

  bool operator==(const CElementAdjustment&) const = default;
};

// An amount that is added at a point has a segment of no length to itself.
struct AdjustmentSegment : CElementAdjustment {
  FractionRange range;
};

// What has been done to one attribute of a directed edge.
class CEdgeAdjustments {
 public:
  bool empty() const { return segments_.empty(); }
  // None, or they partition the edge from 0 to 1 in order. Valid until the next adjustment.
  std::span<const AdjustmentSegment> segments() const { return segments_; }

  // The caller sees to it that 0 <= from <= to <= 1.
  void AddRangeAdjustment(AdjustmentCode code, FractionRange range, double value);

 private:
  // Makes two of the segment at `index`, which meet at `position`.
  void Split(size_t index, double position);

  std::vector<AdjustmentSegment> segments_;
};

}  // namespace jvx
