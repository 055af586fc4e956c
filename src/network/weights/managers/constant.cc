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

WeightProperties CConstantWeightsManager::GetProperties(uint32_t index) const {
  const Constant& constant = constants_[index];
  return {.usage_type = constant.usage_type, .flag = true, .resolution = std::abs(constant.value)};
}

Counted<CWeightsEvalI> CConstantWeightsManager::CreateEvaluator(uint32_t index) {
  return MakeCounted<ConstantEvaluator>(constants_[index].value);
}

}  // namespace jvx
