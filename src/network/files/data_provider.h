#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "network/elements.h"
#include "network/files/exits_file.h"
#include "network/files/inter_level_map.h"
#include "network/files/level_map_file.h"
#include "network/files/level_records.h"
#include "network/files/topology_file.h"
#include "network/files/weights/weights_file.h"

namespace jvx {

class CRoadGroupsInfoI;

// A level has a weights file for its edges, and may have a second one for its turns.
enum class WeightsKind : uint32_t { kEdges = 1, kTurns = 2 };

struct DataProviderParams {
  std::u16string_view level_path = {};  // of the topology file; the others are named after it
  std::u16string_view alternative_folder = {};  // for a file that is missing at its own path
  Counted<CCommonDatabaseI> table = {};
  Counted<CRoadGroupsInfoI> working_road_groups = {};  // may be empty
  bool exits_enabled = false;                          // also for the inter-level map
  TurnsFileKind turns_file = TurnsFileKind::kNone;
};

// The open files and the table of one level. It caches nothing: blocks are got through the level's
// CRouteDataCache. For one thread at a time.
class CDataProvider {
 public:
  // Throws ErrorCode::kNotFound without a topology or weights file, ErrorCode::kCheckFailed for a
  // file name that is too long, and whatever opening a file throws.
  explicit CDataProvider(const DataProviderParams& params);

  const CTopoBlockReaderImpl& topology() const { return topology_; }
  // What the topology says, unless the turn weights file brings a restriction of its own.
  bool HasTurnRestriction() const { return has_turn_restriction_; }

  // Each is a null pointer when the level does not have it.
  const CWeightsDataI* GetWeightsFile(WeightsKind kind) const {
    if (kind == WeightsKind::kEdges) return edge_weights_.get();
    return kind == WeightsKind::kTurns ? turn_weights_.get() : nullptr;
  }
  CJuncExitsIndex* exits() { return PointerTo(exits_); }
  const CIMapBlockReaderImpl* inter_level_map() { return PointerTo(inter_level_map_); }
  const CJunctionMapBlockReaderIm* junction_map() { return PointerTo(maps_.junctions); }
  const CEdgeMapBlockReaderIm* edge_map() { return PointerTo(maps_.edges); }

  LevelRecords& records() { return records_; }
  const Counted<CRoadGroupsInfoI>& working_road_groups() const { return working_road_groups_; }

 private:
  template <typename T>
  static T* PointerTo(std::optional<T>& file) {
    return file ? &*file : nullptr;
  }

  CTopoBlockReaderImpl topology_;
  std::unique_ptr<CWeightsDataI> edge_weights_;
  std::unique_ptr<CWeightsDataI> turn_weights_;
  std::optional<CJuncExitsIndex> exits_;
  std::optional<CIMapBlockReaderImpl> inter_level_map_;
  LevelMaps maps_;
  LevelRecords records_;
  Counted<CRoadGroupsInfoI> working_road_groups_;
  bool has_turn_restriction_;
};

}  // namespace jvx
