#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "base/counted.h"
#include "base/exception.h"
#include "network/network.h"
#include "values/geometry/primitives.h"

namespace jvx {

// Whether a lower edge that covers `stretch` of an upper one shares that edge's start, or its end.
inline bool TouchesStart(StretchF stretch) {
  return std::abs(stretch.from) < static_cast<float>(kPositionTolerance);
}
inline bool TouchesEnd(StretchF stretch) {
  return std::abs(static_cast<float>(kEdgeEnd) - stretch.to) <
         static_cast<float>(kPositionTolerance);
}

// Moves a junction one level up or down, and finds where it lies. A level out of range throws
// kBadValue, and data that do not fit together kCheckFailed.
class CJvxNetDataSourceService {
 public:
  // Throws kCheckFailed when a level lacks the coordinates of its edges' ends, or its shapes.
  explicit CJvxNetDataSourceService(Counted<CStreetsNetDataSourceI> network);
  ~CJvxNetDataSourceService();

  uint32_t GetLevelCount() const { return level_count_; }
  uint32_t GetTopLevel() const { return level_count_ - 1; }
  CNetworkLevelI& GetLevel(uint32_t level) const { return *Binding(level).level; }
  // The level's table, and the field in it that has the edges' shapes.
  CCommonDatabaseI& GetEdgeTable(uint32_t level) const { return *Binding(level).table; }
  uint32_t GetShapeField(uint32_t level) const { return Binding(level).shape_field; }

  // In single precision.
  PointF64 GetFromPoint(uint32_t level, DirectedEdge edge) const;
  PointF64 GetToPoint(uint32_t level, DirectedEdge edge) const;
  PointF64 GetJunctionPoint(uint32_t level, JunctionId junction) const;

  // Through the level's junction map, or else by looking for the junction's point.
  JunctionId JunctionDown(uint32_t level, JunctionId junction);
  // Empty for a junction that the level above does not have.
  std::optional<JunctionId> JunctionUp(uint32_t level, JunctionId junction) const;

 private:
  struct LevelBinding {
    CNetworkLevelI* level = nullptr;
    uint32_t from_x = 0;  // weights
    uint32_t from_y = 0;
    uint32_t to_x = 0;
    uint32_t to_y = 0;
    Counted<CCommonDatabaseI> table;
    uint32_t shape_field = 0;
    std::unordered_map<JunctionId, JunctionId> matched_below;
  };

  const LevelBinding& Binding(uint32_t level) const {
    if (level >= level_count_) ThrowIMException(ErrorCode::kBadValue);
    return levels_[level];
  }
  DirectedEdge FindEdgeAtJunction(uint32_t level, JunctionId junction) const;
  std::optional<JunctionId> UpperEndOf(uint32_t level, DirectedEdge edge) const;
  std::optional<JunctionId> JunctionUpFromEdge(uint32_t level, DirectedEdge edge,
                                               JunctionId junction) const;
  JunctionId MatchJunctionBelow(uint32_t level, JunctionId junction) const;
  std::optional<DirectedEdge> EndAtPoint(uint32_t level, DirectedEdge edge, PointF64 point) const;

  Counted<CStreetsNetDataSourceI> network_;
  uint32_t level_count_;
  std::vector<LevelBinding> levels_;
};

}  // namespace jvx
