/*
 * Reads stored weights through the block cache. ReadValues takes a short cut for runs of elements
 * in one block, and falls back to ReadValueOfAnyBlock for whatever the short cut cannot give.
 */
#include "network/weights/managers/stored.h"

#include <utility>

#include "network/weights/managers/indexed_evaluator.h"

namespace jvx {

CSystemWeightsManager::CSystemWeightsManager(Counted<CRouteDataCache> cache, WeightsKind kind)
    : cache_(std::move(cache)),
      file_(cache_->provider().GetWeightsFile(kind)),
      block_kind_(BlockKind::kEdgeWeights) {
  ThrowIMExceptionIfFalse(file_ != nullptr);
  // Replaces the initial kind, once the file is known to exist.
  block_kind_ = CRouteDataCache::WeightsBlockKind(kind);
}

double CSystemWeightsManager::ReadValueOfAnyBlock(uint32_t element, uint32_t index) const {
  if (element >= file_->GetEdgeCount()) ThrowIMException(ErrorCode::kBadValue);
  const auto [block, position] = file_->SplitEdge(element);
  return cache_->GetWeightsBlock(block, block_kind_).GetValue(position, index);
}

void CSystemWeightsManager::ReadValues(std::span<const uint32_t> elements, uint32_t index,
                                       std::span<double> values) const {
  // The block found last stays where it is in the cache until the cache is asked again, which
  // only a read of another block, or a miss, does.
  const CWeightsI* found = nullptr;
  uint32_t found_block = 0;
  for (size_t i = 0; i < elements.size(); ++i) {
    const uint32_t element = elements[i];
    // An element out of range goes on to the slow read, which throws kBadValue; values written
    // before it remain.
    if (element < file_->GetEdgeCount()) [[likely]] {
      const auto [block, position] = file_->SplitEdge(element);
      if (!found || block != found_block) {
        found = cache_->FindNewestWeightsBlock(block, block_kind_);
        found_block = block;
      }
      // A block may be found without the value being decoded, and that counts as a miss too.
      if (found && found->FindDecodedValue(position, index, &values[i])) [[likely]]
        continue;
    }
    // The slow read asks the cache, after which the old pointer may no longer hold, so the next
    // element must look its block up again.
    found = nullptr;
    values[i] = ReadValueOfAnyBlock(element, index);
  }
}

Counted<CWeightsEvalI> CSystemWeightsManager::CreateEvaluator(uint32_t index) {
  return MakeWeightsEval(*this, index);
}

}  // namespace jvx
