#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "query/index/format2/descriptor.h"
#include "query/index/index.h"

namespace jvx {

class CSMStoredQueriesImpl;
class TableContextI;

// The indexes of a format-2 table: those of its descriptor file that open, then that of the object
// ids. A descriptor file that is missing or faulty names none.
class CSMIndexesImpl2 final : public CSMIndexesI {
 public:
  explicit CSMIndexesImpl2(TableContextI& table);

  // Passes over the queries whose index is not open, and stops at the first that is no formula.
  void FillStoredQueries(CSMStoredQueriesImpl& queries) const;

  uint32_t GetCount() const override { return static_cast<uint32_t>(entries_.size()); }
  Counted<CSMIndexI> GetIndex(uint32_t number) override;
  // That of its file, without folder and extension.
  std::optional<std::u16string_view> GetIndexName(uint32_t number) const override;
  Counted<CSMIndexKeyCalcI> GetKeyCalc(uint32_t number) override;
  Counted<CSMFieldKeyCalcI> GetFieldKeyCalc(uint32_t number) override;
  // The first of them.
  std::optional<FieldIndex> FindIndexForField(uint32_t field) override;

 private:
  struct Entry {
    std::u16string name;
    // Both are parts of the index. The second is null when it covers no single field.
    CSMIndexKeyCalcI* key_calc;
    CSMFieldKeyCalcI* field_key_calc;
    std::unique_ptr<CSMIndexI> index;
  };

  void OpenIndex(const CSMIndexDesc& description);
  const Entry* FindIndexByGuid(const GUID& id) const;

  TableContextI& table_;
  std::vector<Entry> entries_;
  std::vector<CSMSQDesc> stored_queries_;
};

}  // namespace jvx
