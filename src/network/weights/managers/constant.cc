/*
 * Hands out evaluators that carry their own copy of the value, so they ignore the element and do
 * not need the manager once created.
 */
#include "network/weights/managers/constant.h"

#include <cmath>

namespace jvx {
namespace {

class ConstantEvaluator : public CWeightsEvalI {
 public:
  explicit ConstantEvaluator(double value) : value_(value) {}

  std::optional<double> GetWeight(uint32_t) override { return value_; }
  double GetWeightSimple(uint32_t) override { return value_; }

 private:
  double value_;
};

}  // namespace

void CConstantWeightsManager::AddConstantWeight(std::u16string_view name, WeightUsage usage,
                                                float value) {
  // The resolution is the size of the value without its sign, so a value of -2 gets resolution 2.
  const WeightDescription description = {
      .name = std::u16string(name), .usage = usage, .flag = true, .resolution = std::abs(value)};
  constants_.push_back({description, value});
}

Counted<CWeightsEvalI> CConstantWeightsManager::CreateEvaluator(uint32_t index) {
  return MakeCounted<ConstantEvaluator>(constants_[index].value);
}

}  // namespace jvx
