#pragma once

#include <cstdint>
#include <optional>

#include "network/weights/managers/table_weights.h"

namespace jvx {

// The attributes of an XML-described level, each a computed field of the level table, read in
// single precision. Weight i is the table's field i, not counting the shape.
class CNetWeightsManager final : public TableWeightsManager {
 public:
  // Throws kCheckFailed when the table has such fields already.
  explicit CNetWeightsManager(Counted<CRouteDataCache> cache);

  Counted<CWeightsEvalI> CreateEvaluator(uint32_t index) override;
  std::optional<DerivedEvaluators> Edit(const CNetWeightsCollectionIm& known,
                                        const DescribedWeight& weight) override;

  std::optional<double> Read(EdgeId edge, uint32_t index) const;
};

}  // namespace jvx
