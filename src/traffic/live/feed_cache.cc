/*
 * Answers live speeds from a cache and asks the feed reader only for what the cache does not know.
 * OnTrafficFeedTime has to run first, since it sets the feed time and speed factor that the
 * lookups use and clears the cache when that time moves. GetEdgeValue then resolves a plain edge
 * through its feed keys, or a hyperedge by calling itself for the covered edges, and stores the
 * outcome. The time slices of the value cache are loaded on the way, from the first key found to
 * have data.
 */
#include "traffic/live/feed_cache.h"

#include <algorithm>
#include <cmath>

#include "host/core/services.h"
#include "platform/debug_output.h"

namespace jvx {
namespace {

// The next slice is asked for just after the end of the last one.
constexpr double kSliceStep = 1.1920928955078125e-7;

// NaN fails the comparison, and infinity the second test.
bool IsLiveSpeed(double speed) { return speed > 0 && std::isfinite(speed); }

// Narrows the validity of the result to what it shares with the given interval: 1 to 5 and then 3
// to 9 leaves 3 to 5. Where nothing is shared, both ends become open.
void Intersect(TrafficLookup& result, double from, double to) {
  result.valid_from = std::max(result.valid_from, from);
  result.valid_to = std::min(result.valid_to, to);
  if (result.valid_from >= result.valid_to) {
    result.valid_from = -kUnboundedTime;
    result.valid_to = kUnboundedTime;
  }
}

}  // namespace

TrafficFeedCache::TrafficFeedCache(const TrafficFeedHolder& holder, TrafficHelpers helpers,
                                   uint64_t byte_budget)
    : holder_(holder), helpers_(std::move(helpers)), values_(byte_budget) {}

void TrafficFeedCache::OnTrafficFeedTime() {
  const double time = holder_.window_start;
  // When only the end of the window moved, the start is the same, so the learnt values stay and
  // just the generation is taken over.
  if (time != loaded_feed_time_) {
    OutputDebugStringW(FormatFeedTimeLine(time));
    double speed_factor = 1;
    // A window start of 0 stands for no feed data, so the reader is not asked for its unit.
    if (time != 0) {
      int32_t unit = 0;
      // This can throw, so it comes before any member is changed; a refusal leaves the old feed
      // time and values in place.
      ThrowIfFailed(holder_.reader->GetSpeedUnit(&unit));
      if (unit == kKilometersPerHourSpeedUnit) {
        speed_factor = ConvertUnits(1.0, HostUnit::kKilometers, HostUnit::kMiles);
      }
    }
    loaded_feed_time_ = time;
    no_feed_data_ = time == 0;
    // Slices belong to one feed time, so the next key list that is asked for looks for them again.
    slices_found_ = false;
    values_.Reset();
    speed_factor_ = speed_factor;
  }
  // Only a step that went through counts the window as seen: one that failed, as memory ran out
  // or the feed refused, is tried again by the next evaluation.
  generation_seen_ = holder_.generation;
}

std::optional<TrafficFeedCache::ReaderValue> TrafficFeedCache::AskReader(int32_t key, double time) {
  float value = 0;
  ReaderValue answer = {0, -kUnboundedTime, kUnboundedTime};
  const HRESULT result =
      holder_.reader->GetValue(key, time, &value, &answer.valid_from, &answer.valid_to);
  ThrowIfFailed(result);
  // S_FALSE is a success code that ThrowIfFailed lets through, so the missing value has to be told
  // apart here.
  if (result == S_FALSE) return std::nullopt;
  answer.value = value;
  return answer;
}

// The returned list is the member keys_, which the next call overwrites, so a caller must finish
// with it before asking for another edge.
const std::vector<int32_t>& TrafficFeedCache::GetKeyList(uint32_t edge_key,
                                                         TrafficDirection direction) {
  const int32_t key = helpers_.keys->GetKey(edge_key, direction);
  keys_.clear();
  if (key == kNoTrafficKey) return keys_;
  if (key <= kFirstExtendedKey) {
    // Keys from kFirstExtendedKey downwards are indexes into the extended table: kFirstExtendedKey
    // itself gives list 0, and three below it gives list 3.
    keys_ = helpers_.extended_keys->GetKeys(kFirstExtendedKey - key);
  } else {
    keys_.push_back(key);
  }
  // Before the first window there is no feed time to find slices at.
  if (!slices_found_ && !no_feed_data_) EnsureSlices(keys_);
  return keys_;
}

// If none of these keys has a value, slices_found_ stays false and the keys of the next edge are
// tried.
void TrafficFeedCache::EnsureSlices(const std::vector<int32_t>& keys) {
  for (const int32_t key : keys) {
    if (AskReader(key, loaded_feed_time_)) return LoadSlices(key);
  }
}

void TrafficFeedCache::LoadSlices(int32_t key) {
  std::vector<TimeSlice> slices;
  double time = loaded_feed_time_;
  // A feed whose validity does not end, or does not move on, gives one slice at most.
  while (slices.size() < kMaxSlices) {
    const std::optional<ReaderValue> answer = AskReader(key, time);
    if (!answer) break;
    // Set on the first answer, even if no slice comes of it, so a feed with open validity is not
    // walked again for each edge.
    slices_found_ = true;
    const double length = answer->valid_to - answer->valid_from;
    if (!(length > 0) || !std::isfinite(length)) break;
    slices.push_back({answer->valid_from, answer->valid_to});
    const double next = answer->valid_to + kSliceStep;
    // An answer whose validity ended before the time asked would send the walk back: asked at 10.5
    // and told 9 to 10, the next time is about 10, and the loop stops.
    if (!(next > time)) break;
    time = next;
  }
  if (!slices.empty()) values_.SetSlices(std::move(slices));
}

// The keys are tested at the feed time and not at the time of the query, so an edge keeps the same
// key throughout one feed time.
std::optional<int32_t> TrafficFeedCache::FindFirstKeyWithData(uint32_t edge_key,
                                                              TrafficDirection direction) {
  for (const int32_t key : GetKeyList(edge_key, direction)) {
    if (AskReader(key, loaded_feed_time_)) return key;
  }
  return std::nullopt;
}

TrafficLookup TrafficFeedCache::GetPlainEdgeValue(uint32_t edge_key, TrafficDirection direction,
                                                  double time, int32_t tag) {
  TrafficLookup result = {.tag = tag};
  const std::optional<int32_t> key = FindFirstKeyWithData(edge_key, direction);
  if (!key) {
    // GetEdgeValue marks this status for the edge without a time, unlike the kNoValue below, which
    // is stored for the time asked.
    result.status = TrafficLookupStatus::kNoData;
    return result;
  }
  result.tag = *key;
  const std::optional<ReaderValue> answer = AskReader(*key, time);
  // A missing answer becomes speed 0, which the next test rejects, so answer is set wherever its
  // validity is read below.
  const double speed = answer ? answer->value * speed_factor_ : 0;
  if (!IsLiveSpeed(speed)) {
    result.status = TrafficLookupStatus::kNoValue;
    return result;
  }
  result.status = TrafficLookupStatus::kValue;
  result.value = speed;
  result.valid_from = answer->valid_from;
  result.valid_to = answer->valid_to;
  return result;
}

TrafficLookup TrafficFeedCache::GetHyperEdgeValue(uint32_t edge_key, TrafficDirection direction,
                                                  double time) {
  std::vector<CoveredEdge> covered;
  helpers_.hyperedges->GetCoveredEdges(edge_key, direction, covered);
  TrafficLookup result = {.tag = -1};
  // Shares of 0.5 at speeds 30 and 60 add up to 0.025, which gives a speed of 40.
  double hours_per_unit = 0;  // the sum of share / speed
  bool some_dynamic = false;
  bool some_without_value = false;
  bool some_without_speed = covered.empty();
  for (const CoveredEdge& part : covered) {
    const double share = part.to - part.from;
    // Going through GetEdgeValue caches each covered edge too, and lets a covered edge be a
    // hyperedge itself.
    const TrafficLookup live = GetEdgeValue(part.edge_key, part.direction, time);
    if (live.status == TrafficLookupStatus::kValue) {
      hours_per_unit += share / live.value;
      Intersect(result, live.valid_from, live.valid_to);
      some_dynamic = true;
      continue;
    }
    const TimedValue stored = helpers_.speeds->GetSpeed(part.edge_key, part.direction, time);
    // A stored speed of 0 has no time to give.
    if (stored.no_value || !IsLiveSpeed(stored.value)) some_without_speed = true;
    // A stored speed of 0 spoils this sum, but some_without_speed then keeps the speed from being
    // given out.
    hours_per_unit += share / stored.value;
    Intersect(result, stored.valid_from, stored.valid_to);
    if (live.status == TrafficLookupStatus::kNoValue) {
      Intersect(result, live.valid_from, live.valid_to);
      some_without_value = true;
    }
  }
  // Stored speeds alone do not make a hyperedge live: at least one covered edge needs a live
  // value.
  result.status = some_dynamic ? TrafficLookupStatus::kValue : TrafficLookupStatus::kNoData;
  // One covered edge whose feed has no value at this time outweighs the live values of the others.
  if (some_without_value) result.status = TrafficLookupStatus::kNoValue;
  const double speed = 1.0 / hours_per_unit;
  if (result.status == TrafficLookupStatus::kValue && (some_without_speed || !IsLiveSpeed(speed))) {
    result.status = TrafficLookupStatus::kNoValue;
  }
  if (result.status == TrafficLookupStatus::kValue) result.value = speed;
  return result;
}

TrafficLookup TrafficFeedCache::GetEdgeValue(uint32_t edge_key, TrafficDirection direction,
                                             double time) {
  const TrafficLookup cached = values_.FindValue(edge_key, direction, time);
  if (cached.status == TrafficLookupStatus::kNoData ||
      cached.status == TrafficLookupStatus::kValue ||
      cached.status == TrafficLookupStatus::kNoValue) {
    return cached;
  }
  const TrafficLookup fresh = IsHyperEdgeKey(edge_key)
                                  ? GetHyperEdgeValue(edge_key, direction, time)
                                  : GetPlainEdgeValue(edge_key, direction, time, cached.tag);
  switch (fresh.status) {
    case TrafficLookupStatus::kValue:
      values_.StoreValue(edge_key, direction, fresh.tag, time, fresh.value, fresh.valid_from,
                         fresh.valid_to);
      return fresh;
    case TrafficLookupStatus::kNoData:
      values_.MarkNoData(edge_key, direction);
      return fresh;
    case TrafficLookupStatus::kNoValue:
      values_.StoreNoValue(edge_key, direction, fresh.tag, time);
      // Read back from the cache, so that the caller gets the interval the missing value was
      // stored for.
      return values_.FindValue(edge_key, direction, time);
    default:
      return fresh;
  }
}

bool TrafficFeedCache::HasDynamicValue(uint32_t edge_key, TrafficDirection direction) {
  const TrafficLookup known = values_.FindValue(edge_key, direction, loaded_feed_time_);
  if (known.status == TrafficLookupStatus::kNoData) return false;
  if (known.status != TrafficLookupStatus::kUnknown) return true;
  // Having a feed key is enough for a plain edge, whether or not the feed has a value for it now.
  if (!IsHyperEdgeKey(edge_key)) return !GetKeyList(edge_key, direction).empty();
  std::vector<CoveredEdge> covered;
  helpers_.hyperedges->GetCoveredEdges(edge_key, direction, covered);
  return std::ranges::any_of(covered, [&](const CoveredEdge& part) {
    return HasDynamicValue(part.edge_key, part.direction);
  });
}

}  // namespace jvx
