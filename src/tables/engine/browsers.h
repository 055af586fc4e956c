// The engine's selections as CommonDB browsers.

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "storage/table.h"
#include "tables/selection.h"
#include "values/convert/convertors.h"
#include "values/geometry/search_region.h"

namespace jvx {

class CBlockIDBrowserWrap : public CCommonBlockIDBrowserI {
 public:
  explicit CBlockIDBrowserWrap(Counted<CSMBlockIDBrowserI> blocks) : blocks_(std::move(blocks)) {}

  void Reset() override { blocks_->Reset(); }
  std::optional<uint32_t> Next() override;
  bool IsEnd() override { return blocks_->IsEnd(); }

 private:
  Counted<CSMBlockIDBrowserI> blocks_;
};

// Every record of a selection of blocks. A full block is counted through, and so never read.
class CRecordIDBrowserWrap : public CCommonRecordIDBrowserI {
 public:
  CRecordIDBrowserWrap(Counted<CSMBlockIDBrowserI> blocks, Counted<CSMDirectAccessI> table)
      : blocks_(std::move(blocks)), table_(std::move(table)) {}

  void Reset() override;
  std::optional<RecordPosition> Next() override;
  bool IsEnd() override { return !Peek(); }
  // Never goes back.
  std::optional<RecordPosition> SkipTo(RecordPosition target) override;

 protected:
  // Whether a record of the selected blocks is handed out.
  virtual bool Accepts(RecordPosition) { return true; }

 private:
  const std::optional<RecordPosition>& Peek();
  std::optional<uint32_t> NextPosition();
  // An empty `block` ends the walk.
  void Enter(Counted<CSMBrowsedBlockI> block);

  Counted<CSMBlockIDBrowserI> blocks_;
  Counted<CSMDirectAccessI> table_;
  Counted<CSMBrowsedBlockI> block_;  // empty at the end, and before the first Reset
  uint32_t block_number_ = 0;
  Counted<CObjInBlockBrowserI> positions_;  // empty in a full block, which the next two walk
  uint32_t next_position_ = 0;
  uint32_t record_count_ = 0;
  std::optional<RecordPosition> ahead_;  // found, but not yet handed out
};

using SearchRegions = std::vector<std::unique_ptr<CSearchRegionI>>;

// One region for each part. Throws CNotSupportedException unless the shape is a polyline or a
// polygon with parts that can be read.
SearchRegions MakeSearchRegions(const CShapeF64I& shape);

// Of those records, the ones whose shape meets any of the regions. A null shape meets none.
class CShpFltRecIDBrWrap : public CRecordIDBrowserWrap {
 public:
  // `field` is an engine field. Throws CNotSupportedException unless it holds shapes.
  CShpFltRecIDBrWrap(Counted<CSMBlockIDBrowserI> blocks, CSMLLDatabaseI& table, uint32_t field,
                     SearchRegions regions);

  std::optional<RecordPosition> SkipTo(RecordPosition) override { return std::nullopt; }

 private:
  static constexpr uint32_t kCachedBlocks = 5;

  bool Accepts(RecordPosition record) override;

  Counted<CSMBlockSetI> block_set_;
  uint32_t field_;
  SearchRegions regions_;
  CShapeUnitsConvertor to_real_units_;
  Counted<CSMRecSetI> shapes_;
  uint32_t shapes_block_ = 0;
};

}  // namespace jvx
