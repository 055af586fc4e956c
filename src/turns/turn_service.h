// What the turn source knows of the turns of every level: the weights that tie a turn row to its
// object id, its reverse twin and its row one level up, and the records and edges of a stored turn.
//
// What cannot be read is thrown.

#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/counted.h"
#include "network/edge_cursor.h"
#include "network/network.h"
#include "network/turn/record.h"

namespace jvx {

class CTurnService {
 public:
  // Throws ErrorCode::kCheckFailed when a level with turns lacks "TurnOID", "TurnRevHandle" or,
  // below the top, "TurnUpperHandle", or one of them has no values for turns.
  explicit CTurnService(Counted<CStreetsNetDataSourceI> network);

  CStreetsNetDataSourceI& network() const { return *network_; }
  uint32_t GetLevelCount() const { return static_cast<uint32_t>(levels_.size()); }
  CNetworkLevelI& GetLevel(uint32_t level) const { return *levels_.at(level).source; }
  uint32_t GetRowCount(uint32_t level) const {
    return GetLevel(level).GetElementCount(ElementKind::kTurn);
  }
  bool HasTurnIndexes() const { return has_turn_indexes_; }
  bool AllTimeZones() const { return all_time_zones_; }

  // The same turn one level down, or up; empty when it has no row there.
  std::optional<uint32_t> GetLowerRow(uint32_t level, uint32_t row);
  std::optional<uint32_t> GetUpperRow(uint32_t level, uint32_t row);
  uint32_t GetReverseRow(uint32_t level, uint32_t row);
  uint32_t GetTurnOID(uint32_t level, uint32_t row);
  TurnFlag GetTurnFlag(uint32_t level, uint32_t row);

  // Replaces `turns` with the ways in which the row can be read: the level combinations whose
  // highest level is the row's.
  void CollectTurnRecords(uint32_t level, uint32_t row, CTurnColl& turns);
  // True also for a record without a row.
  bool IsWalkable(const TurnRecord& turn);
  // Replaces `edges` with the turn's, or with none when the record does not fit it.
  void WalkTurnEdges(const TurnRecord& turn, CEdgeCursor& edges);
  // Throws kNotSupported unless every level has named zones.
  uint32_t GetTurnTimeZone(const TurnRecord& turn);

 private:
  struct Level {
    CNetworkLevelI* source = nullptr;
    std::optional<uint32_t> oid_weight;
    std::optional<uint32_t> reverse_weight;
    std::optional<uint32_t> upper_weight;  // never on the top level
  };

  // The value of a row's weight as a whole number; -1 for none. A missing weight, a null, NaN or a
  // value out of range throws kCheckFailed.
  int64_t ReadRowWeight(uint32_t level, uint32_t row, std::optional<uint32_t> weight);

  Counted<CStreetsNetDataSourceI> network_;
  std::vector<Level> levels_;
  bool has_turn_indexes_ = true;
  bool all_time_zones_ = true;
};

}  // namespace jvx
