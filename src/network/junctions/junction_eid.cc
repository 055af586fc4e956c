/*
 * Packs a junction's top level and its id on that level into one number, and unpacks it again.
 * MakeEID remembers the bottom junctions of the latest ids from upper levels, so that DecodeEID
 * can restore them and IsValidEID can answer without asking the service.
 */
#include "network/junctions/junction_eid.h"

#include <algorithm>
#include <bit>

namespace jvx {
namespace {

// The sign bit stays clear.
constexpr uint32_t kEidBits = 31;

}  // namespace

// The level gets as many bits as the top level needs, and at least one because of `| 1`. A top
// level of 5 needs 3 bits, so the shift is 28, and junction 7 of level 2 becomes 2 * 2^28 + 7 =
// 536870919.
CJvxMacroJunctionEIDEval::CJvxMacroJunctionEIDEval(const CJvxNetDataSourceService& steps,
                                                   CJvxMacroJunctionService& junctions)
    : junctions_(junctions),
      shift_(kEidBits - static_cast<uint32_t>(std::bit_width(steps.GetTopLevel() | 1))) {
  for (uint32_t level = 0; level < steps.GetLevelCount(); ++level) {
    junction_counts_.push_back(steps.GetLevel(level).GetElementCount(ElementKind::kJunction));
  }
  // An empty last level counts as one junction, so the subtraction can't wrap.
  max_eid_ = steps.GetTopLevel() << shift_ | (std::max(junction_counts_.back(), 1u) - 1);
}

bool CJvxMacroJunctionEIDEval::IsValidEID(uint32_t eid) {
  if (!IsInRange(eid)) return false;
  if (eid == last_checked_) return last_valid_;
  // MakeEID builds its ids from the top level, so a remembered one is valid.
  if (FindRecent(eid)) return true;

  MacroJunction record = junctions_.MakeMacroJunction(LevelOf(eid), JunctionOf(eid));
  junctions_.GetTopJunction(record);
  last_checked_ = eid;
  last_valid_ = record.top_level == record.level;
  return last_valid_;
}

uint32_t CJvxMacroJunctionEIDEval::MakeEID(MacroJunction& record) {
  const JunctionId top = junctions_.GetTopJunction(record);
  const uint32_t eid = record.top_level << shift_ | top;
  // Only the newest entry is compared: an id made twice in a row takes one place, but A, B, A
  // takes three. Once the ring is full, the oldest entry is overwritten.
  if (record.top_level != 0 && record.IsBottomKnown() && recent_[newest_].eid != eid) {
    newest_ = (newest_ + 1) % recent_.size();
    recent_[newest_] = {eid, record.bottom_junction};
  }
  return eid;
}

std::optional<MacroJunction> CJvxMacroJunctionEIDEval::DecodeEID(uint32_t eid) const {
  if (!IsInRange(eid)) return std::nullopt;
  MacroJunction record = junctions_.MakeMacroJunction(LevelOf(eid), JunctionOf(eid));
  record.top_level = record.level;
  record.top_junction = record.junction;
  if (!record.IsBottomKnown()) {
    if (const Recent* recent = FindRecent(eid)) record.bottom_junction = recent->bottom_junction;
  }
  return record;
}

// The sign bit makes a level that no network has.
bool CJvxMacroJunctionEIDEval::IsInRange(uint32_t eid) const {
  return LevelOf(eid) < junction_counts_.size() && JunctionOf(eid) < junction_counts_[LevelOf(eid)];
}

const CJvxMacroJunctionEIDEval::Recent* CJvxMacroJunctionEIDEval::FindRecent(uint32_t eid) const {
  for (const Recent& recent : recent_) {
    if (recent.eid == eid) return &recent;
  }
  return nullptr;
}

}  // namespace jvx
