// Time slices of the layers of a real-time level, and the finders that tell which layers hold a
// time.

#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace jvx {

enum class RdtSliceKind : int32_t { kUnknown = -1, kInfinite = 0, kInterval = 1, kPeriod = 2 };

// A period slice holds every [start + k * period, end + k * period], k >= 0. An infinite slice
// holds no time at all.
struct RdtTimeSlice {
  RdtSliceKind kind = RdtSliceKind::kInfinite;
  double start = 0;
  double end = 0;
  double period = 0;

  bool IsPeriodic() const { return kind == RdtSliceKind::kPeriod; }
  bool Contains(double time) const;
  // The number of whole periods from the start to `time`; 0 for other kinds.
  double PeriodsBefore(double time) const;
};

struct RdtLayerHit {
  int32_t layer = -1;  // -1: none
  double from = 0;
  double to = 0;
};

class CRdtLayerFinderI {
 public:
  virtual ~CRdtLayerFinderI() = default;

  // The layers that hold `time`, the one of the highest priority first; or else one entry
  // without a layer, whose range is the gap around `time`. Empty when no layer holds it.
  virtual std::span<const RdtLayerHit> FindLayers(double time, bool& found) = 0;
  // The seconds after which the answer may change, or 0xFFFFFFFF.
  virtual uint32_t GetTimeStep() const = 0;
};

// Layers of equal length that follow on from the first: the layer of a time is computed. Empty
// when the first slice has no positive finite length.
std::unique_ptr<CRdtLayerFinderI> MakeIndexLayerFinder(std::vector<RdtTimeSlice> slices);
// Tests each layer; the last layer in the file comes first.
std::unique_ptr<CRdtLayerFinderI> MakeSequentialLayerFinder(std::vector<RdtTimeSlice> slices);

}  // namespace jvx
