/*
 * Presents a dBASE file as a table of fixed-size blocks and answers where clauses by a full scan.
 * A query parses the clause, binds its names to the few fields it uses, tests the records block by
 * block, and gives the matching ids to a browser. Block and position convert to an id and back by
 * the block size alone, so all parts must use the same one.
 */
#include "tables/dbase/table.h"

#include <algorithm>
#include <utility>

#include "base/exception.h"
#include "query/where/record_tester.h"
#include "tables/dbase/block.h"
#include "tables/dbase/values.h"

namespace jvx {
namespace {

// Collects the fields that a where clause names, so that only those are read.
class CxBaseBinder final : public CFldName2PosI {
 public:
  explicit CxBaseBinder(CCommonDatabaseI& table) : table_(table) {}

  const std::vector<uint32_t>& used_fields() const { return used_; }

  // Positions count the distinct fields in order of first use, not the table's fields. If a clause
  // names field 4, then 1, then 4 again, the answers are 0, 1 and 0, and used_ is {4, 1}. Blocks
  // must be requested with this same list for the positions to fit their records.
  std::optional<uint32_t> PositionOf(std::u16string_view name) override {
    const std::optional<uint32_t> field = FindTableFieldByName(table_, name);
    if (!field) return std::nullopt;
    const auto position = static_cast<uint32_t>(std::ranges::find(used_, *field) - used_.begin());
    if (position == used_.size()) used_.push_back(*field);
    return position;
  }

 private:
  CCommonDatabaseI& table_;
  std::vector<uint32_t> used_;
};

// Walks an ascending list of record ids, or without one every record. SkipTo can also go back.
class CxBaseCommonRecordIDBrowser : public CCommonRecordIDBrowserI {
 public:
  // The cursor starts at the end, so Next answers nothing until Reset or a successful SkipTo. The
  // count is computed from table_ and ids_, which must therefore stay declared before it.
  CxBaseCommonRecordIDBrowser(Counted<CxBaseCommonDatabase> table,
                              std::optional<std::vector<uint32_t>> ids)
      : table_(std::move(table)),
        ids_(std::move(ids)),
        count_(ids_ ? static_cast<uint32_t>(ids_->size()) : table_->GetRecordCount()),
        cursor_(count_) {}

  void Reset() override { cursor_ = 0; }
  std::optional<RecordPosition> Next() override { return TakeEntry(cursor_); }
  bool IsEnd() override { return cursor_ == count_; }

  std::optional<RecordPosition> SkipTo(RecordPosition target) override {
    const std::optional<uint32_t> id = table_->MakeID(target);
    if (!id) return std::nullopt;
    if (!ids_) return TakeEntry(*id);
    // Lands on the first listed id that is not below the target. In {3, 7, 12}, a target of 8
    // gives 12 and leaves the cursor at 3; a target of 13 gives nothing and leaves the cursor
    // where it was.
    return TakeEntry(static_cast<uint32_t>(std::ranges::lower_bound(*ids_, *id) - ids_->begin()));
  }

 private:
  std::optional<RecordPosition> TakeEntry(uint32_t entry) {
    if (entry >= count_) return std::nullopt;
    cursor_ = entry + 1;
    return table_->SplitID(ids_ ? (*ids_)[entry] : entry);
  }

  Counted<CxBaseCommonDatabase> table_;
  std::optional<std::vector<uint32_t>> ids_;
  uint32_t count_;
  uint32_t cursor_;
};

}  // namespace

CxBaseCommonDatabase::CxBaseCommonDatabase(std::u16string_view path)
    : file_(path), block_size_(std::min(file_.record_count(), kMaxBlockSize)) {
  // An empty file would make the block size 0, by which GetBlockCount and SplitID divide.
  ThrowIMExceptionIfFalse(file_.record_count() > 0);
  for (const XBaseField& field : file_.fields()) {
    // GetFieldCount is read before the push, so it is the zero-based number of the field being
    // added.
    fields_.push_back(
        MakeCounted<CAttFieldImpl>(field.name, GetFieldCount(), CxBaseFieldFact::Create(field)));
  }
}

Counted<CAttFieldI> CxBaseCommonDatabase::GetField(uint32_t field) {
  return field < fields_.size() ? fields_[field] : nullptr;
}

Counted<CCommonDatabaseBlockI> CxBaseCommonDatabase::GetBlock(uint32_t block,
                                                              std::span<const uint32_t> fields) {
  // The test for an empty list must come before max, which is undefined on an empty range.
  if (!IsBlockPresent(block) || fields.empty() || std::ranges::max(fields) >= GetFieldCount()) {
    return nullptr;
  }
  const uint32_t first = block * block_size_;
  // The last block may be shorter: of 2500 records, block 2 starts at 2000 and holds 500.
  return MakeCounted<CxBaseCommonDatabaseBlock>(
      Share(&file_), first, std::min(block_size_, GetRecordCount() - first), fields);
}

std::optional<uint32_t> CxBaseCommonDatabase::MakeID(RecordPosition record) {
  // The sum is taken in 64 bits so that an id too large for 32 is noticed. It is not held against
  // the record count; the browser does that in TakeEntry.
  const uint64_t id = uint64_t{record.block} * block_size_ + record.position;
  if (!std::in_range<uint32_t>(id)) return std::nullopt;
  return static_cast<uint32_t>(id);
}

CxBaseCommonDatabase::Records CxBaseCommonDatabase::Query(std::u16string_view where) {
  try {
    // The whole scan runs here, inside the try, before the browser exists.
    return MakeCounted<CxBaseCommonRecordIDBrowser>(Share(this), FindMatchingRecords(where));
  } catch (const CException&) {
    ThrowIMException(ErrorCode::kCheckFailed);
  }
}

CxBaseCommonDatabase::Records CxBaseCommonDatabase::GetAllRecords() {
  // No list means every record, whereas an empty list would mean none.
  return MakeCounted<CxBaseCommonRecordIDBrowser>(Share(this), std::nullopt);
}

std::vector<uint32_t> CxBaseCommonDatabase::FindMatchingRecords(std::u16string_view where) {
  CRecTest test;
  CxBaseBinder binder(*this);
  // A dBASE file states no letter case for its texts, so they compare without it, as its field
  // names do.
  ThrowIMExceptionIfFalse(test.Load(where, CRecTest::LetterCase::kIgnored) &&
                          test.BindFields(binder) && !binder.used_fields().empty());

  std::vector<uint32_t> ids;
  for (uint32_t number = 0; number < GetBlockCount(); ++number) {
    // Never null here: the number is in range, and the fields are non-empty and come from the
    // table itself.
    const Counted<CCommonDatabaseBlockI> block = GetBlock(number, binder.used_fields());
    for (uint32_t position = 0; position < block->GetRecordCount(); ++position) {
      // Blocks and positions both rise, so the ids come out ascending, as the binary search in
      // SkipTo requires. The borrowed record is tested at once because the next BorrowRecord may
      // reuse it.
      if (test.Test(*block->BorrowRecord(position))) ids.push_back(*MakeID({number, position}));
    }
  }
  return ids;
}

}  // namespace jvx
