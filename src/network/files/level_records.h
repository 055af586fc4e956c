#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "network/elements.h"
#include "network/files/block_data.h"
#include "storage/cache/number_map.h"
#include "storage/id_cracker.h"

namespace jvx {

enum class FormulaMode : uint32_t;

// The table of a level, whose record at position e belongs to edge e. For one thread at a time.
class LevelRecords {
 public:
  LevelRecords(Counted<CCommonDatabaseI> table, uint32_t edge_count);

  const Counted<CCommonDatabaseI>& table() const { return table_; }
  const CSMBlockDataFieldsIm& fields() const { return *fields_; }
  // Adds a computed field to the table and to fields(). False when the table refuses it.
  bool BindField(std::u16string_view name, FormulaMode mode, std::u16string_view formula);

  // Between edges and record ids.
  std::optional<uint32_t> GetRecordOfEdge(EdgeId edge);
  std::optional<EdgeId> GetEdgeOfRecord(uint32_t record_id);

  // Empty when the edge has no record.
  std::optional<RecordPosition> LocateEdge(EdgeId edge) {
    const KnownRun& run = known_runs_[PlaceOf(edge)];
    const uint32_t position = edge - run.first_edge;
    if (position < run.length) return RecordPosition{run.block, position};
    return AskTableFor(edge);
  }
  CSMBlockData GetBlockData(uint32_t block) const { return {table_, fields_, block}; }

 private:
  // The first `length` records of a block, as far as earlier questions have shown.
  struct KnownRun {
    EdgeId first_edge = 0;
    uint32_t length = 0;
    uint32_t block = 0;
  };
  static constexpr uint32_t kKnownRuns = 4096;
  static constexpr uint32_t kEdgesPerPlace = 64;

  static uint32_t PlaceOf(EdgeId edge) { return edge / kEdgesPerPlace % kKnownRuns; }
  std::optional<RecordPosition> AskTableFor(EdgeId edge);

  Counted<CCommonDatabaseI> table_;
  Counted<CSMBlockDataFieldsIm> fields_;
  uint32_t edge_count_;
  CSHMap2 record_ids_;
  std::vector<KnownRun> known_runs_;
};

}  // namespace jvx
