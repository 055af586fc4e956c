#include "network/weights/managers/stored.h"

#include <utility>

#include "network/weights/managers/indexed_evaluator.h"

namespace jvx {

CSystemWeightsManager::CSystemWeightsManager(Counted<CRouteDataCache> cache, WeightsKind kind)
    : cache_(std::move(cache)),
      file_(cache_->provider().GetWeightsFile(kind)),
      block_kind_(BlockKind::kEdgeWeights) {
  ThrowIMExceptionIfFalse(file_ != nullptr);
  block_kind_ = CRouteDataCache::WeightsBlockKind(kind);
}

double CSystemWeightsManager::ReadValueOfAnyBlock(uint32_t element, uint32_t index) const {
  if (element >= file_->GetEdgeCount()) ThrowIMException(ErrorCode::kBadValue);
  const auto [block, position] = file_->SplitEdge(element);
  return cache_->GetWeightsBlock(block, block_kind_).GetValue(position, index);
}

Counted<CWeightsEvalI> CSystemWeightsManager::CreateEvaluator(uint32_t index) {
  return MakeWeightsEval(*this, index);
}

}  // namespace jvx
