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

Counted<CWeightsEvalI> CSystemWeightsManager::CreateEvaluator(uint32_t index) {
  return MakeWeightsEval(*this, index);
}

}  // namespace jvx
