/*
 * Finds which time slices, and so which layers, apply at a time, and how long that answer holds.
 * The index finder computes a single layer from the length of the first slice and keeps its two
 * latest answers. The sequential finder tests every slice and may return several hits. When
 * nothing applies, both give one hit with layer -1 that spans the gap. The spans they return point
 * into the finder's own storage, so later calls can overwrite them.
 */
#include "traffic/real_time/layer_finders.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <numeric>

#include "base/checked.h"

namespace jvx {
namespace {

constexpr uint32_t kNoTimeStep = 0xFFFFFFFF;

// Rounds days to the nearest second: five minutes give 300.5 before truncation, so 300. A length
// that does not fit gives kNoTimeStep.
uint32_t SecondsOf(double days) {
  return TruncateToInteger<uint32_t>(days * 86400 + 0.5).value_or(kNoTimeStep);
}

class CRdtIndexLayerFinder final : public CRdtLayerFinderI {
 public:
  // Needs at least one slice and a positive, finite length, which MakeIndexLayerFinder checks.
  explicit CRdtIndexLayerFinder(std::vector<RdtTimeSlice> slices) : slices_(std::move(slices)) {
    const RdtTimeSlice& first = slices_.front();
    length_ = first.end - first.start;
    first_start_ = first.IsPeriodic() ? first.start - first.period : first.start;
    step_ = SecondsOf(length_);
  }

  std::span<const RdtLayerHit> FindLayers(double time, bool& found) override {
    for (size_t i = 0; i < recent_.size(); ++i) {
      if (recent_[i].hit.from <= time && time <= recent_[i].hit.to) {
        // The entry just used is spared and the other is replaced next. A returned hit thus
        // outlives the next call, but perhaps not the one after it.
        replace_ = 1 - i;
        found = recent_[i].found;
        return {&recent_[i].hit, 1};
      }
    }
    Recent& slot = recent_[replace_];
    replace_ = 1 - replace_;
    slot.found = Find(time, slot.hit);
    found = slot.found;
    return {&slot.hit, 1};
  }

  uint32_t GetTimeStep() const override { return step_; }

 private:
  struct Recent {
    // Starts with its end before its start, so that an unused entry matches no time.
    RdtLayerHit hit = {-1, 0, -1};
    bool found = false;
  };

  bool Find(double time, RdtLayerHit& hit) const {
    const RdtTimeSlice& first = slices_.front();
    const double count = static_cast<double>(slices_.size());
    if (!(time >= first_start_)) {
      hit = {-1, -DBL_MAX, first_start_};
      return false;
    }
    // The first period starts one period before the first slice, so a time there has its layer
    // in that period, and not in the next.
    const double periods = first.IsPeriodic() ? std::floor((time - first.start) / first.period) : 0;
    // Take four slices of 0.25 days from 0 with period 1, so `first_start_` is -1. Time 1.3 has
    // one period behind it, (1.3 - 1 + 1) / 0.25 truncates to 5, and 5 modulo 4 is layer 1.
    // Shifted by one period, the hit runs from 1.25 to 1.5.
    const double offset = std::trunc((time - periods * first.period - first_start_) / length_);
    const double index = first.IsPeriodic() ? std::fmod(offset, count) : offset;
    if (!(index < count)) {
      hit = {-1, slices_.back().end, DBL_MAX};
      return false;
    }
    const auto layer = static_cast<int32_t>(index);
    const RdtTimeSlice& slice = slices_[layer];
    const double shift = periods * first.period;
    hit = {layer, slice.start + shift, slice.end + shift};
    return true;
  }

