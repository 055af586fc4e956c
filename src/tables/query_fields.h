/*
 * Adapts a table to the field list that conditions are built on. Field numbers pass through
 * unchanged, and since each call goes to the table, fields that are added later show up too.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "query/condition/fields.h"
#include "tables/table.h"

namespace jvx {

// Lets a condition name the fields of a CommonDB table.
class CCommonDbQFields : public CQFieldsI {
 public:
  explicit CCommonDbQFields(Counted<CCommonDatabaseI> table) : table_(std::move(table)) {}

  uint32_t FieldCount() const override { return table_->GetFieldCount(); }
  std::optional<std::u16string> FieldName(uint32_t index) const override;
  std::optional<uint32_t> FieldId(uint32_t index) const override;
  std::optional<QueryClass> FieldQueryClass(uint32_t index) const override;

 private:
  Counted<CCommonDatabaseI> table_;
};

}  // namespace jvx
