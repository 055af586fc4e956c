/*
 * Turns each described weight into a computed field of the level table and reads it back through a
 * cached reader for the block. Field number and weight index stay equal because the constructor
 * insists on a table without such fields, and Edit appends one description for each new field.
 */
#include "network/weights/managers/described.h"

#include "network/weights/evaluator.h"
#include "network/weights/managers/indexed_evaluator.h"

namespace jvx {
namespace {

struct CNetBlockReader final : CCacheableObject {
  explicit CNetBlockReader(CSMBlockData block_data) : data(std::move(block_data)) {}

  void Rebind(CSMBlockData block_data) { data.Rebind(std::move(block_data)); }

  CSMBlockData data;
};

}  // namespace

CNetWeightsManager::CNetWeightsManager(Counted<CRouteDataCache> cache)
    : TableWeightsManager(std::move(cache)) {
  ThrowIMExceptionIfFalse(records_.fields().GetCount() == 0);
}

Counted<CWeightsEvalI> CNetWeightsManager::CreateEvaluator(uint32_t index) {
  return MakeWeightsEval(*this, index);
}

std::optional<DerivedEvaluators> CNetWeightsManager::Edit(const CNetWeightsCollectionIm&,
                                                          const DescribedWeight& weight) {
  if (!records_.BindField(weight.name, weight.mode, weight.formula)) return std::nullopt;
  // The count grows only when the binding made a new field. Otherwise no second description is
  // added, and the present one keeps its usage.
  if (records_.fields().GetCount() > GetCount()) Append(weight.name, weight.usage);
  return DerivedEvaluators();
}

std::optional<double> CNetWeightsManager::Read(EdgeId edge, uint32_t index) const {
  const auto [block, position] = Locate(edge);
  float value = 0;
  // A value that cannot be taken throws, so the result is never empty.
  ThrowIMExceptionIfFalse(TakeValue(
      cache_->CreateNetBlockReader<CNetBlockReader>(block).data.GetFloat(position, index), &value));
  return value;
}

}  // namespace jvx
