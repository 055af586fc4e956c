/*
 * Reads a stored table into memory and serves it both as editable road groups and as a table of
 * one block. The constructor reads names, speeds and queries; the full rows are copied only when
 * GetBlock first needs them, and GetCell then puts the current speed in place of the stored one.
 * Group number, row and record id are one and the same number, so both reads must yield the
 * records in the same order.
 */
#include "network/road_groups/speed_table.h"

#include <numeric>
#include <utility>

#include "base/exception.h"
#include "base/text/compare.h"
#include "tables/scan.h"
#include "values/convert/conversions.h"
#include "values/convert/copy.h"

namespace jvx {
namespace {

// Owns a share of each value. An index is a place in the field list that GetBlock was given, not a
// field number of the table.
class CRoadGroupsRecord : public IM::CSTRecordI {
 public:
  explicit CRoadGroupsRecord(std::vector<Counted<CRDataType>> values)
      : values_(std::move(values)) {}

  uint32_t FieldCount() const override { return static_cast<uint32_t>(values_.size()); }
  Counted<CRDataType> GetValue(uint32_t index) override {
    return index < values_.size() ? values_[index] : nullptr;
  }
  const CRDataType* BorrowValue(uint32_t index) override {
    return index < values_.size() ? values_[index].get() : nullptr;
  }

 private:
  std::vector<Counted<CRDataType>> values_;
};

class CRoadGroupsBlock : public CCommonDatabaseBlockI {
 public:
  explicit CRoadGroupsBlock(std::vector<Counted<IM::CSTRecordI>> records)
      : records_(std::move(records)) {}

  uint32_t GetRecordCount() const override { return static_cast<uint32_t>(records_.size()); }
  Counted<IM::CSTRecordI> GetRecord(uint32_t position) override {
    return position < records_.size() ? records_[position] : nullptr;
  }
  IM::CSTRecordI* BorrowRecord(uint32_t position) override {
    return position < records_.size() ? records_[position].get() : nullptr;
  }
  std::optional<FieldExtent> GetExtent(uint32_t) override { return std::nullopt; }

