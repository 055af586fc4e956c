/*
 * Asks the table for the field on every call and keeps no copy. The empty pointer that GetField
 * gives for a number out of range becomes an empty optional.
 */
#include "tables/query_fields.h"

namespace jvx {

std::optional<std::u16string> CCommonDbQFields::FieldName(uint32_t index) const {
  const Counted<CAttFieldI> field = table_->GetField(index);
  if (!field) return std::nullopt;
  return std::u16string(field->GetName());
}

std::optional<uint32_t> CCommonDbQFields::FieldId(uint32_t index) const {
  const Counted<CAttFieldI> field = table_->GetField(index);
  if (!field) return std::nullopt;
  return field->GetId();
}

std::optional<QueryClass> CCommonDbQFields::FieldQueryClass(uint32_t index) const {
  const Counted<CAttFieldI> field = table_->GetField(index);
  if (!field) return std::nullopt;
  return CQryFldInfoVisitor().Classify(*field->GetFieldType());
}

}  // namespace jvx
