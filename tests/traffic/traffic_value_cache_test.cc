// The cache of live traffic values for each directed edge and time slice.

#include "traffic/live/traffic_value_cache.h"

#include <gmock/gmock.h>

namespace jvx {
namespace {

// Times are in days, so a minute is 1/1440 and the whole number below is a midnight.
constexpr double kMinute = 1.0 / 1440;
constexpr double kDay = 45299.0;

// Four slices of 15 minutes from midnight.
std::vector<TimeSlice> QuarterHours() {
  // The slices join without gaps, the end of one being the start of the next: slice 1 runs from
  // 0:15 to 0:30, and the last ends at 1:00.
  std::vector<TimeSlice> slices;
  for (int i = 0; i < 4; ++i)
    slices.push_back({kDay + 15 * i * kMinute, kDay + 15 * (i + 1) * kMinute});
  return slices;
}

TEST(TrafficValueCache, KnowsEdgesOnlyOnceTheyAreStoredOrMarked) {
  TrafficValueCache cache(1 << 20);
  cache.SetSlices(QuarterHours());
  EXPECT_EQ(cache.FindValue(10, 1, kDay).status, TrafficLookupStatus::kUnknown);
  cache.MarkNoData(10, 1);
  EXPECT_EQ(cache.FindValue(10, 1, kDay).status, TrafficLookupStatus::kNoData);
  // The second argument is part of the key: marking (10, 1) says nothing about (10, 2).
  EXPECT_EQ(cache.FindValue(10, 2, kDay).status, TrafficLookupStatus::kUnknown);
}

TEST(TrafficValueCache, AnswersBySliceAndOutsideTheSlices) {
  TrafficValueCache cache(1 << 20);
  const auto slices = QuarterHours();
  cache.SetSlices(slices);
  // Minute 20 falls into slice 1, from 15 to 30.
  cache.StoreValue(83, 2, 7, kDay + 20 * kMinute, 55, slices[1].start, slices[1].end);

  const TrafficLookup found = cache.FindValue(83, 2, kDay + 20 * kMinute);
  EXPECT_EQ(found.status, TrafficLookupStatus::kValue);
  EXPECT_EQ(found.value, 55);
  EXPECT_EQ(found.tag, 7);
  EXPECT_EQ(found.valid_from, slices[1].start);
  EXPECT_EQ(found.valid_to, slices[1].end);

  // Minute 5 is in slice 0. The edge is known by now but this slice was never filled, which gives
  // kNotAsked and not kUnknown.
  EXPECT_EQ(cache.FindValue(83, 2, kDay + 5 * kMinute).status, TrafficLookupStatus::kNotAsked);
  // Outside the slices the answer still carries a limit: before them it holds until the first
  // begins, after them from the end of the last without bound.
  const TrafficLookup before = cache.FindValue(83, 2, kDay - kMinute);
  EXPECT_EQ(before.status, TrafficLookupStatus::kNoValue);
  EXPECT_EQ(before.valid_to, slices[0].start);
  const TrafficLookup after = cache.FindValue(83, 2, kDay + 1);
  EXPECT_EQ(after.status, TrafficLookupStatus::kNoValue);
  EXPECT_EQ(after.valid_from, slices[3].end);
  EXPECT_EQ(after.valid_to, kUnboundedTime);

  // Minute 50 lies in slice 3, and the stored lack of a value is answered from that slice's start
  // at minute 45, not from the minute asked.
  cache.StoreNoValue(83, 2, 7, kDay + 50 * kMinute);
  const TrafficLookup none = cache.FindValue(83, 2, kDay + 50 * kMinute);
  EXPECT_EQ(none.status, TrafficLookupStatus::kNoValue);
  EXPECT_EQ(none.valid_from, slices[3].start);
}

TEST(TrafficValueCache, KeepsOnlyValuesThatCoverTheirSlice) {
  TrafficValueCache cache(1 << 20);
  const auto slices = QuarterHours();
  cache.SetSlices(slices);
  const double second = 1.0 / 86400;
  // A start half a second late still counts as covering the slice, while two seconds late does
  // not. The refused value leaves no trace: edge 6 stays kUnknown.
  cache.StoreValue(4, 1, 1, slices[0].start, 30, slices[0].start + 0.5 * second, slices[0].end);
  EXPECT_EQ(cache.FindValue(4, 1, slices[0].start).status, TrafficLookupStatus::kValue);
  cache.StoreValue(6, 1, 1, slices[0].start, 30, slices[0].start + 2 * second, slices[0].end);
  EXPECT_EQ(cache.FindValue(6, 1, slices[0].start).status, TrafficLookupStatus::kUnknown);
}

TEST(TrafficValueCache, DropsTheLeastRecentlyUsedPartitionsButNeverTheOneInHand) {
  TrafficValueCache cache(0);  // every partition is over the budget
  cache.SetSlices(QuarterHours());
  // Partition p holds edge keys from p << 19.
  for (uint32_t touch = 1; touch < 1024; ++touch) cache.MarkNoData((touch % 3) << 19, 1);
  // All three partitions survive 1023 touches although the budget is zero, so the budget is not
  // enforced on each touch.
  EXPECT_EQ(cache.partition_count(), 3u);
  cache.MarkNoData(5u << 19, 1);  // the 1024th touch
  // The 1024th touch drops the three older partitions and keeps the one it has just used, which is
  // itself over the budget.
  EXPECT_EQ(cache.partition_count(), 1u);
  EXPECT_EQ(cache.FindValue(5u << 19, 1, kDay).status, TrafficLookupStatus::kNoData);

  cache.Reset();
  EXPECT_EQ(cache.partition_count(), 0u);
  // Reset forgets the slices as well as the values, so SetSlices has to come again before the
  // cache is used further.
  EXPECT_FALSE(cache.has_slices());
}

}  // namespace
}  // namespace jvx
