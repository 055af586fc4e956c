/*
 * Moves junction records across any number of levels by repeating single steps up or down, and
 * stores in the record what it learns about the junction's bottom and top. Lookups first use what
 * the record already knows, then descend or climb as needed. Bottom ids of junctions on the
 * network's top level also go into a table shared by all records, from which MakeMacroJunction
 * fills new ones.
 */
#include "network/junctions/macro_junction_service.h"

#include "network/time/zones.h"

namespace jvx {

CJvxMacroJunctionService::CJvxMacroJunctionService(CJvxNetDataSourceService& steps)
    : steps_(steps), top_level_(steps.GetTopLevel()) {
  for (uint32_t level = 0; level <= top_level_; ++level) {
    const Counted<CTimeZoneConverterI> zones = steps.GetLevel(level).GetTimeZoneConverter();
    if (!zones || !zones->HasZoneNames()) has_time_zones_ = false;
  }
  if (top_level_ >= 2) {
    top_table_limit_ = steps.GetLevel(top_level_).GetElementCount(ElementKind::kJunction);
  }
}

std::optional<JunctionId> CJvxMacroJunctionService::GetJunctionAtLevel(MacroJunction& record,
                                                                       uint32_t level) {
  if (level == record.level) return record.junction;
  if (level == 0) return GetBottomJunction(record);
  if (level < record.level) return Descend(record.level, record.junction, level);
  if (!record.IsTopKnown()) return Climb(record, level);
  // From here on the top is known, so a higher level needs no climb to be ruled out. Otherwise the
  // way leads down from the top: for a record on level 0 with its top on level 3, level 2 is one
  // step down instead of two steps up.
  if (level > record.top_level) return std::nullopt;
  return Descend(record.top_level, record.top_junction, level);
}

JunctionId CJvxMacroJunctionService::GetBottomJunction(MacroJunction& record) {
  if (!record.IsBottomKnown()) SetBottom(record, Descend(record.level, record.junction, 0));
  return record.bottom_junction;
}

bool CJvxMacroJunctionService::IsSameJunction(MacroJunction& a, MacroJunction& b) {
  bool same;
  if (a.level == b.level) {
    // With both tops known but a bottom missing, comparing the tops avoids a descent. In the
    // remaining cases the bottoms are compared, since a junction exists on level 0 whatever its
    // top is.
    same = a.junction == b.junction;
  } else if (a.IsTopKnown() && b.IsTopKnown() && !(a.IsBottomKnown() && b.IsBottomKnown())) {
    same = a.top_level == b.top_level && a.top_junction == b.top_junction;
  } else {
    same = GetBottomJunction(a) == GetBottomJunction(b);
  }
  if (!same) return false;

  // What neither record knows stays kUnknown in both.
  a.bottom_junction = b.bottom_junction = (a.IsBottomKnown() ? a : b).bottom_junction;
  const MacroJunction& with_top = a.IsTopKnown() ? a : b;
  a.top_level = b.top_level = with_top.top_level;
  a.top_junction = b.top_junction = with_top.top_junction;
  return true;
}

bool CJvxMacroJunctionService::ContinuesAbove(MacroJunction& record, uint32_t level) {
  if (level < record.level) return true;
  if (level == record.level) return steps_.GetLevel(level).HasExits(record.junction);
  // This call must come before top_level is read, because it may be what fills it.
  const JunctionId top = GetTopJunction(record);
  if (level != record.top_level) return level < record.top_level;
  return steps_.GetLevel(level).HasExits(top);
}

JunctionConnectivity CJvxMacroJunctionService::GetJunctionConnectivity(MacroJunction& record) {
  const auto star = steps_.GetLevel(0).GetStarCursor({.junction = GetBottomJunction(record)});
  // At most three steps are needed: none found is isolated, one is a dead end, two are two edges,
  // and a third makes an intersection however many follow.
  if (!star->Next()) return JunctionConnectivity::kIsolated;
  if (!star->Next()) return JunctionConnectivity::kDeadEnd;
  return star->Next() ? JunctionConnectivity::kIntersection : JunctionConnectivity::kTwoEdges;
}

uint32_t CJvxMacroJunctionService::GetJunctionTimeZone(const MacroJunction& record) const {
  ThrowNotSupportedIfFalse(has_time_zones_);
  // The record's own level can answer without moving the junction, because has_time_zones_ holds
  // only if all levels have named zones.
  return steps_.GetLevel(record.level)
      .GetTimeZoneConverter()
      ->GetZoneIndex(record.junction, ElementKind::kJunction);
}

void CJvxMacroJunctionService::SetBottom(MacroJunction& record, JunctionId junction) {
  record.bottom_junction = junction;
  // Bottom and top can be learned in either order, so both setters try to store the pair, and the
  // one that completes it succeeds.
  RememberBottom(record);
}

void CJvxMacroJunctionService::SetTop(MacroJunction& record, uint32_t level, JunctionId junction) {
  record.top_level = level;
  record.top_junction = junction;
  RememberBottom(record);
}

void CJvxMacroJunctionService::SetJunctionAtLevel(MacroJunction& record, uint32_t level,
                                                  JunctionId junction) {
  if (level == 0) {
    SetBottom(record, junction);
  } else if (level == top_level_) {
    SetTop(record, level, junction);
  } else {
    // A middle level has no field of its own, so the record itself moves there. Its bottom and top
    // stay valid, as it is still the same junction.
    record.level = level;
    record.junction = junction;
  }
}

// Learns the junction's top when it runs into it.
std::optional<JunctionId> CJvxMacroJunctionService::Climb(MacroJunction& record, uint32_t wanted) {
  uint32_t level = record.level;
  JunctionId junction = record.junction;
  // A record that was never filled has kUnknown as its level and is refused here.
  if (level > top_level_) ThrowIMException(ErrorCode::kBadValue);
  for (; level < wanted && level < top_level_; ++level) {
    const std::optional<JunctionId> upper = steps_.JunctionUp(level, junction);
    if (!upper) break;
    junction = *upper;
  }
  // Stopping early proves the top, and so does reaching the network's highest level. Suppose that
  // level is 4 and a climb from 1 wants 3: if it stalls at 2, the top is 2 and the result is
  // empty; if it reaches 3, the top stays unknown.
  if (level < wanted || level == top_level_) SetTop(record, level, junction);
  return level == wanted ? std::optional(junction) : std::nullopt;
}

JunctionId CJvxMacroJunctionService::Descend(uint32_t level, JunctionId junction, uint32_t wanted) {
  for (; level > wanted; --level) junction = steps_.JunctionDown(level, junction);
  return junction;
}

void CJvxMacroJunctionService::RememberBottom(const MacroJunction& record) {
  const JunctionId top = record.top_junction;
  if (record.top_level != top_level_ || top >= top_table_limit_ || !record.IsBottomKnown()) return;
  // Gaps are filled with kUnknown, which reads as a bottom not yet learned. Storing top id 5 in an
  // empty table makes six entries, of which 0 to 4 are unknown. The limit tested above bounds this
  // growth.
  if (top >= top_table_.size()) top_table_.resize(top + size_t{1}, MacroJunction::kUnknown);
  top_table_[top] = record.bottom_junction;
}

}  // namespace jvx
