#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "network/cache/route_data_cache.h"
#include "network/weights/evaluator.h"
#include "network/weights/managers/editable.h"

namespace jvx {

// Base of the managers that read their weights from the edges' records in the level table.
class TableWeightsManager : public CEditWeightsI, public CountedObject {
 public:
  uint32_t GetCount() const final { return static_cast<uint32_t>(weights_.size()); }
  const WeightDescription& Describe(uint32_t index) const final { return weights_[index]; }

  // A table may lack some of its blocks.
  bool PrepareEdge(EdgeId edge) final {
    CCommonDatabaseI& table = *records_.table();
    if (table.AreAllBlocksPresent()) return true;
    const std::optional<RecordPosition> record = records_.LocateEdge(edge);
    return record && table.IsBlockPresent(record->block);
  }

 protected:
  explicit TableWeightsManager(Counted<CRouteDataCache> cache)
      : cache_(std::move(cache)), records_(cache_->provider().records()) {}

  void Append(std::u16string_view name, WeightUsage usage = WeightUsage::kUnspecified) {
    weights_.push_back({.name = std::u16string(name), .usage = usage, .resolution = 0});
  }
  RecordPosition Locate(EdgeId edge) const {
    RecordPosition record;
    if (!TakeValue(records_.LocateEdge(edge), &record)) ThrowIMException(ErrorCode::kBadValue);
    return record;
  }

  const Counted<CRouteDataCache> cache_;
  LevelRecords& records_;

 private:
  std::vector<WeightDescription> weights_;
};

}  // namespace jvx
