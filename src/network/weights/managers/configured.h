#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "network/weights/managers/table_weights.h"

namespace jvx {

// The built-in weights of a level, and then the table fields that its profile lists as weights. A
// level without such a list gets only the built-in weights that come from the shape.
class CQuorvelWeightsManager final : public TableWeightsManager {
 public:
  CQuorvelWeightsManager(Counted<CRouteDataCache> cache, std::vector<std::u16string> configured);

  Counted<CWeightsEvalI> CreateEvaluator(uint32_t index) override;
  std::optional<DerivedEvaluators> Edit(const CNetWeightsCollectionIm&,
                                        const DescribedWeight&) override {
    return std::nullopt;
  }

  std::optional<double> Read(EdgeId edge, uint32_t index) const;

 private:
  std::vector<std::u16string> configured_;
  uint32_t built_in_count_;
};

}  // namespace jvx
