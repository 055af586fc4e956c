#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/moniker/context.h"
#include "query/index/format1/description.h"
#include "query/index/index.h"
#include "query/index/object_id_index.h"

namespace jvx {

class CSMStoredQueriesImpl;

// The indexes of a format-1 table: that of the object ids, then the field indexes, then the named
// ones. A file is opened on first need and stays open. An index that does not open keeps its
// number, but is not handed out, which leaves its comparisons to a scan.
class CSMIndexesImpl final : public CSMIndexesI {
 public:
  // Throws CNotSupportedException for a faulty description.
  explicit CSMIndexesImpl(TableContextI& table);

  // One for each named index, up to the first that does not open or whose name is no formula.
  void FillStoredQueries(CSMStoredQueriesImpl& queries);

  uint32_t GetCount() const override { return static_cast<uint32_t>(entries_.size()); }
  Counted<CSMIndexI> GetIndex(uint32_t number) override;
  // Only named indexes have one.
  std::optional<std::u16string_view> GetIndexName(uint32_t number) const override;
  // Only the object-id index has one.
  Counted<CSMIndexKeyCalcI> GetKeyCalc(uint32_t number) override;
  Counted<CSMFieldKeyCalcI> GetFieldKeyCalc(uint32_t number) override;
  std::optional<FieldIndex> FindIndexForField(uint32_t field) override;

 private:
  struct Entry {
    std::u16string_view path = {};
    std::u16string_view name = {};
    const CFldIndexDesc* field = nullptr;
    std::unique_ptr<CSMIndexI> index = {};
    std::unique_ptr<CSMFieldKeyCalcI> key_calc = {};
  };

  bool IsOidIndex(uint32_t number) const { return oid_index_ && number == 0; }
  // Null when it does not open.
  CSMIndexI* Open(Entry& entry);

  TableContextI& table_;
  IndexDescriptions descriptions_;
  CFMoniCntxImpl monikers_;
  CSMOIDIdxImpl* oid_index_ = nullptr;  // that of the first entry
  std::vector<Entry> entries_;          // they point into the descriptions
};

}  // namespace jvx
