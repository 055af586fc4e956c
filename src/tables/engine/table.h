#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "tables/engine/browsers.h"
#include "tables/engine/engine_backed_table.h"
#include "values/convert/convertors.h"

namespace jvx {

// An engine table of which each field is one engine field, perhaps converted. It offers every
// query. Where clauses name the engine's fields; everything else goes by this table's field
// numbers.
class CCommonDbSMBaseImp : public EngineBackedTable {
 public:
  void Connect(ConnectLink<CCmnDBMsgI>&) final {}

  Records GetRecordsInRectBlocks(uint32_t field, const RectF64& rect) final;
  Records GetRecordsInRect(uint32_t field, const RectF64& rect, uint32_t tested_field) final;
  Records Query(std::u16string_view where) final;
  Records QueryInRectBlocks(std::u16string_view where, uint32_t field, const RectF64& rect) final;
  Records QueryInRegion(std::u16string_view where, const CShapeF64I& region, uint32_t field) final;
  Records GetRecordsInRegion(const CShapeF64I& region, uint32_t field) final;
  Records GetAllRecords() final;
  Counted<CCommonDBFieldIndexI> GetFieldIndex(uint32_t field) final;

 protected:
  // What a field makes of its engine field. Without a convertor, values pass unchanged.
  struct Conversion {
    Counted<CDFieldType> type;
    Counted<CRDataTypeConvertorI> convertor;
  };

  CCommonDbSMBaseImp(Counted<CSMLLDatabaseI> engine, Counted<CSMBlockSetI> blocks);

  // The grid of a field whose shapes are not in real units yet; empty for any other.
  static std::optional<CoordinateScale> GridOfField(const CDFieldType& type);
  // Brings such shapes to real units, and leaves all else as it is.
  static Conversion ToRealUnits(const Counted<CDFieldType>& type);

  void AppendConvertedField(Counted<CAttFieldI> field, uint32_t source,
                            Counted<CRDataTypeConvertorI> convertor);
  void ClearConvertorCaches();

 private:
  using EngineBlocks = Counted<CSMBlockIDBrowserI>;

  Counted<ReadPlan> MakePlan(std::span<const uint32_t> fields) final;

  // Within `prior`, unless that is empty.
  EngineBlocks RunQuery(std::u16string_view where, EngineBlocks prior) const;
  EngineBlocks FindBlocksAround(const CShapeF64I& region, uint32_t field) const;
  Records Browse(EngineBlocks blocks) const;
  Records Filter(EngineBlocks blocks, uint32_t field, SearchRegions regions) const;

  std::vector<Counted<CRDataTypeConvertorI>> convertors_;  // by field
};

// Every engine field, under its own name and id.
class CSMDB2CommonDBWrap : public CCommonDbSMBaseImp {
 public:
  CSMDB2CommonDBWrap(Counted<CSMLLDatabaseI> engine, Counted<CSMBlockSetI> blocks);

  void ClearCache() override;
};

}  // namespace jvx