 private:
  std::vector<Counted<IM::CSTRecordI>> records_;
};

// Searches from the back, so the last of several fields with the same name wins. The test comes
// before the decrement: three fields are visited as 2, 1, 0, and a table without fields ends at
// once.
std::optional<uint32_t> FindLastField(CCommonDatabaseI& table, std::u16string_view name) {
  for (uint32_t field = table.GetFieldCount(); field-- > 0;) {
    if (EqualsNoCase(table.GetField(field)->GetName(), name)) return field;
  }
  return std::nullopt;
}

std::u16string ReadText(IM::CSTRecordI& record, uint32_t index) {
  const CRDataType* value = record.BorrowValue(index);
  ThrowExceptionIfFalse(value && value->GetType() == ValueKind::kString);
  return std::u16string(value->As<CRStringType>().text());
}

float ReadSpeed(IM::CSTRecordI& record, uint32_t index) {
  const CRDataType* value = record.BorrowValue(index);
  const auto speed = value ? QHelperVisitors::CFloat64Visitor().Convert(*value) : std::nullopt;
  ThrowExceptionIfFalse(speed.has_value());
  // Speeds are kept as floats, so a stored double of 0.1 is shown by GetCell as about
  // 0.1000000015, even without an edit.
  return static_cast<float>(*speed);
}

// Whatever is wrong with the stored table is reported as the plain exception.
template <typename Visit>
void ReadStoredRecords(CCommonDatabaseI& table, std::span<const uint32_t> fields, Visit visit) {
  try {
    ForEachRecord(table, fields, visit);
  } catch (const CException&) {
    ThrowException();
  }
}

}  // namespace

CRoadGroupsSpeedInfoEditor::CRoadGroupsSpeedInfoEditor(Counted<CCommonDatabaseI> table)
    : table_(std::move(table)) {
  const std::optional<uint32_t> name_field = FindLastField(*table_, u"name");
  const std::optional<uint32_t> speed_field = FindLastField(*table_, u"speed");
  ThrowExceptionIfFalse(name_field && speed_field);
  speed_field_ = *speed_field;

  // The records hold the fields in this order.
  enum Column : uint32_t { kName, kSpeed, kQuery };
  // The optional field goes last, so that columns 0 and 1 mean the same with and without it.
  std::vector<uint32_t> fields = {*name_field, *speed_field};
  const std::optional<uint32_t> query_field = FindLastField(*table_, u"query");
  if (query_field) fields.push_back(*query_field);

  std::vector<CRoadGroupsInfoImpl::Group> groups;
  ReadStoredRecords(*table_, fields, [&](IM::CSTRecordI& record) {
    groups.push_back({ReadSpeed(record, kSpeed), ReadText(record, kName)});
    if (query_field) queries_.push_back(ReadText(record, kQuery));
  });
  groups_ = CRoadGroupsInfoImpl(std::move(groups));
}

std::optional<std::u16string_view> CRoadGroupsSpeedInfoEditor::GetQuery(uint32_t group) const {
  // Checked against the queries and not the group count: without a query field the vector is
  // empty, and every group answers that it has none.
  if (group >= queries_.size()) return std::nullopt;
  return queries_[group];
}

std::optional<uint32_t> CRoadGroupsSpeedInfoEditor::GetIDAtPosition(uint32_t position) {
  if (position >= GetCount()) return std::nullopt;
  return position;
}

Counted<CCommonDatabaseBlockI> CRoadGroupsSpeedInfoEditor::GetBlock(
    uint32_t, std::span<const uint32_t> fields) {
  // LoadRows fills the rows completely or not at all, so a difference in size means that they are
  // not loaded yet. A table without records matches at once and gives an empty block.
  if (rows_.size() != GetCount()) LoadRows();
  std::vector<Counted<IM::CSTRecordI>> records;
  for (uint32_t row = 0; row < rows_.size(); ++row) {
    Row values;
    for (const uint32_t field : fields) values.push_back(GetCell(row, field));
    records.push_back(MakeCounted<CRoadGroupsRecord>(std::move(values)));
  }
  return MakeCounted<CRoadGroupsBlock>(std::move(records));
}

void CRoadGroupsSpeedInfoEditor::LoadRows() {
  std::vector<uint32_t> fields(table_->GetFieldCount());
  std::iota(fields.begin(), fields.end(), 0);

  // Collected in a local vector, so that a failed read leaves the member empty and the next
  // GetBlock tries again.
  std::vector<Row> rows;
  ReadStoredRecords(*table_, fields, [&](IM::CSTRecordI& record) {
    Row& row = rows.emplace_back();
    for (const uint32_t field : fields) {
      const CRDataType* value = record.BorrowValue(field);
      // The value is only borrowed from the scan's record, hence the copy. A missing value is kept
      // as null and matters only if GetCell is asked for it.
      row.push_back(value ? QHelperVisitors::CCopyRDataType::Copy(*value) : nullptr);
    }
  });
  // The table is read a second time here. With another number of rows, the speeds in the groups
  // would no longer belong to these rows.
  ThrowExceptionIfFalse(rows.size() == GetCount());
  rows_ = std::move(rows);
}

// A speed is a new value each time, so that an edit leaves the blocks that are held as they were.
Counted<CRDataType> CRoadGroupsSpeedInfoEditor::GetCell(uint32_t row, uint32_t field) const {
  // The row is below the group count, because GetBlock walks rows that match it in number; so
  // GetValue has an answer to dereference.
  if (field == speed_field_) return MakeCounted<CFLOAT64TypeImpl>(*GetValue(row));
  ThrowIMExceptionIfFalse(field < rows_[row].size() && rows_[row][field]);
  return rows_[row][field];
}

}  // namespace jvx
