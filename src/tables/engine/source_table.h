#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "query/spatial/shape_info.h"
#include "storage/table.h"
#include "tables/table.h"

namespace jvx {

// A table of the storage engine, addressed by the field numbers of the CommonDB table that is built
// on it. That table and its blocks share it.
class SourceTable {
 public:
  explicit SourceTable(Counted<CSMLLDatabaseI> engine) : engine_(std::move(engine)) {}

  CSMLLDatabaseI& engine() const { return *engine_; }

  // Names the engine field behind the next field; a formula has none.
  void AddField(std::optional<uint32_t> source) { sources_.push_back(source); }
  // Empty too for a field out of range.
  std::optional<uint32_t> MapField(uint32_t field) const {
    return field < sources_.size() ? sources_[field] : std::nullopt;
  }

  // Both are empty unless a shape field lies behind `field`. The second also needs its spatial
  // index.
  std::optional<FieldExtent> GetExtent(uint32_t field) const;
  std::optional<FieldExtent> GetBlockExtent(uint32_t field, uint32_t block) const;

  // The blocks that may hold shapes in `rect`. Throws CException for a field without a spatial
  // index.
  Counted<CSMBlockIDBrowserI> FindBlocks(uint32_t field, const RectF64& rect) const;

 private:
  Counted<CSMShapeInfoI> GetShapeInfo(uint32_t field) const;

  Counted<CSMLLDatabaseI> engine_;
  std::vector<std::optional<uint32_t>> sources_;
};

}  // namespace jvx
