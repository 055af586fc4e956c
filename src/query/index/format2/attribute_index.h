#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "query/index/format2/index_file.h"
#include "query/index/index.h"

namespace jvx {

// An attribute index of a format-2 table. A member of the table's index collection; it does not
// count the table.
class CSMIndexImpl2 final : public CSMIndexI,
                            public CSMIndexKeyCalcI,
                            public CSMFieldKeyCalcI,
                            public CSMClauseIndexI {
 public:
  // Throws as CSMLLAttrIndex2 does.
  CSMIndexImpl2(TableContextI& table, std::u16string_view path)
      : table_(table), file_(table, path) {}

  std::optional<CSMIndexIDIm> GetIndexId() const override { return file_.id(); }
  bool IsExact() const override { return file_.flags().exact(); }
  Counted<CSMBlockIDBrowserI> Find(uint64_t key) override;
  // Never empty.
  Counted<CSMBlockIDBrowserI> FindAny(CIndObjIDBrowserI& keys) override;
  CSMClauseIndexI* GetClauseIndex() override { return this; }

  std::u16string_view GetKeyFormula() const override { return file_.encoder().GetFormulaText(); }
  uint32_t GetInputCount() const override;
  std::optional<std::u16string_view> GetInputName(uint32_t input) const override;
  Counted<CIndObjIDBrowserI> CalcKeys(const CSMQueryParamsI& params) override;

  // False for an index whose key formula is stored in its file.
  bool HasInputField() const { return file_.encoder().GetInputField().has_value(); }
  uint32_t GetInputField() const override { return file_.encoder().GetInputField().value_or(0); }
  // This and FindByClause are empty unless the formula has exactly one input.
  Counted<CIndObjIDBrowserI> CalcKeysForValue(const CRDataType& value) override;

  bool IsExactFor(ClauseKind kind) const override {
    return kind == ClauseKind::kEqual && IsExact();
  }
  // Keys have no useful order, so anything but an equality selects all blocks.
  std::optional<Selection> FindByClause(ClauseKind kind, ClauseValues values) override;

 private:
  // Adds the keys of the values that are bound to the encoder. False when they have none.
  bool AddKeys(CIndObjIDBrowserImpl& keys);
  bool HasRoomFor(CIndObjIDBrowserI& keys) const;
  void AddIds(uint64_t key, std::vector<uint32_t>& ids);
  Counted<CSMBlockIDBrowserI> Browse(std::vector<uint32_t> ids);

  TableContextI& table_;
  CSMLLAttrIndex2 file_;
};

}  // namespace jvx
