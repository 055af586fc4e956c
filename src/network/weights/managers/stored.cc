#include "network/weights/managers/stored.h"

#include <utility>

#include "network/weights/managers/indexed_evaluator.h"

namespace jvx {

CSystemWeightsManager::CSystemWeightsManager(Counted<CRouteDataCache> cache, WeightsKind kind)
    : cache_(std::move(cache)), kind_(kind), file_(cache_->provider().GetWeightsFile(kind)) {
  ThrowIMExceptionIfFalse(file_ != nullptr);
}

Counted<CWeightsEvalI> CSystemWeightsManager::CreateEvaluator(uint32_t index) {
  return MakeWeightsEval(*this, index);
}

}  // namespace jvx
