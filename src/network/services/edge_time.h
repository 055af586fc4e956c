// The travel time along an edge while the clock runs, for time weights whose values change over
// the day. Times are OLE dates, in days; the weights hold seconds.

#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/counted.h"
#include "network/edge_cursor.h"
#include "network/edge_parts.h"
#include "network/network.h"
#include "network/time/timed_value.h"

namespace jvx {

class CTimeConverterI;
class CTimeZoneConverterI;

// A piece of the time weight of an edge.
struct EdgeTimePiece {
  TimedValue value;  // in seconds, for the whole piece; its interval in the caller's time
  // How far along the edge, as a fraction, the value holds: its start when the travel runs back in
  // time, else its end.
  double position_limit = 0;
};

// The time that a stretch of an edge takes at one moment, and for how long that holds.
class CEdgeTimeBasicEvaluatorI {
 public:
  virtual ~CEdgeTimeBasicEvaluatorI() = default;

  // `range` is in fractions of the edge. Throws kBadValue when the time cannot be converted to the
  // edge's zone, and kCheckFailed when the intervals of equal values do not advance.
  virtual EdgeTimePiece Evaluate(uint32_t level, DirectedEdge edge, FractionRange range,
                                 TimeQuery when) = 0;
  // The zone index of the edges that are evaluated next.
  virtual void SetZone(uint32_t zone) = 0;
};

// Reads a time weight of the levels of a network, in local time, and joins the following
// intervals that have the same value. It keeps nothing alive: its network outlives it.
class CEdgeTimeBasicEvaluatorNetDS : public CEdgeTimeBasicEvaluatorI {
 public:
  // For levels 0 to `top_level`. Throws kCheckFailed when one of them lacks the weight.
  CEdgeTimeBasicEvaluatorNetDS(CStreetsNetDataSourceI& network, uint32_t top_level,
                               std::u16string_view weight);

  EdgeTimePiece Evaluate(uint32_t level, DirectedEdge edge, FractionRange range,
                         TimeQuery when) override;
  void SetZone(uint32_t zone) override { zone_ = zone; }

 private:
  struct LevelWeight {
    CNetworkLevelI* level = nullptr;
    Counted<CTimeConverterI> converter;
    uint32_t weight = 0;
  };

  TimedValue Read(const LevelWeight& level, DirectedEdge edge, double local_time) const;

  double second_;  // in days
  std::vector<LevelWeight> levels_;
  uint32_t zone_ = 0xFFFFFFFF;
};

// Adds up the time of an edge from pieces of constant value, and goes down to the parts of an
// upper edge where the values change during its travel. It edits "Length" of the levels below on
// the way, and clears the edits before it returns, so travels over one network must not overlap.
class CEdgeTimeEvaluator {
 public:
  // For levels 0 to `top_level`. Throws kCheckFailed when one of them lacks "Length".
  CEdgeTimeEvaluator(CStreetsNetDataSourceI& network, uint32_t top_level);

  // The zone index of the edge, or kNoTimeZone.
  uint32_t GetZone(uint32_t level, DirectedEdge edge) const;
  // The stored length of the edge.
  double GetLength(uint32_t level, DirectedEdge edge) const;

  // In days, from `when` on (or back to `when`, for an arrival). A piece without a value makes the
  // result have none. Throws what `basic` throws, and kCheckFailed for a travel that does not
  // advance.
  TimedValue GetEdgeTime(LevelEdge edge, CEdgeTimeBasicEvaluatorI& basic, double length,
                         TimeQuery when, Stretch positions);

 private:
  struct LevelLength {
    CNetworkLevelI* level = nullptr;
    Counted<CTimeZoneConverterI> zones;  // empty for a level without time zones
    uint32_t length = 0;
  };

  TimedValue TravelOneLevel(LevelEdge edge, CEdgeTimeBasicEvaluatorI& basic, TimeQuery when,
                            Stretch positions) const;
  TimedValue Descend(LevelEdge edge, CEdgeTimeBasicEvaluatorI& basic, double length, TimeQuery when,
                     Stretch positions);

  double second_;  // in days
  std::vector<LevelLength> levels_;
  std::vector<CEdgesCollection> parts_;  // for each level, reused
};

// One second in days, as the host's units have it. Throws kCheckFailed when they lack one of the
// two.
double DaysPerSecond();

}  // namespace jvx
