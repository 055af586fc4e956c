/*
 * Combines interval sets into new ones that are computed one interval per call, forward or
 * backward. Three of them walk the intervals of A and reset B for each: one returns the parts both
 * cover, one the span of B's whole intervals inside A, one the parts of A that B leaves free. The
 * fourth joins the nearest intervals of several operands around a cursor. Position is kept between
 * calls, so a reset must come first.
 */
#include "traffic/intervals/compound_sets.h"

#include <algorithm>

namespace jvx {
namespace {

bool Overlap(const TDInterval& a, const TDInterval& b) {
  return b.start <= a.end && a.start <= b.end;
}

}  // namespace

bool CTDIntervalsInsideASetBase::ResetImpl(const TDCalendarDate& date) {
  first_ = true;
  has_a_ = false;
  return a_->Reset(date);
}

// from_reset is true only for the first interval after a reset, and only if it holds the reset
// time; B then starts from that time instead of the interval's edge.
bool CTDIntervalsInsideASetBase::NextOfA(bool forward, bool& from_reset) {
  const std::optional<TDInterval> a = forward ? a_->Next() : a_->Previous();
  if (!a) return false;
  a_current_ = *a;
  from_reset = first_ && a->Contains(date_.time);
  first_ = false;
  return true;
}

bool CTDIntervalsAndSet::TakeA(bool forward) {
  bool from_reset = false;
  if (!NextOfA(forward, from_reset)) return false;
  const TDSeconds point = from_reset ? date_.time : forward ? a_current_.start : a_current_.end;
  has_a_ = b_->Reset(TDCalendarDateAt(point));
  return has_a_;
}

std::optional<TDInterval> CTDIntervalsAndSet::NextImpl() {
  // The cap ends a search through intervals that do not meet; running out of attempts looks to the
  // caller like the end of the set.
  for (uint32_t attempt = 0; attempt < kMaxAttempts; ++attempt) {
    if (!has_a_ && !TakeA(true)) return std::nullopt;
    const std::optional<TDInterval> b = b_->Next();
    // B has nothing more inside this A, so the next A is taken and TakeA resets B there. With A
    // [0, 99] and B [10, 19] and [90, 110], the calls return [10, 19], then [90, 99].
    if (!b || b->start > a_current_.end) {
      has_a_ = false;
      continue;
    }
    if (Overlap(a_current_, *b)) {
      return TDInterval{std::max(a_current_.start, b->start), std::min(a_current_.end, b->end)};
    }
  }
  return std::nullopt;
}

std::optional<TDInterval> CTDIntervalsAndSet::PrevImpl() {
  for (uint32_t attempt = 0; attempt < kMaxAttempts; ++attempt) {
    if (!has_a_ && !TakeA(false)) return std::nullopt;
    const std::optional<TDInterval> b = b_->Previous();
    if (!b || b->end < a_current_.start) {
      has_a_ = false;
      continue;
    }
    if (Overlap(a_current_, *b)) {
      return TDInterval{std::max(a_current_.start, b->start), std::min(a_current_.end, b->end)};
    }
  }
  return std::nullopt;
}

std::optional<TDInterval> CTDIntervalsOrSet::Span(bool forward) {
  for (uint32_t attempt = 0; attempt < kMaxAttempts; ++attempt) {
    const std::optional<TDInterval> a = forward ? a_->Next() : a_->Previous();
    if (!a) return std::nullopt;
    if (b_->Reset(TDCalendarDateAt(a->start))) {
      std::optional<TDInterval> b = b_->Next();
      // Here and below, an interval of B that sticks out of A is passed over. For A [0, 100] and B
      // [-5, 5], [10, 20], [30, 40], [90, 110] the result is [10, 40].
      if (b && a->start > b->start) b = b_->Next();
      if (b && b->end <= a->end && b_->Reset(TDCalendarDateAt(a->end))) {
        std::optional<TDInterval> c = b_->Previous();
        if (c && c->end > a->end) c = b_->Previous();
        if (c && c->start >= a->start) return TDInterval{b->start, c->end};
      }
    }
  }
  return std::nullopt;
}

bool CTDIntervalsAddSet::ResetImpl(const TDCalendarDate& date) {
  cursor_ = date.time;
  return true;
}

std::optional<TDInterval> CTDIntervalsAddSet::Merge(bool forward) {
  const std::span<TDInterval> slots =
      more_found_.empty() ? std::span(found_) : std::span(more_found_);
  size_t count = 0;
  const TDCalendarDate at = TDCalendarDateAt(cursor_);
  // Operands are reset at the cursor on every call, so where they stood before does not matter.
  // One with no interval left is skipped, but a failed reset ends the call.
  for (CTDIntervalSetI* operand : operands_) {
    if (!operand->Reset(at)) return std::nullopt;
    if (const std::optional<TDInterval> next = forward ? operand->Next() : operand->Previous()) {
      slots[count++] = *next;
    }
  }
  if (count == 0) return std::nullopt;
  const std::span<TDInterval> found = slots.first(count);
  if (forward) {
    std::sort(found.begin(), found.end(), [](auto& x, auto& y) { return x.start < y.start; });
  } else {
    std::sort(found.begin(), found.end(), [](auto& x, auto& y) { return x.end > y.end; });
  }
  TDInterval merged = found.front();
  for (size_t i = 1; i < found.size(); ++i) {
    const TDInterval& next = found[i];
    const bool reaches_start = merged.start >= next.start && next.end >= merged.start;
    const bool reaches_end = merged.end >= next.start && next.end >= merged.end;
    if (!reaches_start && !reaches_end) break;
    merged = {std::min(merged.start, next.start), std::max(merged.end, next.end)};
  }
  // Both ends belong to an interval, so the cursor moves one second past it: [0, 10] and [5, 20]
  // merge to [0, 20], and the next call starts at 21.
  cursor_ = forward ? merged.end + 1 : merged.start - 1;
  return merged;
}

bool CTDIntervalsSubSet::TakeA(bool forward) {
  bool from_reset = false;
  if (!NextOfA(forward, from_reset)) return false;
  // gap_bound_ is the edge of the part of A not yet dealt with: its first second going forward,
  // its last going backward.
  gap_bound_ = forward ? a_current_.start : a_current_.end;
  const TDCalendarDate anchor = TDCalendarDateAt(from_reset ? date_.time : gap_bound_);
  if (from_reset) {
    // The interval of B that holds the reset time, or the nearest one behind it, bounds the gap.
    if (!b_->Reset(anchor)) return false;
    if (const std::optional<TDInterval> behind = forward ? b_->Previous() : b_->Next()) {
      gap_bound_ =
          forward ? std::max(gap_bound_, behind->end + 1) : std::min(gap_bound_, behind->start - 1);
    }
  }
  // The look behind has moved B, so it is reset again before the walk.
  has_a_ = b_->Reset(anchor);
  return has_a_;
}

std::optional<TDInterval> CTDIntervalsSubSet::NextImpl() {
  for (uint32_t attempt = 0; attempt < kMaxAttempts; ++attempt) {
    if (!has_a_ && !TakeA(true)) return std::nullopt;
    const TDInterval& a = a_current_;
    // With B exhausted, kTDNever lies past any A that ends before the end of time, so the rest of
    // A is returned. A [0, 100], reset at 50, with B [20, 30] and [60, 70] gives [31, 59], then
    // [71, 100].
    const TDInterval b = b_->Next().value_or(kTDNever);
    std::optional<TDInterval> gap;
    if (b.start > a.end) {
      if (gap_bound_ <= a.end) gap = TDInterval{gap_bound_, a.end};
      has_a_ = false;
    } else {
      if (gap_bound_ < b.start) gap = TDInterval{gap_bound_, b.start - 1};
      if (b.end >= a.end) has_a_ = false;
      gap_bound_ = std::max(gap_bound_, b.end + 1);
    }
    if (gap) return gap;
  }
  return std::nullopt;
}

std::optional<TDInterval> CTDIntervalsSubSet::PrevImpl() {
  constexpr TDInterval kBeforeAll = {-kTDEndOfTime, -kTDEndOfTime};
  for (uint32_t attempt = 0; attempt < kMaxAttempts; ++attempt) {
    if (!has_a_ && !TakeA(false)) return std::nullopt;
    const TDInterval& a = a_current_;
    // Going backward, A [0, 100] with B [20, 30] gives [31, 100], then, with B exhausted, [0, 19].
    const TDInterval b = b_->Previous().value_or(kBeforeAll);
    std::optional<TDInterval> gap;
    if (b.end < a.start) {
      if (a.start <= gap_bound_) gap = TDInterval{a.start, gap_bound_};
      has_a_ = false;
    } else {
      if (b.end < gap_bound_) gap = TDInterval{b.end + 1, gap_bound_};
      if (b.start <= a.start) has_a_ = false;
      gap_bound_ = std::min(gap_bound_, b.start - 1);
    }
    if (gap) return gap;
  }
  return std::nullopt;
}

}  // namespace jvx
