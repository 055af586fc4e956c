/*
 * Answers lookups by index with an empty result past the end, and lookups by name with a linear
 * scan that goes through the collection's own GetCount, GetName and GetAt.
 */
#include "tables/collections.h"

#include "base/text/compare.h"

namespace jvx {

Counted<CCommonDatabaseI> CCommonDBCollectionImpl::GetAt(uint32_t index) const {
  return index < tables_.size() ? tables_[index] : nullptr;
}

void CCommonDBCollectionImpl::ClearCaches() {
  for (const Counted<CCommonDatabaseI>& table : tables_) table->ClearCache();
}

Counted<CCommonDatabaseI> CCommonDBNamedCollI::Find(std::u16string_view name) const {
  for (uint32_t index = 0; index < GetCount(); ++index) {
    // The index is below GetCount, so the optional name has a value and is dereferenced unchecked.
    if (EqualsNoCase(*GetName(index), name)) return GetAt(index);
  }
  return nullptr;
}

namespace QCommonDB {

std::optional<std::u16string_view> CCommonDBNamedColl::GetName(uint32_t index) const {
  if (index >= entries_.size()) return std::nullopt;
  return entries_[index].name;
}

Counted<CCommonDatabaseI> CCommonDBNamedColl::GetAt(uint32_t index) const {
  return index < entries_.size() ? entries_[index].table : nullptr;
}

}  // namespace QCommonDB
}  // namespace jvx
