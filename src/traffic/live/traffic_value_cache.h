// What the live traffic feed said about each directed edge in each time slice of the current feed
// time: a value, no value, or no feed data at all for the edge. Bounded by a byte budget: the
// least recently used partitions of a million records each go first. Used on one thread.

#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "network/time/timed_value.h"

namespace jvx {

struct TimeSlice {
  double start;
  double end;
};

enum class TrafficLookupStatus : uint32_t {
  kUnknown = 0,  // the cache knows nothing of the edge
  kNoData = 1,   // the feed has nothing for the edge
  kValue = 2,
  kNoValue = 3,   // asked without a value, or the time lies outside the slices
  kNotAsked = 4,  // the edge has data, but this slice was not asked yet
};

struct TrafficLookup {
  TrafficLookupStatus status = TrafficLookupStatus::kUnknown;
  int32_t tag = -1;  // the feed key that gave the row; -1 for a hyperedge
  double value = 0;
  double valid_from = -kUnboundedTime;
  double valid_to = kUnboundedTime;
};

enum class EdgeState : uint32_t { kUnknown = 0, kNoData = 1, kHasRow = 2 };

class TrafficValueCache {
 public:
  explicit TrafficValueCache(uint64_t byte_budget) : byte_budget_(byte_budget) {}

  // Edge keys and directions as the dynamic traffic evaluators make them.
  TrafficLookup FindValue(uint32_t edge_key, uint32_t direction, double time);
  // Kept only when the value covers the whole slice at `time`, give or take a second.
  void StoreValue(uint32_t edge_key, uint32_t direction, int32_t tag, double time, double value,
                  double valid_from, double valid_to);
  void StoreNoValue(uint32_t edge_key, uint32_t direction, int32_t tag, double time);
  void MarkNoData(uint32_t edge_key, uint32_t direction);

  // Every slice must have a positive, finite length; they follow each other.
  void SetSlices(std::vector<TimeSlice> slices);
  void Reset();

  bool has_slices() const { return !slices_.empty(); }
  size_t partition_count() const;
  uint64_t EstimatedSize() const;

 private:
  static constexpr uint32_t kPartitionShift = 20;
  static constexpr uint32_t kLocalMask = (1u << kPartitionShift) - 1;
  static constexpr uint32_t kRecordsPerPage = 16384;

  struct Row {
    int32_t tag;
    uint32_t start;  // into the partition's values
  };

  struct TrafficValuePartition {
    // Two bits for each record: known, and has a row.
    std::vector<std::unique_ptr<std::array<uint64_t, kRecordsPerPage * 2 / 64>>> pages;
    std::vector<double> values;
    std::unordered_map<uint32_t, Row> rows;

    EdgeState GetEdgeState(uint32_t local) const;
    void SetState(uint32_t local, EdgeState state);
  };

  struct Slot {
    std::unique_ptr<TrafficValuePartition> partition;
    uint64_t stamp = 0;
  };

  static uint32_t RecordOf(uint32_t edge_key, uint32_t direction) {
    return 2 * edge_key + direction - 1;
  }

  TrafficValuePartition* FindPartition(uint32_t record);
  TrafficValuePartition& GetPartition(uint32_t record);
  void Touch(Slot& slot);
  // Drops the least recently used partitions over the budget, never `keep`.
  void Evict(const Slot* keep);
  // The slice at `time`, if it lies within the slices.
  std::optional<size_t> SliceAt(double time) const;
  void AddRow(TrafficValuePartition& partition, uint32_t local, int32_t tag);

  uint64_t byte_budget_;
  uint64_t use_counter_ = 0;
  std::vector<Slot> slots_;
  std::vector<TimeSlice> slices_;
};

}  // namespace jvx
