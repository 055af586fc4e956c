// Sets of time intervals that repeat by the calendar. A set is reset at a date and then walked in
// one direction: the first interval of either direction is the one that holds the reset time, when
// there is one. To change direction, reset again.
//
// Sets are plain objects that point at each other without counting; an owner keeps each set at a
// fixed address for as long as others point at it. Empty answers mean that the set has no further
// interval or cannot say.

#pragma once

#include <cstdint>
#include <optional>

#include "traffic/intervals/calendar.h"

namespace jvx {

class CTDIntervalSetI {
 public:
  virtual ~CTDIntervalSetI() = default;

  virtual bool Reset(const TDCalendarDate& date) = 0;
  virtual std::optional<TDInterval> Next() = 0;
  virtual std::optional<TDInterval> Previous() = 0;
};

enum class WalkState : int8_t { kFresh = 0, kForward = 1, kBackward = -1 };

// A set of one calendar field, over the range [from, to] of that field. It keeps one current
// interval and steps it by the period of its field.
class CTDPrimitiveIntervalSetBase : public CTDIntervalSetI {
 public:
  bool Reset(const TDCalendarDate& date) final;
  std::optional<TDInterval> Next() final;
  std::optional<TDInterval> Previous() final;

  bool IsActive() const { return active_; }
  void Init(int32_t from, int32_t to) {
    active_ = true;
    from_ = from;
    to_ = to;
  }

 protected:
  virtual bool InitAt(const TDCalendarDate& date) = 0;
  virtual std::optional<TDInterval> GetCurrent() const = 0;
  virtual bool StepForward() = 0;
  virtual bool StepBack() = 0;

  TDCalendarDate date_;
  int32_t from_ = 0;
  int32_t to_ = 0;
  TDSeconds start_ = 0;
  TDSeconds length_ = 0;

 private:
  WalkState state_ = WalkState::kFresh;
  bool active_ = false;
};

// A set made of others. NextImpl and PrevImpl give successive intervals; the first call of each
// direction may answer one that lies wholly before (or after) the reset time, which is skipped.
class CTDIntervalSetBase : public CTDIntervalSetI {
 public:
  // Calls that give up after this many attempts without an answer fail.
  static constexpr uint32_t kMaxAttempts = 100;

  bool Reset(const TDCalendarDate& date) final;
  std::optional<TDInterval> Next() final;
  std::optional<TDInterval> Previous() final;

 protected:
  virtual bool ResetImpl(const TDCalendarDate& date) = 0;
  virtual std::optional<TDInterval> NextImpl() = 0;
  virtual std::optional<TDInterval> PrevImpl() = 0;

  TDCalendarDate date_;

 private:
  WalkState state_ = WalkState::kFresh;
};

// A set made of two others, A and B.
class CTDIntervalPairSetBase : public CTDIntervalSetBase {
 public:
  void Init(CTDIntervalSetI& a, CTDIntervalSetI& b) {
    a_ = &a;
    b_ = &b;
  }

 protected:
  CTDIntervalSetI* a_ = nullptr;
  CTDIntervalSetI* b_ = nullptr;
};

}  // namespace jvx
