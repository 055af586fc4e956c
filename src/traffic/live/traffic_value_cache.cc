/*
 * Keeps the feed's answers in a sparse table of directed edges by time slices. An edge key and
 * direction give a record number, whose upper bits choose a partition and whose low 20 bits the
 * record in it: key 600000 with direction 2 is record 1200001, so partition 1, local 151425. A
 * partition holds a two-bit state for each record and, for those with data, a row with one value
 * per slice. SetSlices has to come before values are stored, since it fixes the length of the
 * rows. Lookups and stores both stamp the partition they use, and eviction goes by these stamps.
 */
#include "traffic/live/traffic_value_cache.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace jvx {
namespace {

// This mark and the next lie in the same array as real values, so a value given to StoreValue must
// equal neither of them.
constexpr double kNotAskedYet = std::numeric_limits<double>::max();
constexpr double kAskedWithoutValue = -1.0;
// Times are counted in days.
constexpr double kOneSecond = 1.0 / 86400;
// Eviction is checked on every 1024th touch of a partition.
constexpr uint64_t kEvictionPeriodMask = 1023;

}  // namespace

// The low bit says that the record is known, the high bit that it has a row. Local 151425 is on
// page 9 at place 3969, so its bits start at 7938: word 124, shift 2. A page that was never
// written reads as unknown and is not allocated.
EdgeState TrafficValueCache::TrafficValuePartition::GetEdgeState(uint32_t local) const {
  const uint32_t page = local / kRecordsPerPage;
  if (page >= pages.size() || !pages[page]) return EdgeState::kUnknown;
  const uint32_t bit = 2 * (local % kRecordsPerPage);
  const uint64_t bits = ((*pages[page])[bit / 64] >> (bit % 64)) & 3;
  return bits == 3 ? EdgeState::kHasRow : bits == 1 ? EdgeState::kNoData : EdgeState::kUnknown;
}

void TrafficValueCache::TrafficValuePartition::SetState(uint32_t local, EdgeState state) {
  const uint32_t page = local / kRecordsPerPage;
  if (page >= pages.size()) pages.resize(page + 1);
  if (!pages[page]) pages[page] = std::make_unique<std::array<uint64_t, kRecordsPerPage / 32>>();
  const uint32_t bit = 2 * (local % kRecordsPerPage);
  const uint64_t bits = state == EdgeState::kHasRow ? 3 : state == EdgeState::kNoData ? 1 : 0;
  uint64_t& word = (*pages[page])[bit / 64];
  // Clears both old bits before setting the new ones; otherwise a change to a lower state would
  // leave bits behind.
  word = (word & ~(uint64_t{3} << (bit % 64))) | (bits << (bit % 64));
}

size_t TrafficValueCache::partition_count() const {
  return std::ranges::count_if(slots_, [](const Slot& slot) { return slot.partition != nullptr; });
}

// An estimate that walks all partitions and their pages, counting 24 bytes for each row entry. Its
// cost is the reason that Touch does not check the budget every time.
uint64_t TrafficValueCache::EstimatedSize() const {
  uint64_t size = 112 + 8 * slots_.size();
  for (const Slot& slot : slots_) {
    if (!slot.partition) continue;
    const TrafficValuePartition& partition = *slot.partition;
    const auto pages =
        std::ranges::count_if(partition.pages, [](const auto& page) { return page != nullptr; });
    size += 112 + 8 * (partition.values.size() + 3 * partition.rows.size()) + 32 +
            8 * partition.pages.size() + 4112 * static_cast<uint64_t>(pages);
  }
  return size;
}

TrafficValueCache::TrafficValuePartition* TrafficValueCache::FindPartition(uint32_t record) {
  const uint32_t number = record >> kPartitionShift;
  if (number >= slots_.size() || !slots_[number].partition) return nullptr;
  Touch(slots_[number]);
  return slots_[number].partition.get();
}

TrafficValueCache::TrafficValuePartition& TrafficValueCache::GetPartition(uint32_t record) {
  const uint32_t number = record >> kPartitionShift;
  if (number >= slots_.size()) slots_.resize(number + 1);
  Slot& slot = slots_[number];
  if (!slot.partition) slot.partition = std::make_unique<TrafficValuePartition>();
  // Touching comes after the partition exists and may evict others, but not this one, so the
  // returned reference holds. It also survives a later growth of `slots_`, which moves only the
  // pointer to the partition.
  Touch(slot);
  return *slot.partition;
}

void TrafficValueCache::Touch(Slot& slot) {
  slot.stamp = ++use_counter_;
  if ((slot.stamp & kEvictionPeriodMask) == 0) Evict(&slot);
}

// Recounts the size after each partition dropped. When only `keep` is left it stops, even over the
// budget. The edges of a dropped partition read as unknown again.
void TrafficValueCache::Evict(const Slot* keep) {
  while (EstimatedSize() > byte_budget_) {
    Slot* oldest = nullptr;
    for (Slot& slot : slots_) {
      if (slot.partition && &slot != keep && (!oldest || slot.stamp < oldest->stamp)) {
        oldest = &slot;
      }
    }
    if (!oldest) return;
    oldest->partition.reset();
  }
}

