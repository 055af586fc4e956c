/*
 * Looks up fields by scanning: a list answers by index, and a map turns an id into its position in
 * the records.
 */
#include "query/condition/fields.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace jvx {

std::optional<uint32_t> CQFieldsI::FindFieldById(uint32_t id) const {
  for (uint32_t index = 0; index < FieldCount(); ++index) {
    if (FieldId(index) == id) return index;
  }
  return std::nullopt;
}

void QueryFieldList::Add(std::u16string name, uint32_t id, const CDFieldType& type) {
  fields_.push_back({std::move(name), id, CQryFldInfoVisitor().Classify(type)});
}

std::optional<std::u16string> QueryFieldList::FieldName(uint32_t index) const {
  return index < fields_.size() ? std::optional(fields_[index].name) : std::nullopt;
}

std::optional<uint32_t> QueryFieldList::FieldId(uint32_t index) const {
  return index < fields_.size() ? std::optional(fields_[index].id) : std::nullopt;
}

std::optional<QueryClass> QueryFieldList::FieldQueryClass(uint32_t index) const {
  return index < fields_.size() ? std::optional(fields_[index].query_class) : std::nullopt;
}

void CID2PosImpl::Add(uint32_t id) {
  static std::atomic<uint64_t> last_stamp = 0;
  // Checked before a stamp is drawn, so adding 7, 3, 7 leaves 7 at 0 and 3 at 1 with the stamp of
  // the second call.
  if (Find(id)) return;
  ids_.push_back(id);
  // One counter serves all maps, so two that were filled separately differ in stamp even with
  // equal ids; 0 is left to maps without ids.
  stamp_ = ++last_stamp;
}

std::optional<uint32_t> CID2PosImpl::Find(uint32_t id) const {
  const auto found = std::ranges::find(ids_, id);
  if (found == ids_.end()) return std::nullopt;
  return static_cast<uint32_t>(found - ids_.begin());
}

}  // namespace jvx
