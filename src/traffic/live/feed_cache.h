// The live values of one dynamic speed attribute: for a directed edge at a time, the speed that
// the feed gives for the edge's feed keys, or for a hyperedge the harmonic mean over the edges it
// covers. What the feed said is kept until the feed time moves, so the feed is asked at most once
// for each edge, direction and time slice. Used on one thread.
//
// Failures of the feed, the network or memory are thrown.

#pragma once

#include <cstdint>
#include <vector>

#include "traffic/live/feed_reader.h"
#include "traffic/live/traffic_helpers.h"
#include "traffic/live/traffic_value_cache.h"

namespace jvx {

class TrafficFeedCache {
 public:
  // The feed's validity intervals make the slices; more than this many are not followed.
  static constexpr size_t kMaxSlices = 4096;

  // `holder` outlives the cache.
  TrafficFeedCache(const TrafficFeedHolder& holder, TrafficHelpers helpers, uint64_t byte_budget);

  // Whether the holder's window moved since OnTrafficFeedTime last ran.
  bool IsBehindFeed() const { return generation_seen_ != holder_.generation; }
  // Follows the holder's window: a new feed time drops all that was learnt. One that fails
  // changes nothing, and the cache stays behind the feed.
  void OnTrafficFeedTime();
  bool has_feed_data() const { return !no_feed_data_; }

  // Status kValue with the speed, kNoData, or kNoValue with the interval that it holds for.
  TrafficLookup GetEdgeValue(uint32_t edge_key, TrafficDirection direction, double time);
  bool HasDynamicValue(uint32_t edge_key, TrafficDirection direction);

  double speed_factor() const { return speed_factor_; }

 private:
  struct ReaderValue {
    double value;
    double valid_from;
    double valid_to;
  };

  // Empty when the feed has no value for the key at that time.
  std::optional<ReaderValue> AskReader(int32_t key, double time);
  const std::vector<int32_t>& GetKeyList(uint32_t edge_key, TrafficDirection direction);
  // The slices of this feed time, from the first key that has a value at its start.
  void EnsureSlices(const std::vector<int32_t>& keys);
  void LoadSlices(int32_t key);
  std::optional<int32_t> FindFirstKeyWithData(uint32_t edge_key, TrafficDirection direction);
  TrafficLookup GetPlainEdgeValue(uint32_t edge_key, TrafficDirection direction, double time,
                                  int32_t tag);
  TrafficLookup GetHyperEdgeValue(uint32_t edge_key, TrafficDirection direction, double time);

  const TrafficFeedHolder& holder_;
  TrafficHelpers helpers_;
  std::vector<int32_t> keys_;  // of the edge last asked for
  double speed_factor_ = 1;
  double loaded_feed_time_ = 0;
  int64_t generation_seen_ = -1;
  bool no_feed_data_ = true;
  bool slices_found_ = false;
  TrafficValueCache values_;
};

}  // namespace jvx