// Counts in lengths of the first slice, so it relies on slices of equal length without gaps. With
// five-minute slices from 07:30, 07:42 gives floor(12 / 5) = 2, the third slice. The negated
// comparisons also turn away a time that is not a number.
std::optional<size_t> TrafficValueCache::SliceAt(double time) const {
  if (slices_.empty() || !(time >= slices_.front().start)) return std::nullopt;
  const double length = slices_.front().end - slices_.front().start;
  const double index = std::floor((time - slices_.front().start) / length);
  if (!(index < static_cast<double>(slices_.size()))) return std::nullopt;
  return static_cast<size_t>(index);
}

TrafficLookup TrafficValueCache::FindValue(uint32_t edge_key, uint32_t direction, double time) {
  const uint32_t record = RecordOf(edge_key, direction);
  const TrafficValuePartition* partition = FindPartition(record);
  if (!partition) return {};
  const uint32_t local = record & kLocalMask;
  const EdgeState state = partition->GetEdgeState(local);
  // The cast needs kUnknown and kNoData to have the same numbers in both enums.
  if (state != EdgeState::kHasRow) return {.status = static_cast<TrafficLookupStatus>(state)};

  // Outside the slices the answer reaches up to their nearest border, so that a caller may keep it
  // until then. Without any slices it has no bounds.
  if (slices_.empty() || time < slices_.front().start) {
    return {.status = TrafficLookupStatus::kNoValue,
            .valid_to = slices_.empty() ? kUnboundedTime : slices_.front().start};
  }
  const std::optional<size_t> slice = SliceAt(time);
  if (!slice) {
    return {.status = TrafficLookupStatus::kNoValue, .valid_from = slices_.back().end};
  }
  const Row& row = partition->rows.at(local);
  const double value = partition->values[row.start + *slice];
  const TimeSlice& span = slices_[*slice];
  TrafficLookup result = {.tag = row.tag, .valid_from = span.start, .valid_to = span.end};
  if (value == kNotAskedYet) {
    result.status = TrafficLookupStatus::kNotAsked;
  } else if (value == kAskedWithoutValue) {
    result.status = TrafficLookupStatus::kNoValue;
  } else {
    result.status = TrafficLookupStatus::kValue;
    result.value = value;
  }
  return result;
}

void TrafficValueCache::AddRow(TrafficValuePartition& partition, uint32_t local, int32_t tag) {
  // A row is remembered by its index, as the values may move when the vector grows. With three
  // slices, the second row starts at 3.
  const auto start = static_cast<uint32_t>(partition.values.size());
  partition.values.resize(partition.values.size() + slices_.size(), kNotAskedYet);
  partition.rows.insert_or_assign(local, Row{tag, start});
  partition.SetState(local, EdgeState::kHasRow);
}

void TrafficValueCache::StoreValue(uint32_t edge_key, uint32_t direction, int32_t tag, double time,
                                   double value, double valid_from, double valid_to) {
  const std::optional<size_t> slice = SliceAt(time);
  if (!slice) return;
  const TimeSlice& span = slices_[*slice];
  // For a slice from 07:30 to 07:35, a value valid from 07:30:00.5 to 07:34:59.5 is kept, and one
  // valid from 07:31 is dropped. The test stands before GetPartition, so a dropped value creates
  // nothing.
  if (!(span.start + kOneSecond > valid_from && valid_to > span.end - kOneSecond)) return;

  const uint32_t record = RecordOf(edge_key, direction);
  TrafficValuePartition& partition = GetPartition(record);
  const uint32_t local = record & kLocalMask;
  // An edge that was marked as without data gets a row now. One that already has a row keeps its
  // first tag.
  if (partition.GetEdgeState(local) != EdgeState::kHasRow) AddRow(partition, local, tag);
  partition.values[partition.rows.at(local).start + *slice] = value;
}

// Adds the row even when `time` lies outside the slices: the edge then counts as having data, and
// its slices as not asked yet.
void TrafficValueCache::StoreNoValue(uint32_t edge_key, uint32_t direction, int32_t tag,
                                     double time) {
  const uint32_t record = RecordOf(edge_key, direction);
  TrafficValuePartition& partition = GetPartition(record);
  const uint32_t local = record & kLocalMask;
  if (partition.GetEdgeState(local) != EdgeState::kHasRow) AddRow(partition, local, tag);
  if (const std::optional<size_t> slice = SliceAt(time)) {
    partition.values[partition.rows.at(local).start + *slice] = kAskedWithoutValue;
  }
}

void TrafficValueCache::MarkNoData(uint32_t edge_key, uint32_t direction) {
  const uint32_t record = RecordOf(edge_key, direction);
  TrafficValuePartition& partition = GetPartition(record);
  const uint32_t local = record & kLocalMask;
  // Never replaces a row, so values already stored stay readable.
  if (partition.GetEdgeState(local) == EdgeState::kUnknown)
    partition.SetState(local, EdgeState::kNoData);
}

void TrafficValueCache::SetSlices(std::vector<TimeSlice> slices) {
  // Old rows have the length of the old slices and would be read wrongly with new ones. Reset also
  // empties `slices_`, so it must run before the assignment.
  Reset();
  slices_ = std::move(slices);
}

void TrafficValueCache::Reset() {
  slots_.clear();
  use_counter_ = 0;
  slices_.clear();
}

}  // namespace jvx
