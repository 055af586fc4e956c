/*
 * Finds the rule records of one element through the table's index on "EID" and hands them out one
 * by one, decoded. The reader looks up the field numbers and the index once, when it is built;
 * CreateBrowser then turns the index matches of an element into a browser. Until it reaches its
 * end, the browser holds the next matching record ready, and Next decodes that one before it looks
 * for another. The index is on the element alone, so the browser itself drops records of other
 * levels.
 */
#include "traffic/tables/td_table_reader.h"

#include <array>
#include <utility>

#include "base/exception.h"
#include "query/table_factory.h"
#include "tables/engine/open.h"
#include "tables/table.h"
#include "values/holders.h"

namespace jvx {
namespace {

// The fields of a record, in the order that the browser reads them.
enum RecordField : uint32_t { kLevel, kEid, kStart, kStop, kValue, kFieldCount };

// Empty for a missing or null value and for a value of another kind, so that the caller decides
// whether that is an error. A signed value keeps its bits: -1 comes out as 4294967295.
std::optional<uint32_t> ReadFieldAsUInt32(const CRDataType* value) {
  if (!value || value->IsNull()) return std::nullopt;
  if (const auto* number = value->AsIf<CRUINT32Type>()) return number->GetValue();
  if (const auto* number = value->AsIf<CRINT32Type>()) {
    return static_cast<uint32_t>(number->GetValue());
  }
  return std::nullopt;
}

// Empty for a null value. Throws for a value of another kind.
std::optional<double> ReadFieldAsDouble(const CRDataType* value) {
  ThrowIMExceptionIfFalse(value != nullptr);
  if (value->IsNull()) return std::nullopt;
  if (const auto* number = value->AsIf<CRFLOAT64Type>()) return number->GetValue();
  if (const auto* number = value->AsIf<CRINT32Type>()) return number->GetValue();
  if (const auto* number = value->AsIf<CRUINT32Type>()) return number->GetValue();
  if (const auto* number = value->AsIf<CRFixedPtType>()) return number->GetValue().ToDouble();
  ThrowIMException(ErrorCode::kCheckFailed);
}

uint32_t RequireField(CCommonDatabaseI& table, std::u16string_view name) {
  const std::optional<uint32_t> field = FindTableFieldByName(table, name);
  if (!field) ThrowArchiveException();
  return *field;
}

// The records of one element at one level, in the order of the index.
class CTDTableBrowser : public CTDBrowserI {
 public:
  CTDTableBrowser(Counted<CCommonDatabaseI> table, std::array<uint32_t, kFieldCount> fields,
                  uint32_t key, uint32_t level, IndexMatches<CCommonRecordIDBrowserI> matches)
      : table_(std::move(table)),
        fields_(fields),
        key_(key),
        level_(level),
        records_(std::move(matches.browser)),
        exact_(matches.exact) {
    // The first match is read at once, because IsEnd and Next answer from current_ alone.
    records_->Reset();
    AdvanceToMatch();
  }

  std::optional<TDRecord> Next() override {
    if (!current_) return std::nullopt;
    TDRecord record;
    const std::optional<uint32_t> start = ReadFieldAsUInt32(current_->BorrowValue(kStart));
    const std::optional<uint32_t> stop = ReadFieldAsUInt32(current_->BorrowValue(kStop));
    ThrowIMExceptionIfFalse(start && stop);
    record.start = *start;
    record.stop = *stop;
    // A null value does not end the records: the rule comes back with an empty value, which is not
    // the same as 0.
    record.value = ReadFieldAsDouble(current_->BorrowValue(kValue));
    // Comes after the fields are copied into `record`, since this lets go of the current record.
    AdvanceToMatch();
    return record;
  }

  bool IsEnd() override { return !current_; }

 private:
  void AdvanceToMatch() {
    current_.Reset();
    while (const std::optional<RecordPosition> position = records_->Next()) {
      // Reads just the five fields listed in fields_, so the RecordField names are positions in
      // that list and not the table's own field numbers.
      Counted<IM::CSTRecordI> record = ReadRecord(*table_, *position, fields_);
      ThrowIMExceptionIfFalse(static_cast<bool>(record));
      const std::optional<uint32_t> level = ReadFieldAsUInt32(record->BorrowValue(kLevel));
      ThrowIMExceptionIfFalse(level.has_value());
      if (*level != level_) continue;
      // An index that answers inexactly may offer records of other elements, so the element is
      // compared as well.
      if (!exact_) {
        const std::optional<uint32_t> key = ReadFieldAsUInt32(record->BorrowValue(kEid));
        ThrowIMExceptionIfFalse(key.has_value());
        if (*key != key_) continue;
      }
      current_ = std::move(record);
      return;
    }
  }

  Counted<CCommonDatabaseI> table_;
  std::array<uint32_t, kFieldCount> fields_;
  uint32_t key_;
  uint32_t level_;
  Counted<CCommonRecordIDBrowserI> records_;
  bool exact_;
  Counted<IM::CSTRecordI> current_;
};

}  // namespace

Counted<CTDTableReader> CTDTableReader::Open(std::u16string_view path) {
  // What does not open throws the storage's own error.
  const Counted<CSMLLDatabaseI> table = CreateTableFactory()->OpenTable(path);
  if (!table) ThrowIMException(ErrorCode::kOutOfMemory);
  return MakeCounted<CTDTableReader>(CreateSMCommonDatabase(table, table->CreateBlockSet(1)));
}

// The value field is not required here, as its name depends on the attribute and is asked for
// through FindValueField.
CTDTableReader::CTDTableReader(Counted<CCommonDatabaseI> table) : table_(std::move(table)) {
  eid_ = RequireField(*table_, u"EID");
  level_ = RequireField(*table_, u"Level");
  start_ = RequireField(*table_, u"Start");
  stop_ = RequireField(*table_, u"Stop");
  index_ = table_->GetQueryProcessor().GetFieldIndex(eid_);
  ThrowIMExceptionIfFalse(index_ && index_->IsAvailable());
}

std::optional<uint32_t> CTDTableReader::FindValueField(std::u16string_view attribute) {
  return FindTableFieldByName(*table_, attribute);
}

// Gives null when the index has no match at all. An element with records only at other levels gets
// a browser that is at its end from the start, so a caller has to allow for both.
Counted<CTDBrowserI> CTDTableReader::CreateBrowser(uint32_t key, uint32_t level,
                                                   uint32_t value_field) {
  const CUINT32TypeImpl key_value(key);
  IndexMatches<CCommonRecordIDBrowserI> matches = index_->FindRecords(key_value);
  if (!matches.browser) return nullptr;
  matches.browser->Reset();
  if (matches.browser->IsEnd()) return nullptr;
  const std::array<uint32_t, kFieldCount> fields = {level_, eid_, start_, stop_, value_field};
  return MakeCounted<CTDTableBrowser>(table_, fields, key, level, std::move(matches));
}

}  // namespace jvx
