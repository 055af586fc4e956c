/*
 * Builds the list of a table's indexes and answers requests for them by number, field or id. The
 * constructor loads the descriptor, opens each attribute index it names and adds the object id
 * index last. A number is a position in the entries that did open, so it can differ from the
 * position in the descriptor. Entries own their indexes, and what is handed out is shared through
 * the table's owner.
 */
#include "query/index/format2/collection.h"

#include <utility>

#include "base/exception.h"
#include "base/file/path.h"
#include "query/index/format2/attribute_index.h"
#include "query/index/object_id_index.h"
#include "query/index/stored_queries.h"
#include "storage/table_services.h"

namespace jvx {
namespace {

// A fault anywhere gives up the whole descriptor, so one malformed query also leaves the table
// without the attribute indexes read before it.
CIDIDesc LoadOrNothing(std::u16string_view path) {
  try {
    return CIDIDesc::Load(path);
  } catch (const CException&) {
    return {};
  }
}

// Every path without a drive lies below the folder of the descriptor file.
std::u16string FullIndexPath(std::u16string_view path, std::u16string_view descriptor_path) {
  constexpr std::u16string_view kSameFolder = u".\\";
  if (path.starts_with(kSameFolder)) path.remove_prefix(kSameFolder.size());
  // With a descriptor in c:\t\, both .\a.x and a.x become c:\t\a.x, while d:\a.x stays as it is. A
  // path that starts with a backslash has no drive and is appended to the folder too.
  const bool has_drive = path.size() > 1 && path[1] == u':';
  return std::u16string(has_drive ? u"" : RemoveFileName(descriptor_path)).append(path);
}

}  // namespace

CSMIndexesImpl2::CSMIndexesImpl2(TableContextI& table) : table_(table) {
  CIDIDesc descriptor = LoadOrNothing(table.index_descriptor_path());
  stored_queries_ = std::move(descriptor.stored_queries);
  for (const CSMIndexDesc& description : descriptor.attribute_indexes) OpenIndex(description);
  if (const std::optional<uint32_t> field = table.table().GetOidField()) {
    auto index = std::make_unique<CSMOIDIdxImpl>(table, *field);
    // The empty name makes GetIndexName answer nothing for this entry. Members are initialized in
    // order, so both pointers are taken before the index is moved into the last one.
    entries_.push_back({{}, index.get(), index.get(), std::move(index)});
  }
}

void CSMIndexesImpl2::OpenIndex(const CSMIndexDesc& description) {
  try {
    auto index = std::make_unique<CSMIndexImpl2>(
        table_, FullIndexPath(description.path, table_.index_descriptor_path()));
    // An index with a stored formula gets null here, because its GetInputField would answer 0 and
    // FindIndexForField would take it for an index of field 0.
    CSMFieldKeyCalcI* field_key_calc = index->HasInputField() ? index.get() : nullptr;
    entries_.push_back({description.name, index.get(), field_key_calc, std::move(index)});
  } catch (const CException&) {
    // The table does without this index.
  }
}

void CSMIndexesImpl2::FillStoredQueries(CSMStoredQueriesImpl& queries) const {
  for (const CSMSQDesc& query : stored_queries_) {
    const Entry* entry = FindIndexByGuid(query.index);
    // A query whose index is not open is skipped, but a failed Add ends the whole fill.
    if (entry && !queries.Add(query.formula, entry->key_calc, *entry->index)) return;
  }
}

Counted<CSMIndexI> CSMIndexesImpl2::GetIndex(uint32_t number) {
  return number < GetCount() ? table_.owner().Share(entries_[number].index.get()) : nullptr;
}

std::optional<std::u16string_view> CSMIndexesImpl2::GetIndexName(uint32_t number) const {
  if (number >= GetCount() || entries_[number].name.empty()) return std::nullopt;
  return entries_[number].name;
}

Counted<CSMIndexKeyCalcI> CSMIndexesImpl2::GetKeyCalc(uint32_t number) {
  return number < GetCount() ? table_.owner().Share(entries_[number].key_calc) : nullptr;
}

Counted<CSMFieldKeyCalcI> CSMIndexesImpl2::GetFieldKeyCalc(uint32_t number) {
  CSMFieldKeyCalcI* key_calc = number < GetCount() ? entries_[number].field_key_calc : nullptr;
  return key_calc ? table_.owner().Share(key_calc) : nullptr;
}

std::optional<FieldIndex> CSMIndexesImpl2::FindIndexForField(uint32_t field) {
  for (uint32_t number = 0; number < GetCount(); ++number) {
    const CSMFieldKeyCalcI* key_calc = entries_[number].field_key_calc;
    // The null test skips indexes that cover no single field; of several for the same field, the
    // lowest number wins.
    if (key_calc && key_calc->GetInputField() == field) {
      return FieldIndex{GetFieldKeyCalc(number), GetIndex(number)};
    }
  }
  return std::nullopt;
}

const CSMIndexesImpl2::Entry* CSMIndexesImpl2::FindIndexByGuid(const GUID& id) const {
  for (const Entry& entry : entries_) {
    const std::optional<CSMIndexIDIm> ids = entry.index->GetIndexId();
    // An index without an id cannot match, so no stored query can refer to it.
    if (ids && ids->first_id == id) return &entry;
  }
  return nullptr;
}

}  // namespace jvx
