#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "storage/cache/slot_cache.h"

namespace jvx {

enum class BlockKind : uint8_t {
  kTopology,
  kEdgeWeights,
  kTurnWeights,
  kWeightsReader,   // of the level table, for geometry and configured weights
  kNetBlockReader,  // of the level table, for described weights
  kJunctionExits,
  kInterLevelMap,
  kJunctionMap,
  kEdgeMap,
};
inline constexpr size_t kBlockKindCount = static_cast<size_t>(BlockKind::kEdgeMap) + 1;

// The decoded blocks of all levels of a network: a bounded number of each kind, of which the least
// recently used gives way. For one thread at a time.
class CCommonRouteDataCache {
 public:
  static constexpr int32_t kDefaultSize = 65536;

  // How many blocks of a kind a cache of `size` holds: at least 1. A size below 1 is the default.
  static uint32_t CapacityOf(BlockKind kind, int32_t size);

  CCommonRouteDataCache(int32_t size, uint32_t level_count);

  CSlotMachine& slots(BlockKind kind) { return slots_[static_cast<size_t>(kind)]; }
  uint32_t KeyOf(uint32_t level, uint32_t block) const { return block << level_bits_ | level; }
  void FlushLevel(uint32_t level);

 private:
  std::array<CSlotMachine, kBlockKindCount> slots_;
  uint32_t level_bits_;
};

}  // namespace jvx
