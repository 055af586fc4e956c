/*
 * Reads the network's turn rows and follows a turn from one row to its related rows. The
 * constructor resolves the weights that hold links and object ids once per level, and notes
 * whether all levels have turn indexes and named time zones; later calls rely on what it stored.
 * Upper, reverse and id lookups go through ReadRowWeight, lower rows through the turn index, and
 * records and edges through a TurnEdgeWalker started afresh from the row.
 */
#include "turns/turn_service.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/checked.h"
#include "base/exception.h"
#include "network/level/queries.h"
#include "network/time/zones.h"
#include "turns/edge_walker.h"
#include "turns/network_levels.h"

namespace jvx {
namespace {

constexpr int64_t kNoRowValue = -1;

// A weight that turns have, or kCheckFailed.
uint32_t RequireTurnWeight(const CNetworkLevelI& level, std::u16string_view name) {
  const uint32_t weight = RequireWeightIndex(level, name);
  ThrowIMExceptionIfFalse(RequireWeight(level, weight).HasEvaluator(ElementKind::kTurn));
  return weight;
}

}  // namespace

CTurnService::CTurnService(Counted<CStreetsNetDataSourceI> network) : network_(std::move(network)) {
  const uint32_t count = network_->GetLevelCount();
  levels_.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    Level& level = levels_[i];
    level.source = &RequireLevel(*network_, i);
    const Counted<CTimeZoneConverterI> zones = level.source->GetTimeZoneConverter();
    if (!zones || !zones->HasZoneNames()) all_time_zones_ = false;
    if (!level.source->GetTurnsIndex()) has_turn_indexes_ = false;
    // The two flags above are settled first, so a level without turns still counts for them. It
    // gets no weights, and ReadRowWeight throws if asked for one there.
    if (level.source->GetElementCount(ElementKind::kTurn) == 0) continue;
    level.reverse_weight = RequireTurnWeight(*level.source, u"TurnRevHandle");
    level.oid_weight = RequireTurnWeight(*level.source, u"TurnOID");
    if (i + 1 < count) level.upper_weight = RequireTurnWeight(*level.source, u"TurnUpperHandle");
  }
}

int64_t CTurnService::ReadRowWeight(uint32_t level, uint32_t row, std::optional<uint32_t> weight) {
  ThrowIMExceptionIfFalse(weight.has_value());
  // Doubles, for ids and rows above 2^24 would not survive a float.
  const std::optional<double> value =
      GetLevel(level).GetWeightValue(row, ElementKind::kTurn, *weight);
  ThrowIMExceptionIfFalse(value.has_value());
  const std::optional<int64_t> number = TruncateToInteger<int64_t>(*value);
  // Admits -1 to 4294967295. The result is 64 bits wide so that -1 stays apart from the highest
  // unsigned 32-bit value.
  ThrowIMExceptionIfFalse(number.has_value() && *number >= kNoRowValue &&
                          *number <= std::numeric_limits<uint32_t>::max());
  return *number;
}

std::optional<uint32_t> CTurnService::GetLowerRow(uint32_t level, uint32_t row) {
  CTurnsIndexI* index = GetLevel(level).GetTurnsIndex();
  if (!index) return std::nullopt;
  const Counted<CCTBrowserI> browser = index->GetElementBrowser(row);
  if (!browser || !browser->Down()) return std::nullopt;
  return browser->GetCurrentRow();
}

std::optional<uint32_t> CTurnService::GetUpperRow(uint32_t level, uint32_t row) {
  // Must come before the read: the top level has no upper weight, and ReadRowWeight would throw.
  if (level + 1 >= GetLevelCount()) return std::nullopt;
  const int64_t upper = ReadRowWeight(level, row, levels_.at(level).upper_weight);
  if (upper == kNoRowValue) return std::nullopt;
  return static_cast<uint32_t>(upper);
}

uint32_t CTurnService::GetReverseRow(uint32_t level, uint32_t row) {
  // Only GetUpperRow turns -1 into an empty result; here the cast makes it 4294967295.
  return static_cast<uint32_t>(ReadRowWeight(level, row, levels_.at(level).reverse_weight));
}

uint32_t CTurnService::GetTurnOID(uint32_t level, uint32_t row) {
  return static_cast<uint32_t>(ReadRowWeight(level, row, levels_.at(level).oid_weight));
}

TurnFlag CTurnService::GetTurnFlag(uint32_t level, uint32_t row) {
  const Counted<CComplexTurnI> turn =
      RequireTurnsIndex(GetLevel(level)).GetTurnsFile()->GetComplexTurn(level, row);
  ThrowIMExceptionIfFalse(static_cast<bool>(turn));
  return turn->GetFlag();
}

void CTurnService::CollectTurnRecords(uint32_t level, uint32_t row, CTurnColl& turns) {
  turns.clear();
  TurnEdgeWalker walker = TurnEdgeWalker::InitFromRow(*network_, level, row);
  // Counts down from the row's level, so the first reading tried has all three levels equal to it.
  // For a row on level 1 there are 8 combinations; 0, 0, 0 is skipped because its highest level is
  // 0, which leaves 7 to walk.
  for (uint32_t to = level + 1; to-- > 0;) {
    for (uint32_t from = level + 1; from-- > 0;) {
      for (uint32_t via = level + 1; via-- > 0;) {
        if (std::max({to, via, from}) != level) continue;
        if (walker.TryWalk(to, via, from)) turns.push_back({to, via, from, level, row});
      }
    }
  }
}

bool CTurnService::IsWalkable(const TurnRecord& turn) {
  if (!turn.HasRow()) return true;
  TurnEdgeWalker walker = TurnEdgeWalker::InitFromRow(*network_, turn.data_level, turn.row);
  return walker.TryWalk(turn.to_level, turn.via_level, turn.from_level).has_value();
}

void CTurnService::WalkTurnEdges(const TurnRecord& turn, CEdgeCursor& edges) {
  edges.clear();
  TurnEdgeWalker walker = TurnEdgeWalker::InitFromRow(*network_, turn.data_level, turn.row);
  walker.WalkToSink(turn.to_level, turn.via_level, turn.from_level, edges);
}

uint32_t CTurnService::GetTurnTimeZone(const TurnRecord& turn) {
  ThrowNotSupportedIfFalse(all_time_zones_);
  const Counted<CTimeZoneConverterI> zones = GetLevel(turn.data_level).GetTimeZoneConverter();
  // The flag was set from converters seen at construction; this one is fetched anew, so it is
  // checked again.
  ThrowNotSupportedIfFalse(static_cast<bool>(zones));
  return zones->GetZoneIndex(turn.row, ElementKind::kTurn);
}

}  // namespace jvx
