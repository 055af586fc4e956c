// The stars of a topology block's junctions, as a decoded block keeps them, and the walk over one.

#pragma once

#include <cstdint>
#include <optional>

#include "network/elements.h"
#include "storage/codec/limits.h"

namespace jvx {

// One edge of a star.
struct StarRecord {
  JunctionId adjacent = 0;
  DirectedEdge edge = 0;
  DirectionFlags flags;

  bool operator==(const StarRecord&) const = default;
};

// What is left of a star, for as long as its block lives. A loop edge e comes twice: forward, as 2e
// and then as 2e + 1.
class StarState {
 public:
  StarState() = default;
  StarState(const StarRecord* begin, const StarRecord* end, StarDirection direction)
      : next_(begin), end_(end), turned_(direction == StarDirection::kBackward) {}

  // Empty at the end of the star.
  std::optional<StarRecord> Next(bool drivable_only = false) {
    while (next_ != end_) {
      StarRecord record = *next_++;
      record.edge ^= turned_;
      if (!drivable_only || record.flags.IsDrivable(record.edge)) return record;
    }
    return std::nullopt;
  }

 private:
  const StarRecord* next_ = nullptr;
  const StarRecord* end_ = nullptr;
  uint32_t turned_ = 0;  // the stored records lead away from the junction
};

// The stars of a run of junctions, all that a block keeps of its edge records: the entries of a
// junction lie together, in the order of the records, and an entry leads away from its junction.
// It owns its arrays, whose room serves block after block: a decoder fills one table while a
// block holds another, and the two change places.
struct StarTable {
  JunctionId first_junction = 0;
  uint32_t junction_count = 0;
  DecodedArray<uint32_t> starts;  // one for each junction, then the end
  DecodedArray<StarRecord> entries;
  // For each record that has an end among the junctions, in the order of the records: the entry
  // that it added first, at its lower junction where that is one of them.
  DecodedArray<uint32_t> record_entries;

  // Empty for a junction of another block.
  std::optional<StarState> Reset(JunctionId junction, StarDirection direction) const {
    const uint32_t index = junction - first_junction;
    if (index >= junction_count) return std::nullopt;
    const StarRecord* all = entries.items().data();
    const uint32_t* start = starts.items().data() + index;
    return StarState(all + start[0], all + start[1], direction);
  }

  // The junction whose star holds entry `entry`, which must be one of the table.
  JunctionId JunctionOfEntry(uint32_t entry) const;

  // Gives each array the room that it needs (FitTo), where it has more.
  void FitRoom();
};

}  // namespace jvx
