/*
 * Keeps the barriers of one edge as a sorted list of disjoint fraction ranges. Add and Remove edit
 * that list in place, while QueryGap and CoversWholeEdge read it. Both readers rely on the order,
 * and on Add having merged neighbours that overlap or nearly touch.
 */
#include "netdataset/barrier_ranges.h"

#include <algorithm>

namespace jvx {

bool BarrierRanges::CoversWholeEdge() const {
  return ranges_.size() == 1 && ranges_[0].from < kFractionTolerance &&
         ranges_[0].to > 1 - kFractionTolerance;
}

void BarrierRanges::Add(FractionRange range) {
  if (ranges_.empty() || range.from >= ranges_.back().to) {
    ranges_.push_back(range);
  } else {
    // The branch above took any range that starts at or past the last end, so this search finds an
    // entry.
    auto at = std::find_if(ranges_.begin(), ranges_.end(),
                           [&](const FractionRange& r) { return range.from < r.to; });
    if (at->from >= range.to) {
      ranges_.insert(at, range);
    } else {
      // Swallow every range that the new one reaches into.
      while (std::next(at) != ranges_.end() && range.to > std::next(at)->from) {
        // With 0.1-0.2 and 0.4-0.5 stored, adding 0.15-0.45 erases the first, carries its 0.1
        // along in range.from and ends as 0.1-0.5.
        range.from = std::min(range.from, at->from);
        at = ranges_.erase(at);
      }
      at->from = std::min(at->from, range.from);
      at->to = std::max(at->to, range.to);
    }
  }
  for (size_t i = 1; i < ranges_.size();) {
    if (ranges_[i].from - ranges_[i - 1].to < kFractionTolerance) {
      ranges_[i - 1].to = std::max(ranges_[i - 1].to, ranges_[i].to);
      ranges_.erase(ranges_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

void BarrierRanges::Remove(FractionRange range) {
  // Going backwards keeps the indexes still to be visited valid through erase and insert.
  for (size_t i = ranges_.size(); i-- > 0;) {
    FractionRange& r = ranges_[i];
    if (r.from >= range.from && r.to <= range.to) {
      ranges_.erase(ranges_.begin() + static_cast<std::ptrdiff_t>(i));
    } else if (r.from < range.from) {
      if (r.to > range.to) {
        // Copied before r.to changes, and inserted last, because insert may reallocate and leave r
        // dangling. Removing 0.4-0.5 from 0.2-0.8 leaves 0.2-0.4 and 0.5-0.8.
        const FractionRange after = {range.to, r.to};
        r.to = range.from;
        ranges_.insert(ranges_.begin() + static_cast<std::ptrdiff_t>(i) + 1, after);
      } else if (r.to > range.from) {
        r.to = range.from;
      }
    } else if (range.to > r.from) {
      r.from = range.to;
    }
  }
}

TraversableGap BarrierRanges::QueryGap(double position) const {
  TraversableGap gap;
  for (const FractionRange& r : ranges_) {
    if (r.from <= position && position <= r.to) {
      return {position, position, false, false};
    }
    if (r.to < position) {
      gap.from = r.to;
      gap.reaches_start = false;
    } else {
      gap.to = r.from;
      gap.reaches_end = false;
      break;
    }
  }
  return gap;
}

}  // namespace jvx
