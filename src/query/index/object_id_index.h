#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "query/index/index.h"

namespace jvx {

class TableContextI;

// The index of a table's object-id field. It needs no file, for an object id says where its record
// is, and its answers are always exact. A number that is the id of no record selects nothing.
//
// A member of the table's index collection; it does not count the table.
class CSMOIDIdxImpl final : public CSMIndexI,
                            public CSMFieldKeyCalcI,
                            public CSMClauseIndexI,
                            public CSMIndexKeyCalcI {
 public:
  CSMOIDIdxImpl(TableContextI& table, uint32_t field) : table_(table), field_(field) {}

  std::optional<CSMIndexIDIm> GetIndexId() const override { return std::nullopt; }
  bool IsExact() const override { return true; }
  // The id is the lower half of the key.
  Counted<CSMBlockIDBrowserI> Find(uint64_t key) override;
  CSMClauseIndexI* GetClauseIndex() override { return this; }

  uint32_t GetInputField() const override { return field_; }
  // Takes the 32-bit integers.
  Counted<CIndObjIDBrowserI> CalcKeysForValue(const CRDataType& value) override;

  bool IsExactFor(ClauseKind) const override { return true; }
  // Nulls are passed over. Empty for an equality with something other than a number.
  std::optional<Selection> FindByClause(ClauseKind kind, ClauseValues values) override;

  std::u16string_view GetKeyFormula() const override { return u"$OID"; }
  uint32_t GetInputCount() const override { return 1; }
  std::optional<std::u16string_view> GetInputName(uint32_t input) const override;
  Counted<CIndObjIDBrowserI> CalcKeys(const CSMQueryParamsI& params) override;

 private:
  bool HasRecord(uint32_t id) const;
  Counted<CSMBlockIDBrowserI> FindEqual(ClauseValues values) const;
  Counted<CSMBlockIDBrowserI> FindRange(ClauseKind kind, ClauseValues values) const;

  TableContextI& table_;
  uint32_t field_;
};

}  // namespace jvx
