#include "network/cache/common_cache.h"

#include <bit>
#include <cassert>

namespace jvx {
namespace {

// A kind gets `percent` of the size, and each of its blocks counts as `cost` of that.
struct Share {
  uint64_t percent;
  uint64_t cost;
};

constexpr std::array<Share, kBlockKindCount> kShares = {{
    {30, 60},  // kTopology
    {35, 36},  // kEdgeWeights
    {35, 36},  // kTurnWeights
    {6, 50},   // kWeightsReader
    {15, 32},  // kNetBlockReader
    {10, 25},  // kJunctionExits
    {10, 40},  // kInterLevelMap
    {25, 4},   // kJunctionMap
    {10, 40},  // kEdgeMap
}};

}  // namespace

uint32_t CCommonRouteDataCache::CapacityOf(BlockKind kind, int32_t size) {
  const uint64_t one_percent = (size > 0 ? size : kDefaultSize) / 100;
  const Share& share = kShares[static_cast<size_t>(kind)];
  return static_cast<uint32_t>(one_percent * share.percent / share.cost + 1);
}

CCommonRouteDataCache::CCommonRouteDataCache(int32_t size, uint32_t level_count)
    : level_bits_(std::bit_width(level_count - 1)) {
  assert(level_count > 0 && level_bits_ < 32);
  for (size_t kind = 0; kind < kBlockKindCount; ++kind) {
    slots_[kind].SetSlots(CapacityOf(static_cast<BlockKind>(kind), size));
  }
}

void CCommonRouteDataCache::FlushLevel(uint32_t level) {
  for (CSlotMachine& slots : slots_) slots.ClearMatching((1u << level_bits_) - 1, level);
}

}  // namespace jvx
