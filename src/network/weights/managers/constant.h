#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "network/weights/manager.h"

namespace jvx {

// Weights that have one value for every element.
class CConstantWeightsManager : public CWeightsManagerI {
 public:
  void AddConstantWeight(std::u16string_view name, uint32_t usage_type, float value) {
    constants_.push_back({std::u16string(name), usage_type, value});
  }

  uint32_t GetCount() const override { return static_cast<uint32_t>(constants_.size()); }
  std::u16string_view GetName(uint32_t index) const override { return constants_[index].name; }
  WeightProperties GetProperties(uint32_t index) const override;
  Counted<CWeightsEvalI> CreateEvaluator(uint32_t index) override;

 private:
  struct Constant {
    std::u16string name;
    uint32_t usage_type;
    double value;
  };

  std::vector<Constant> constants_;
};

}  // namespace jvx
