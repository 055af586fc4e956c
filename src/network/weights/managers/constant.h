/*
 * Keeps named constants in a list, where a weight's index is its position in order of adding.
 */
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "network/weights/manager.h"

namespace jvx {

// Weights that have one value for every element.
class CConstantWeightsManager : public CWeightsManagerI {
 public:
  void AddConstantWeight(std::u16string_view name, WeightUsage usage, float value);

  uint32_t GetCount() const override { return static_cast<uint32_t>(constants_.size()); }
  // The index is not checked here, so the caller must keep it below the count.
  const WeightDescription& Describe(uint32_t index) const override {
    return constants_[index].description;
  }
  Counted<CWeightsEvalI> CreateEvaluator(uint32_t index) override;

 private:
  struct Constant {
    WeightDescription description;
    double value;
  };

  // Growth may move the entries, which ends the life of references from Describe.
  std::vector<Constant> constants_;
};

}  // namespace jvx
