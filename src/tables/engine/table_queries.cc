/*
 * Answers queries in two stages. Block ids come first, from the source's rectangle search, from
 * the engine's query processor, or from the second run within the first; a record browser is then
 * put over them. Browse gives the blocks' records untested, while Filter also tests a field
 * against search regions. Callers' field numbers go to the source as they are, but pass through
 * MapField before they reach the engine.
 */
#include <memory>
#include <utility>

#include "base/exception.h"
#include "query/browse/basic_browsers.h"
#include "query/index/index.h"
#include "query/where/query_processor.h"
#include "tables/engine/table.h"

namespace jvx {
namespace {

using Records = CCommonQueryProcessorI::Records;

class CCommonDBSMFieldIndex : public CCommonDBFieldIndexI {
 public:
  CCommonDBSMFieldIndex(FieldIndex index, Counted<CSMDirectAccessI> table)
      : key_calc_(std::move(index.key_calc)),
        index_(std::move(index.index)),
        table_(std::move(table)) {}

  // GetFieldIndex makes this object only once it has found an index, so there is nothing left to
  // test.
  bool IsAvailable() const override { return true; }

  IndexMatches<CCommonBlockIDBrowserI> FindBlocks(const CRDataType& key) override {
    return Find<CCommonBlockIDBrowserI, CBlockIDBrowserWrap>(key);
  }
  IndexMatches<CCommonRecordIDBrowserI> FindRecords(const CRDataType& key) override {
    return Find<CCommonRecordIDBrowserI, CRecordIDBrowserWrap>(key, table_);
  }

 private:
  template <typename Browser, typename Wrap, typename... Args>
  IndexMatches<Browser> Find(const CRDataType& key, const Args&... args) {
    const Counted<CIndObjIDBrowserI> keys = key_calc_->CalcKeysForValue(key);
    // A value that yields no keys gives a default result. Keys for which the index returns nothing
    // still give a browser, over the null one, so the two outcomes differ for the caller.
    if (!keys) return {};
    Counted<CSMBlockIDBrowserI> blocks = index_->FindAny(*keys);
    if (!blocks) blocks = MakeCounted<CSMBlockIDBrowserNULL>();
    // Nothing here compares the found records with `key`; the index's own word on exactness goes
    // along instead.
    return {MakeCounted<Wrap>(std::move(blocks), args...), index_->IsExact()};
  }

  Counted<CSMFieldKeyCalcI> key_calc_;
  Counted<CSMIndexI> index_;
  Counted<CSMDirectAccessI> table_;
};

}  // namespace

// `rect` selects blocks only: the records in them are not tested against it.
Records CCommonDbSMBaseImp::GetRecordsInRectBlocks(uint32_t field, const RectF64& rect) {
  return Browse(source().FindBlocks(field, rect));
}

// Blocks are sought by `field`, but the records are tested on `tested_field`, which may be another
// one.
Records CCommonDbSMBaseImp::GetRecordsInRect(uint32_t field, const RectF64& rect,
                                             uint32_t tested_field) {
  SearchRegions regions;
  regions.push_back(std::make_unique<CRectangleSearchRegion>(rect));
  return Filter(source().FindBlocks(field, rect), tested_field, std::move(regions));
}

Records CCommonDbSMBaseImp::Query(std::u16string_view where) {
  return Browse(RunQuery(where, nullptr));
}

Records CCommonDbSMBaseImp::QueryInRectBlocks(std::u16string_view where, uint32_t field,
                                              const RectF64& rect) {
  return Browse(RunQuery(where, source().FindBlocks(field, rect)));
}

Records CCommonDbSMBaseImp::QueryInRegion(std::u16string_view where, const CShapeF64I& region,
                                          uint32_t field) {
  // The region's extent narrows the blocks first, the clause runs within those, and Filter tests
  // the region itself last.
  EngineBlocks blocks = RunQuery(where, FindBlocksAround(region, field));
  return Filter(std::move(blocks), field, MakeSearchRegions(region));
}

Records CCommonDbSMBaseImp::GetRecordsInRegion(const CShapeF64I& region, uint32_t field) {
  EngineBlocks blocks = FindBlocksAround(region, field);
  return Filter(std::move(blocks), field, MakeSearchRegions(region));
}

Records CCommonDbSMBaseImp::GetAllRecords() {
  return Browse(source().engine().CreateBlockIdBrowser());
}

Counted<CCommonDBFieldIndexI> CCommonDbSMBaseImp::GetFieldIndex(uint32_t field) {
  const std::optional<uint32_t> engine_field = source().MapField(field);
  // The answer is null in three cases: the field maps to no engine field, the engine has no
  // indexes, or there is none for this field.
  const Counted<CSMIndexesI> indexes = engine_field ? source().engine().GetIndexes() : nullptr;
  if (!indexes) return nullptr;
  std::optional<FieldIndex> index = indexes->FindIndexForField(*engine_field);
  if (!index) return nullptr;
  return MakeCounted<CCommonDBSMFieldIndex>(std::move(*index), direct_access());
}

Counted<CSMBlockIDBrowserI> CCommonDbSMBaseImp::RunQuery(std::u16string_view where,
                                                         EngineBlocks prior) const {
  const Counted<CSMQueryProcessorI> processor = source().engine().GetQueryProcessor();
  if (!processor) ThrowNotSupportedException();
  if (!prior) return processor->Query(where, Scanning::kAllowed).browser;
  return processor->QueryWithin(where, Scanning::kAllowed, std::move(prior)).browser;
}

Counted<CSMBlockIDBrowserI> CCommonDbSMBaseImp::FindBlocksAround(const CShapeF64I& region,
                                                                 uint32_t field) const {
  const std::optional<RectF64> extent = region.GetExtent();
  // The block search needs a rectangle, so a region without an extent is refused with an
  // exception, not treated as one that matches nothing.
  if (!extent) ThrowNotSupportedException();
  return source().FindBlocks(field, *extent);
}

Records CCommonDbSMBaseImp::Browse(EngineBlocks blocks) const {
  return MakeCounted<CRecordIDBrowserWrap>(std::move(blocks), direct_access());
}

Records CCommonDbSMBaseImp::Filter(EngineBlocks blocks, uint32_t field,
                                   SearchRegions regions) const {
  const std::optional<uint32_t> engine_field = source().MapField(field);
  if (!engine_field) ThrowException();
  // The filter is given the engine itself, not this table's direct access, hence the engine's
  // field number.
  return MakeCounted<CShpFltRecIDBrWrap>(std::move(blocks), source().engine(), *engine_field,
                                         std::move(regions));
}

}  // namespace jvx
