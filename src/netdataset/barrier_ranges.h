// The stretches of one directed edge that a search may not enter, as fractions of the edge.

#pragma once

#include <span>
#include <vector>

#include "network/edge_cursor.h"

namespace jvx {

// Two positions closer than this are one.
inline constexpr double kFractionTolerance = 1.1920928955078125e-7;

// The open stretch around a position, between the barriers next to it.
struct TraversableGap {
  double from = 0;
  double to = 1;
  bool reaches_start = true;  // no barrier lies between `from` and position 0
  bool reaches_end = true;    // no barrier lies between `to` and position 1

  bool operator==(const TraversableGap&) const = default;
};

// Sorted, disjoint ranges.
class BarrierRanges {
 public:
  bool empty() const { return ranges_.empty(); }
  std::span<const FractionRange> ranges() const { return ranges_; }
  // One range that covers the whole edge.
  bool CoversWholeEdge() const;

  // The caller sees to it that 0 <= from <= to <= 1. Ranges that overlap or nearly touch merge.
  void Add(FractionRange range);
  void Remove(FractionRange range);

  // A position on a barrier, its ends included, has a gap of no length.
  TraversableGap QueryGap(double position) const;

 private:
  std::vector<FractionRange> ranges_;
};

}  // namespace jvx
