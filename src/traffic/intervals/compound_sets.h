// Sets made of other sets, which they borrow.

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "traffic/intervals/interval_set.h"

namespace jvx {

// A pair that walks A one interval at a time, and B inside the interval of A that it stands in.
class CTDIntervalsInsideASetBase : public CTDIntervalPairSetBase {
 protected:
  // Takes the next interval of A in the direction asked into `a_current_`; false when A has none.
  // `from_reset` tells whether it is the first since the reset and holds the reset time.
  bool NextOfA(bool forward, bool& from_reset);

  TDInterval a_current_;
  bool has_a_ = false;  // whether B is walking inside `a_current_`

 private:
  bool ResetImpl(const TDCalendarDate& date) final;

  bool first_ = false;
};

// The intersection of A with B, where A is the coarser set: every piece of B inside each interval
// of A, cut to that interval.
class CTDIntervalsAndSet final : public CTDIntervalsInsideASetBase {
 private:
  std::optional<TDInterval> NextImpl() override;
  std::optional<TDInterval> PrevImpl() override;
  // Positions B inside the next interval of A.
  bool TakeA(bool forward);
};

// For each interval of A, one span from the first interval of B inside it to the last one.
class CTDIntervalsOrSet final : public CTDIntervalPairSetBase {
 private:
  bool ResetImpl(const TDCalendarDate& date) override { return a_->Reset(date); }
  std::optional<TDInterval> NextImpl() override { return Span(true); }
  std::optional<TDInterval> PrevImpl() override { return Span(false); }
  // Walks A in the direction asked until one of its intervals holds an interval of B.
  std::optional<TDInterval> Span(bool forward);
};

// The union of its operands, touching and overlapping intervals merged. An operand that has no
// further interval drops out; the set ends when all have.
class CTDIntervalsAddSet final : public CTDIntervalSetBase {
 public:
  void Init(std::span<CTDIntervalSetI* const> operands) {
    operands_ = operands;
    if (operands.size() > kInlineOperands) more_found_.resize(operands.size());
  }

 private:
  bool ResetImpl(const TDCalendarDate& date) override;
  std::optional<TDInterval> NextImpl() override { return Merge(true); }
  std::optional<TDInterval> PrevImpl() override { return Merge(false); }
  std::optional<TDInterval> Merge(bool forward);

  static constexpr size_t kInlineOperands = 8;

  std::span<CTDIntervalSetI* const> operands_;
  std::array<TDInterval, kInlineOperands> found_;
  std::vector<TDInterval> more_found_;  // for more operands than that
  TDSeconds cursor_ = 0;
};

// A minus B: the gaps of B inside each interval of A. A gap keeps the end that A gives it, and
// starts and ends a second away from the intervals of B that bound it; where two intervals of B
// meet, or one meets an end of A, there is no gap.
class CTDIntervalsSubSet final : public CTDIntervalsInsideASetBase {
 private:
  std::optional<TDInterval> NextImpl() override;
  std::optional<TDInterval> PrevImpl() override;
  // Positions B inside the next interval of A, at the reset time when that interval holds it, so
  // that a long interval of A need not be walked from its far end.
  bool TakeA(bool forward);

  // Where the next gap may begin, walking forward, or end, walking back.
  TDSeconds gap_bound_ = 0;
};

}  // namespace jvx
