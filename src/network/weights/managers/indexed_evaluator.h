#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "base/counted.h"
#include "network/weights/evaluator.h"

namespace jvx {

// One weight of a manager that has `std::optional<double> Read(element, index)`. A manager whose
// reads always give a value says so with `static constexpr bool kHasEveryValue = true`, and one
// that reads many at once has `ReadValues(elements, index, values)`.
template <typename Manager>
class CWeightsEval : public CWeightsEvalI {
 public:
  CWeightsEval(Counted<Manager> manager, uint32_t index)
      : manager_(std::move(manager)), index_(index) {}

  std::optional<double> GetWeight(uint32_t element) override {
    return manager_->Read(element, index_);
  }
  double GetWeightSimple(uint32_t element) override {
    if constexpr (requires { manager_->ReadValue(element, index_); }) {
      return manager_->ReadValue(element, index_);
    } else {
      return manager_->Read(element, index_).value_or(0);
    }
  }
  void GetWeightsSimple(std::span<const uint32_t> elements, std::span<double> values) override {
    if constexpr (requires { manager_->ReadValues(elements, index_, values); }) {
      manager_->ReadValues(elements, index_, values);
    } else {
      CWeightsEvalI::GetWeightsSimple(elements, values);
    }
  }
  bool HasEveryValue() const override {
    if constexpr (requires { Manager::kHasEveryValue; }) {
      return Manager::kHasEveryValue;
    } else {
      return false;
    }
  }

 private:
  Counted<Manager> manager_;
  uint32_t index_;
};

template <typename Manager>
Counted<CWeightsEvalI> MakeWeightsEval(Manager& manager, uint32_t index) {
  return MakeCounted<CWeightsEval<Manager>>(manager.Share(&manager), index);
}

}  // namespace jvx
