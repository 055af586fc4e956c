/*
 * Keeps the changes to one attribute of an edge as ordered segments that meet end to end.
 * AddRangeAdjustment cuts segments where a range starts or ends, with Split, and applies the
 * change to those inside it.
 */
#include "network/adjustments/adjustments.h"

namespace jvx {
namespace {

bool ChangesNothing(AdjustmentCode code, FractionRange range, double value) {
  if (code == AdjustmentCode::kAdd) return value == 0;
  return code == AdjustmentCode::kScale && (range.from == range.to || value == 1);
}

}  // namespace

void CElementAdjustment::Apply(AdjustmentCode code, double value) {
  flags |= static_cast<uint32_t>(code);
  if (code == AdjustmentCode::kReplace) replacement = value;
  if (code == AdjustmentCode::kAdd) offset += value;
  if (code == AdjustmentCode::kScale) factor *= value;
}

void CEdgeAdjustments::AddRangeAdjustment(AdjustmentCode code, FractionRange range, double value) {
  if (ChangesNothing(code, range, value)) return;
  if (segments_.empty()) segments_.emplace_back();

  double start = range.from;  // of what is still to be covered
  for (size_t i = 0; i < segments_.size(); ++i) {
    // A copy, since Split below changes the vector that the range lies in.
    const auto [from, to] = segments_[i].range;
    const bool is_point_at_start = from == start && to == start;
    if (start >= to && !is_point_at_start) continue;
    // After the first cut i is at the tail. Scaling 0.2 to 0.6 of an uncut edge gives 0 to 0.2,
    // 0.2 to 0.6 and 0.6 to 1, and only the middle one is scaled.
    if (from < start) Split(i++, start);
    if (range.to < to) Split(i, range.to);
    segments_[i].Apply(code, value);
    if (range.to <= to) return;
    start = to;
  }

  // Only a point at the very end of the edge lies in no segment.
  AdjustmentSegment last;
  last.range = {segments_.back().range.to, range.to};
  last.Apply(code, value);
  segments_.push_back(last);
}

void CEdgeAdjustments::Split(size_t index, double position) {
  AdjustmentSegment head = segments_[index];
  head.range.to = position;
  const auto inserted = segments_.insert(segments_.begin() + static_cast<ptrdiff_t>(index), head);
  inserted[1].range.from = position;
}

}  // namespace jvx
