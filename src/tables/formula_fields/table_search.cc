/*
 * Finds the first record that meets a condition, by scanning the table or, for repeated equality
 * tests on numbers, by binary search in a sorted copy of one field. FindFirstMatch chooses the way
 * and counts the equality searches. Conditions of another form, or on another field than the
 * sorted one, go to FindByScan. One field at most is sorted, and it stays so until ClearCache.
 */
#include "tables/formula_fields/table_search.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/text/format.h"
#include "query/condition/operands.h"
#include "query/condition/tree_builder.h"

namespace jvx::QFormulaParser {
namespace {

// Sorting costs about as much as this many scans, each of which ends half-way.
constexpr uint32_t kScansBeforeSorting = 8;

}  // namespace

TableSearch::TableSearch(Counted<CCommonDatabaseI> table, std::u16string_view table_name)
    : table_(std::move(table)) {
  // Fields are added in table order, so a number found in fields_ is also the table's own field
  // number.
  for (uint32_t number = 0; number < table_->GetFieldCount(); ++number) {
    const Counted<CAttFieldI> field = table_->GetField(number);
    fields_.Add(FormatText(u"%s.%s", table_name, field->GetName()), field->GetId(),
                *field->GetFieldType());
  }
}

bool TableSearch::ComparesNumber(const CQryItemImpl& item) const {
  return item.item_class == QueryItemClass::kValueComparison && item.code != QueryCode::kContain &&
         !item.field_ids.empty() &&
         fields_.FieldQueryClass(*fields_.FindFieldById(item.field_ids[0])) == QueryClass::kNumber;
}

// The condition must have at least one item. Equality searches count together whichever field they
// name: the first eight scan, and the ninth sorts the field that it asks for.
Counted<CRDataType> TableSearch::FindFirstMatch(const CQueryInfoImpl& condition, uint32_t field) {
  const CQryItemImpl& item = condition.items.front();
  if (condition.items.size() == 1 && item.code == QueryCode::kEqual && ComparesNumber(item)) {
    const uint32_t key_field = *fields_.FindFieldById(item.field_ids[0]);
    if (!sorted_field_ && ++equality_searches_ > kScansBeforeSorting) SortBy(key_field);
    if (sorted_field_ == key_field) {
      const std::optional<double> number = NumberOperand::ReadConstant(item.value);
      return number ? FindByNumber(*number, field) : nullptr;
    }
  }
  return FindByScan(condition, field);
}

void TableSearch::ClearCache() {
  table_->ClearCache();
  equality_searches_ = 0;
  sorted_field_.reset();
  // Assigning a new vector frees the memory, which clear() would keep.
  sorted_ = std::vector<NumberedRecord>();
}

template <typename Visit>
Counted<IM::CSTRecordI> TableSearch::Scan(std::span<const uint32_t> fields, Visit visit) {
  const uint32_t block_count = table_->GetBlockCount();
  for (uint32_t number = 0; number < block_count; ++number) {
    if (!table_->IsBlockPresent(number)) continue;
    const Counted<CCommonDatabaseBlockI> block = table_->GetBlock(number, fields);
    const uint32_t count = block ? block->GetRecordCount() : 0;
    for (uint32_t position = 0; position < count; ++position) {
      IM::CSTRecordI* record = block->BorrowRecord(position);
      if (record && visit(*record, RecordPosition{number, position})) {
        // The visitor sees a borrowed record, valid only until the next request; the match is
        // fetched anew as a counted one that the caller can keep.
        return block->GetRecord(position);
      }
    }
  }
  return nullptr;
}

Counted<CRDataType> TableSearch::FindByScan(const CQueryInfoImpl& condition, uint32_t field) {
  CID2PosImpl positions;
  condition.CollectFields(positions);
  const QueryOperator tree = BuildQueryOperTree(condition, fields_);
  if (!tree || !tree->Bind(positions)) return nullptr;

  // The fields are read in the order of the collected ids, so that the positions bound to the tree
  // fit the record. The wanted field goes last: after two condition fields it is value 2.
  std::vector<uint32_t> numbers;
  for (const uint32_t id : positions.ids()) numbers.push_back(*fields_.FindFieldById(id));
  numbers.push_back(field);
  const Counted<IM::CSTRecordI> match =
      Scan(numbers, [&](IM::CSTRecordI& record, RecordPosition) { return tree->Test(record); });
  return match ? match->GetValue(static_cast<uint32_t>(numbers.size() - 1)) : nullptr;
}

Counted<CRDataType> TableSearch::FindByNumber(double number, uint32_t field) {
  // In 3, 7, 7, 9 a search for 7 lands on the first 7, the earliest in the table because the sort
  // is stable. A search for 5 lands there too and fails the comparison below.
  const auto found = std::ranges::lower_bound(sorted_, number, {}, &NumberedRecord::number);
  if (found == sorted_.end() || found->number != number) return nullptr;
  const Counted<IM::CSTRecordI> match = ReadRecord(*table_, found->place, {&field, 1});
  return match ? match->GetValue(0) : nullptr;
}

void TableSearch::SortBy(uint32_t key_field) {
  sorted_.clear();
  Scan({&key_field, 1}, [this](IM::CSTRecordI& record, RecordPosition place) {
    const CRDataType* value = record.BorrowValue(0);
    const std::optional<double> number = value ? NumberOperand::Read(*value) : std::nullopt;
    // NaN has no place in an order and would upset both the sort and the binary search.
    if (number && !std::isnan(*number)) sorted_.push_back({*number, place});
    // Never accepting a record makes Scan walk the whole table.
    return false;
  });
  std::ranges::stable_sort(sorted_, {}, &NumberedRecord::number);
  // Set last, so that a scan that throws leaves no half-filled list in use.
  sorted_field_ = key_field;
}

}  // namespace jvx::QFormulaParser