  std::vector<RdtTimeSlice> slices_;
  double length_ = 0;
  double first_start_ = 0;
  uint32_t step_ = 0;
  std::array<Recent, 2> recent_;
  size_t replace_ = 0;
};

class CRdtSequentialLayerFinder final : public CRdtLayerFinderI {
 public:
  explicit CRdtSequentialLayerFinder(std::vector<RdtTimeSlice> slices)
      : slices_(std::move(slices)) {
    for (const RdtTimeSlice& slice : slices_) {
      const double length = slice.end - slice.start;
      if (!(length >= DBL_EPSILON)) continue;
      const uint32_t seconds = SecondsOf(length);
      // The common divisor lets steps of that size meet the length of every slice: 300 and 120
      // seconds give 60.
      step_ = step_ == kNoTimeStep ? seconds : std::gcd(step_, seconds);
    }
  }

  std::span<const RdtLayerHit> FindLayers(double time, bool& found) override {
    hits_.clear();
    double gap_from = -DBL_MAX;
    double gap_to = DBL_MAX;
    // Goes backwards, so where slices overlap, the later one in the list comes first among the
    // hits.
    for (size_t i = slices_.size(); i-- > 0;) {
      const RdtTimeSlice& slice = slices_[i];
      const double shift = slice.PeriodsBefore(time) * slice.period;
      const double from = slice.start + shift;
      const double to = slice.end + shift;
      if (slice.Contains(time)) {
        hits_.push_back({static_cast<int32_t>(i), from, to});
      } else if (from > time) {
        // Slices that miss the time narrow the gap around it to the nearest start after it and the
        // nearest end before it.
        gap_to = std::min(gap_to, from);
      } else if (to < time) {
        gap_from = std::max(gap_from, to);
      }
    }
    found = !hits_.empty();
    if (!found) {
      if (gap_from > gap_to) gap_from = gap_to = 0;
      hits_.push_back({-1, gap_from, gap_to});
    }
    return hits_;
  }

  uint32_t GetTimeStep() const override { return step_; }

 private:
  std::vector<RdtTimeSlice> slices_;
  uint32_t step_ = kNoTimeStep;
  std::vector<RdtLayerHit> hits_;
};

}  // namespace

bool RdtTimeSlice::Contains(double time) const {
  switch (kind) {
    case RdtSliceKind::kInterval:
      // Both ends belong to an interval, so a time on the border of two adjoining intervals lies
      // in both. A periodic slice leaves out its end.
      return start <= time && time <= end;
    case RdtSliceKind::kPeriod: {
      // From 0.25 to 0.5 with period 1, time 3.3 leaves 0.05, which is below 0.25 and so inside.
      // Before `start` the remainder is negative or zero, so the slice does not repeat backwards.
      const double rest = std::fmod(time - start, period);
      return rest >= 0 && rest < end - start;
    }
    default:
      return false;
  }
}

double RdtTimeSlice::PeriodsBefore(double time) const {
  if (!IsPeriodic()) return 0;
  // Time 3.3 in that example gives 3, which moves the slice to 3.25 to 3.5. Times before `start`
  // give 0 and leave it in place.
  return std::max(0.0, std::floor((time - start) / period));
}

std::unique_ptr<CRdtLayerFinderI> MakeIndexLayerFinder(std::vector<RdtTimeSlice> slices) {
  if (slices.empty()) return nullptr;
  const RdtTimeSlice& first = slices.front();
  const double length = first.end - first.start;
  // Only the first slice is looked at. The caller must know that the others have its length and
  // follow each other, since the finder computes with that length alone.
  const bool usable = (first.kind == RdtSliceKind::kInterval || first.IsPeriodic()) && length > 0 &&
                      std::isfinite(length);
  if (!usable) return nullptr;
  return std::make_unique<CRdtIndexLayerFinder>(std::move(slices));
}

// Takes an empty list too: each lookup then finds nothing, with a gap over the whole range of a
// double.
std::unique_ptr<CRdtLayerFinderI> MakeSequentialLayerFinder(std::vector<RdtTimeSlice> slices) {
  return std::make_unique<CRdtSequentialLayerFinder>(std::move(slices));
}

}  // namespace jvx
