/*
 * Looks up fields by name and reads single records and values through the table interface alone.
 */
#include "tables/table.h"

#include "base/text/compare.h"

namespace jvx {

std::optional<uint32_t> FindTableFieldByName(CCommonDatabaseI& table, std::u16string_view name) {
  for (uint32_t number = 0; number < table.GetFieldCount(); ++number) {
    const Counted<CAttFieldI> field = table.GetField(number);
    if (field && EqualsNoCase(field->GetName(), name)) return number;
  }
  return std::nullopt;
}

Counted<IM::CSTRecordI> ReadRecord(CCommonDatabaseI& table, RecordPosition record,
                                   std::span<const uint32_t> fields) {
  const Counted<CCommonDatabaseBlockI> block = table.GetBlock(record.block, fields);
  return block ? block->GetRecord(record.position) : nullptr;
}

Counted<CRDataType> ReadFieldValue(CCommonDatabaseI& table, uint32_t id, uint32_t field) {
  // An id can split into a place that holds no record, so the record is tested as well.
  const std::optional<RecordPosition> place = table.GetIDCracker().SplitID(id);
  if (!place) return nullptr;
  const Counted<IM::CSTRecordI> record = ReadRecord(table, *place, {&field, 1});
  // The record was read for a list of one field, so its value is number 0 whatever the field's
  // number.
  return record ? record->GetValue(0) : nullptr;
}

}  // namespace jvx
