#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "network/junctions/level_steps.h"
#include "network/junctions/macro_junction.h"

namespace jvx {

// Makes junction records and moves them across any number of levels.
class CJvxMacroJunctionService {
 public:
  // `steps` outlives the service.
  explicit CJvxMacroJunctionService(CJvxNetDataSourceService& steps);

  MacroJunction MakeMacroJunction(uint32_t level, JunctionId junction) const {
    MacroJunction record = {.junction = junction, .level = level};
    if (level == 0) record.bottom_junction = junction;
    if (level == top_level_) {
      record.top_junction = junction;
      record.top_level = level;
      if (junction < top_table_.size()) record.bottom_junction = top_table_[junction];
    }
    return record;
  }

  // Empty for a level above the junction's top.
  std::optional<JunctionId> GetJunctionAtLevel(MacroJunction& record, uint32_t level);
  // Its id on `record.top_level`, which is known afterwards.
  JunctionId GetTopJunction(MacroJunction& record) {
    if (!record.IsTopKnown()) Climb(record, top_level_);
    return record.top_junction;
  }
  JunctionId GetBottomJunction(MacroJunction& record);

  // Two records of one junction pool their knowledge.
  bool IsSameJunction(MacroJunction& a, MacroJunction& b);
  // Whether the junction exists on the level above `level`.
  bool ContinuesAbove(MacroJunction& record, uint32_t level);

  PointF64 GetJunctionPoint(const MacroJunction& record) const {
    return steps_.GetJunctionPoint(record.level, record.junction);
  }
  JunctionConnectivity GetJunctionConnectivity(MacroJunction& record);
  // Whether every level has named time zones.
  bool HasTimeZones() const { return has_time_zones_; }
  // A zone index. Throws kNotSupported without time zones.
  uint32_t GetJunctionTimeZone(const MacroJunction& record) const;

  // For a caller that has learned an id in another way.
  void SetBottom(MacroJunction& record, JunctionId junction);
  void SetTop(MacroJunction& record, uint32_t level, JunctionId junction);
  void SetJunctionAtLevel(MacroJunction& record, uint32_t level, JunctionId junction);

 private:
  std::optional<JunctionId> Climb(MacroJunction& record, uint32_t wanted);
  JunctionId Descend(uint32_t level, JunctionId junction, uint32_t wanted);
  void RememberBottom(const MacroJunction& record);

  CJvxNetDataSourceService& steps_;
  uint32_t top_level_;
  bool has_time_zones_ = true;
  // The bottom ids of the top level's junctions, as far as they have been learned. With fewer than
  // three levels it would save no step, and its limit is 0.
  std::vector<JunctionId> top_table_;
  uint32_t top_table_limit_ = 0;
};

}  // namespace jvx
