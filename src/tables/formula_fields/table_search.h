#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "query/condition/parser.h"
#include "tables/table.h"

namespace jvx::QFormulaParser {

// Finds the first record of a table that meets a condition. It scans, but when it is asked again
// and again for a number in one field, it sorts that field once instead.
class TableSearch {
 public:
  TableSearch(Counted<CCommonDatabaseI> table, std::u16string_view table_name);

  // The table's fields, named "table.field".
  const CQFieldsI& fields() const { return fields_; }
  // Whether the item compares a field with its value as a number.
  bool ComparesNumber(const CQryItemImpl& item) const;

  // Field number `field` of that record. Empty when there is none, or the condition cannot be
  // built.
  Counted<CRDataType> FindFirstMatch(const CQueryInfoImpl& condition, uint32_t field);

  // Clears the table's cache too.
  void ClearCache();

 private:
  struct NumberedRecord {
    double number;
    RecordPosition place;
  };

  // Stops at the first record for which `visit` answers true, and gives it.
  template <typename Visit>
  Counted<IM::CSTRecordI> Scan(std::span<const uint32_t> fields, Visit visit);
  Counted<CRDataType> FindByScan(const CQueryInfoImpl& condition, uint32_t field);
  Counted<CRDataType> FindByNumber(double number, uint32_t field);
  void SortBy(uint32_t key_field);

  Counted<CCommonDatabaseI> table_;
  QueryFieldList fields_;
  uint32_t equality_searches_ = 0;
  std::optional<uint32_t> sorted_field_;
  std::vector<NumberedRecord> sorted_;  // equal numbers in the table's order
};

}  // namespace jvx::QFormulaParser
