#include "traffic/intervals/compound_sets.h"

#include <algorithm>

namespace jvx {
namespace {

bool Overlap(const TDInterval& a, const TDInterval& b) {
  return b.start <= a.end && a.start <= b.end;
}

}  // namespace

bool CTDIntervalsAndSet::ResetImpl(const TDCalendarDate& date) {
  first_ = true;
  has_a_ = false;
  return a_->Reset(date);
}

bool CTDIntervalsAndSet::TakeA(bool forward) {
  const std::optional<TDInterval> a = forward ? a_->Next() : a_->Previous();
  if (!a) return false;
  a_current_ = *a;
  const bool from_reset = first_ && a->Contains(date_.time);
  first_ = false;
  const double point = from_reset ? date_.time : forward ? a->start : a->end;
  has_a_ = b_->Reset(TDCalendarDateFromTime(point));
  return has_a_;
}

std::optional<TDInterval> CTDIntervalsAndSet::NextImpl() {
  for (uint32_t attempt = 0; attempt < kMaxAttempts; ++attempt) {
    if (!has_a_ && !TakeA(true)) return std::nullopt;
    const std::optional<TDInterval> b = b_->Next();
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
    if (b_->Reset(TDCalendarDateFromTime(a->start))) {
      std::optional<TDInterval> b = b_->Next();
      if (b && a->start > b->start) b = b_->Next();
      if (b && b->end <= a->end && b_->Reset(TDCalendarDateFromTime(a->end))) {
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
  const TDCalendarDate at = TDCalendarDateFromTime(cursor_);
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
  cursor_ = forward ? merged.end + kTDSecond : merged.start - kTDSecond;
  return merged;
}

bool CTDIntervalsSubSet::ResetImpl(const TDCalendarDate& date) {
  pieces_.clear();
  next_piece_ = 0;
  first_ = true;
  return a_->Reset(date);
}

bool CTDIntervalsSubSet::Subtract(const TDInterval& a, bool forward) {
  pieces_.clear();
  next_piece_ = 0;
  // All time cannot be walked from its start: look from the reset time in the direction asked.
  const bool unbounded = a.start == -kTDMaxTime;
  if (unbounded && !forward) return SubtractBefore(date_.time);
  const double anchor = unbounded ? date_.time : a.start;
  double gap_start = a.start;
  if (unbounded) {
    if (!b_->Reset(TDCalendarDateFromTime(anchor))) return false;
    if (const std::optional<TDInterval> before = b_->Previous())
      gap_start = before->end + kTDSecond;
  }
  if (!b_->Reset(TDCalendarDateFromTime(anchor))) return false;
  // A gap that B bounds starts and ends a second away from B; one that A bounds keeps A's end.
  for (uint32_t attempt = 0; attempt < kMaxAttempts; ++attempt) {
    const TDInterval b = b_->Next().value_or(kTDNever);
    if (b.start > a.end) {
      if (gap_start <= a.end) pieces_.push_back({gap_start, a.end});
      return true;
    }
    if (b.start > gap_start) pieces_.push_back({gap_start, b.start - kTDSecond});
    if (b.end >= a.end || (unbounded && !pieces_.empty() && pieces_.back().end >= anchor)) {
      return true;
    }
    gap_start = std::max(gap_start, b.end + kTDSecond);
  }
  return false;
}

bool CTDIntervalsSubSet::SubtractBefore(double time) {
  if (!b_->Reset(TDCalendarDateFromTime(time))) return false;
  const std::optional<TDInterval> b = b_->Previous();
  if (!b) {
    pieces_.push_back(kTDAllTime);
    return true;
  }
  double gap_end = kTDMaxTime;
  std::optional<TDInterval> bound = b;
  if (b->end >= time) {
    gap_end = b->start - kTDSecond;
    bound = b_->Previous();
  }
  const double gap_start = bound ? bound->end + kTDSecond : -kTDMaxTime;
  if (gap_start <= gap_end) pieces_.push_back({gap_start, gap_end});
  return true;
}

std::optional<TDInterval> CTDIntervalsSubSet::NextImpl() {
  for (uint32_t attempt = 0; attempt < kMaxAttempts; ++attempt) {
    while (next_piece_ < pieces_.size()) {
      const TDInterval& piece = pieces_[next_piece_++];
      if (!first_ || piece.end >= date_.time) {
        first_ = false;
        return piece;
      }
    }
    const std::optional<TDInterval> a = a_->Next();
    if (!a || !Subtract(*a, true)) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<TDInterval> CTDIntervalsSubSet::PrevImpl() {
  for (uint32_t attempt = 0; attempt < kMaxAttempts; ++attempt) {
    while (next_piece_ < pieces_.size()) {
      const TDInterval& piece = pieces_[pieces_.size() - 1 - next_piece_++];
      if (!first_ || piece.start <= date_.time) {
        first_ = false;
        return piece;
      }
    }
    const std::optional<TDInterval> a = a_->Previous();
    if (!a || !Subtract(*a, false)) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace jvx
