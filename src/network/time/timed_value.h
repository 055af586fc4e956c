// The records in which values are asked for and answered at a time. Times are OLE dates, in days.

#pragma once

#include <cstdint>
#include <limits>

namespace jvx {

// The time context of a request to the edges and turns of a network.
enum class TimeMode : uint32_t {
  kNoTime = 1,
  kArrival = 2,  // the travel runs back in time
  kDeparture = 3,
};

struct TimeQuery {
  TimeMode mode = TimeMode::kNoTime;
  double time = 0;
};

// The moment at which a time-dependent evaluator is read.
enum class QueryTimeKind : uint32_t {
  kUtc = 0,
  kLocal = 1,  // of the element
};

struct TDQueryTime {
  QueryTimeKind kind = QueryTimeKind::kUtc;
  double time = 0;
};

// Where a value comes from. These are bits.
constexpr uint32_t kStaticSource = 1;
constexpr uint32_t kFileSource = 2;
constexpr uint32_t kLiveSource = 4;

// A validity interval that is open at one end has this bound there, or its negative.
constexpr double kUnboundedTime = std::numeric_limits<double>::max();

// A value, or the lack of one, and the interval over which that holds.
struct TimedValue {
  bool no_value = false;
  double value = 0;
  double valid_from = -kUnboundedTime;
  double valid_to = kUnboundedTime;
  uint32_t sources = 0;

  bool operator==(const TimedValue&) const = default;
};

}  // namespace jvx
