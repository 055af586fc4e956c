/*
 * Builds the numbered list of a table's indexes from its description and opens their files on
 * demand. An index number is a position in the entry list, which is filled in the constructor and
 * not reordered afterwards. The entries own the indexes and key calculators; callers get counted
 * pointers made by the table's owner.
 */
#include "query/index/format1/collection.h"

#include <span>
#include <string>
#include <utility>

#include "base/exception.h"
#include "base/file/path.h"
#include "base/moniker/moniker.h"
#include "query/index/format1/attribute_index.h"
#include "query/index/format1/key_calculators.h"
#include "query/index/stored_queries.h"
#include "storage/table_services.h"

namespace jvx {
namespace {

std::unique_ptr<CSMFieldKeyCalcI> MakeKeyCalc(const CFldIndexDesc& index) {
  if (index.separated) {
    return std::make_unique<CSMSepWordsKeyCalcImpl>(index.field, index.encoder_code);
  }
  return std::make_unique<CSMFieldKeyCalcIm>(index.field, index.encoder_code);
}

}  // namespace

CSMIndexesImpl::CSMIndexesImpl(TableContextI& table)
    : table_(table), descriptions_(ReadIndexDescriptions(table.index_descriptor_path())) {
  // Set before any index is opened, since Open resolves the paths of the description with these
  // monikers.
  monikers_.Set(MonikerBase::kFileFolder, RemoveFileName(table.index_descriptor_path()));
  if (const std::optional<uint32_t> field = table.table().GetOidField()) {
    auto index = std::make_unique<CSMOIDIdxImpl>(table, *field);
    // The plain pointer stays valid when the entry moves, because only the owning pointer moves,
    // not the index.
    oid_index_ = index.get();
    entries_.push_back({.index = std::move(index)});
  }
  for (const CFldIndexDesc& index : descriptions_.field_indexes) {
    // Entries keep a pointer and views into the descriptions, so those lists must not change once
    // the entries exist.
    entries_.push_back({.path = index.path, .field = &index});
  }
  for (const CKeyIndexDesc& index : descriptions_.named_indexes) {
    entries_.push_back({.path = index.path, .name = index.name});
  }
}

void CSMIndexesImpl::FillStoredQueries(CSMStoredQueriesImpl& queries) {
  // The named indexes were added last, so the tail of that length is exactly theirs.
  for (Entry& entry : std::span(entries_).last(descriptions_.named_indexes.size())) {
    CSMIndexI* index = Open(entry);
    if (!index || !queries.Add(entry.name, nullptr, *index)) return;
  }
}

Counted<CSMIndexI> CSMIndexesImpl::GetIndex(uint32_t number) {
  CSMIndexI* index = number < GetCount() ? Open(entries_[number]) : nullptr;
  return index ? table_.owner().Share(index) : nullptr;
}

std::optional<std::u16string_view> CSMIndexesImpl::GetIndexName(uint32_t number) const {
  if (number >= GetCount() || entries_[number].name.empty()) return std::nullopt;
  return entries_[number].name;
}

Counted<CSMIndexKeyCalcI> CSMIndexesImpl::GetKeyCalc(uint32_t number) {
  return IsOidIndex(number) ? table_.owner().Share(oid_index_) : nullptr;
}

// The object-id index calculates its own keys and has no field description, so it is handled
// first. For a field index the file must open before a calculator is made, which keeps callers
// from getting keys for an index they cannot use.
Counted<CSMFieldKeyCalcI> CSMIndexesImpl::GetFieldKeyCalc(uint32_t number) {
  if (IsOidIndex(number)) return table_.owner().Share(oid_index_);
  if (number >= GetCount()) return nullptr;
  Entry& entry = entries_[number];
  if (!entry.field || !Open(entry)) return nullptr;
  try {
    if (!entry.key_calc) entry.key_calc = MakeKeyCalc(*entry.field);
  } catch (const CException&) {
    return nullptr;  // an unknown encoder
  }
  return table_.owner().Share(entry.key_calc.get());
}

// The first entry for the field decides. When it gives no calculator the search ends, even if a
// later entry describes the same field. A calculator implies an open index, so the pair is
// complete.
std::optional<FieldIndex> CSMIndexesImpl::FindIndexForField(uint32_t field) {
  for (uint32_t number = 0; number < GetCount(); ++number) {
    const CFldIndexDesc* described = entries_[number].field;
    const bool serves = IsOidIndex(number) ? oid_index_->GetInputField() == field
                                           : described && described->field == field;
    if (!serves) continue;
    Counted<CSMFieldKeyCalcI> key_calc = GetFieldKeyCalc(number);
    if (!key_calc) break;
    return FieldIndex{std::move(key_calc), GetIndex(number)};
  }
  return std::nullopt;
}

// Success is remembered, failure is not: an index that did not open is tried again at the next
// call.
CSMIndexI* CSMIndexesImpl::Open(Entry& entry) {
  if (entry.index) return entry.index.get();
  const std::optional<std::u16string> path = ResolvePrefixedPath(monikers_, entry.path);
  try {
    if (path) entry.index = std::make_unique<CSMIndexImpl>(table_, *path);
  } catch (const CException&) {
    // The table does without this index.
  }
  return entry.index.get();
}

}  // namespace jvx
