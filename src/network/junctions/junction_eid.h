#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "network/junctions/macro_junction_service.h"

namespace jvx {

// The element ids of junctions: the top level in the bits below the sign, and the junction's id on
// that level in the rest.
class CJvxMacroJunctionEIDEval {
 public:
  // `junctions` outlives the evaluator.
  CJvxMacroJunctionEIDEval(const CJvxNetDataSourceService& steps,
                           CJvxMacroJunctionService& junctions);

  uint32_t GetMaxEID() const { return max_eid_; }
  // Whether it names a junction on that junction's own top level.
  bool IsValidEID(uint32_t eid);
  uint32_t MakeEID(MacroJunction& record);
  // Empty for a level or a junction that the network lacks. It trusts that the level is the top.
  std::optional<MacroJunction> DecodeEID(uint32_t eid) const;

 private:
  struct Recent {
    uint32_t eid = MacroJunction::kUnknown;
    JunctionId bottom_junction = MacroJunction::kUnknown;
  };

  uint32_t LevelOf(uint32_t eid) const { return eid >> shift_; }
  JunctionId JunctionOf(uint32_t eid) const { return eid & ((1u << shift_) - 1); }
  bool IsInRange(uint32_t eid) const;
  const Recent* FindRecent(uint32_t eid) const;

  CJvxMacroJunctionService& junctions_;
  std::vector<uint32_t> junction_counts_;
  uint32_t shift_;
  uint32_t max_eid_;

  uint32_t last_checked_ = MacroJunction::kUnknown;
  bool last_valid_ = false;
  // Junctions of upper levels that were just handed out, and are likely to come back.
  static constexpr size_t kRecentCount = 8;
  std::array<Recent, kRecentCount> recent_;
  size_t newest_ = 0;
};

}  // namespace jvx
