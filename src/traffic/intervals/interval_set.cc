/*
 * Walks a set away from its reset time in the one direction asked. A primitive set answers the
 * interval it stands on and steps to its neighbour in the same call, while a set made of others
 * passes the call to NextImpl or PrevImpl. The reset time is compared only while the state is
 * fresh, and at most one interval is passed over there, so InitAt and ResetImpl must place the
 * walk that close.
 */
#include "traffic/intervals/interval_set.h"

namespace jvx {

bool CTDPrimitiveIntervalSetBase::Reset(const TDCalendarDate& date) {
  date_ = date;
  state_ = WalkState::kFresh;
  return InitAt(date);
}

std::optional<TDInterval> CTDPrimitiveIntervalSetBase::Next() {
  if (state_ == WalkState::kFresh) {
    const std::optional<TDInterval> current = GetCurrent();
    if (!current) return std::nullopt;
    // The interval that holds the reset time comes first, up to its last second.
    if (date_.time > current->end && !StepForward()) return std::nullopt;
    state_ = WalkState::kForward;
  }
  const std::optional<TDInterval> current = GetCurrent();
  if (!current || !StepForward()) return std::nullopt;
  return current;
}

std::optional<TDInterval> CTDPrimitiveIntervalSetBase::Previous() {
  if (state_ == WalkState::kFresh) {
    const std::optional<TDInterval> current = GetCurrent();
    if (!current) return std::nullopt;
    if (current->start > date_.time && !StepBack()) return std::nullopt;
    state_ = WalkState::kBackward;
  }
  const std::optional<TDInterval> current = GetCurrent();
  if (!current || !StepBack()) return std::nullopt;
  return current;
}

bool CTDIntervalSetBase::Reset(const TDCalendarDate& date) {
  date_ = date;
  state_ = WalkState::kFresh;
  return ResetImpl(date);
}

std::optional<TDInterval> CTDIntervalSetBase::Next() {
  std::optional<TDInterval> answer = NextImpl();
  // An interval whose end equals the reset time still holds it, since ends are inclusive.
  if (state_ == WalkState::kFresh && answer && answer->end < date_.time) answer = NextImpl();
  state_ = WalkState::kForward;
  return answer;
}

std::optional<TDInterval> CTDIntervalSetBase::Previous() {
  std::optional<TDInterval> answer = PrevImpl();
  if (state_ == WalkState::kFresh && answer && answer->start > date_.time) answer = PrevImpl();
  state_ = WalkState::kBackward;
  return answer;
}

}  // namespace jvx
