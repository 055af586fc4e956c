#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "network/cache/route_data_cache.h"
#include "network/weights/manager.h"

namespace jvx {

// The weights of one of a level's weights files.
class CSystemWeightsManager final : public CWeightsManagerI, public CountedObject {
 public:
  // Every edge has a value for every weight of the file.
  static constexpr bool kHasEveryValue = true;

  // Throws kCheckFailed when the level has no such file.
  CSystemWeightsManager(Counted<CRouteDataCache> cache, WeightsKind kind);

  uint32_t GetCount() const override { return file_->GetCount(); }
  const WeightDescription& Describe(uint32_t index) const override {
    return file_->weights()[index];
  }
  Counted<CWeightsEvalI> CreateEvaluator(uint32_t index) override;

  std::optional<double> Read(uint32_t element, uint32_t index) const {
    return ReadValue(element, index);
  }
  // Read's value, which is always there, as a plain number, which is all that most reads want.
  // Most reads find their block the one of its kind used last, with the weight decoded, and take
  // it from there without the cache's lookup.
  double ReadValue(uint32_t element, uint32_t index) const {
    if (element < file_->GetEdgeCount()) [[likely]] {
      const auto [block, position] = file_->SplitEdge(element);
      double value = 0;
      if (const CWeightsI* found = cache_->FindNewestWeightsBlock(block, block_kind_);
          found && found->FindDecodedValue(position, index, &value)) [[likely]] {
        return value;
      }
    }
    return ReadValueOfAnyBlock(element, index);
  }
  // ReadValue of each element in turn. Elements that follow each other in one block, as those of a
  // star mostly do, find it once.
  void ReadValues(std::span<const uint32_t> elements, uint32_t index,
                  std::span<double> values) const;

 private:
  // ReadValue through the cache's lookup, which may move the block, load it or decode the weight.
  double ReadValueOfAnyBlock(uint32_t element, uint32_t index) const;

  Counted<CRouteDataCache> cache_;
  const CWeightsDataI* file_;
  BlockKind block_kind_;
};

}  // namespace jvx
