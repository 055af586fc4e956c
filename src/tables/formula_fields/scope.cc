/*
 * Finds attributes and fields by name for a formula, and tells whether two scopes are equal. Names
 * are compared without regard to case throughout. Equality also depends on order: the same
 * attributes or fields listed differently make different scopes.
 */
#include "tables/formula_fields/scope.h"

#include <algorithm>
#include <utility>

#include "base/text/compare.h"

namespace jvx::QFormulaParser {

CNetAttrInfo::CNetAttrInfo(const LevelAttributesI& description, uint32_t level) {
  // Reading stops at the first index without an attribute, so indexes must run from 0 without
  // gaps.
  for (uint32_t index = 0; auto attribute = description.GetLevelAttribute(level, index); ++index) {
    attributes_.push_back(std::move(*attribute));
  }
}

// The first of several equal names wins. The pointer leads into attributes_ and lives no longer
// than that list.
const LevelAttribute* CNetAttrInfo::FindNetworkAttribute(std::u16string_view name) const {
  for (const LevelAttribute& attribute : attributes_) {
    if (EqualsNoCase(attribute.name, name)) return &attribute;
  }
  return nullptr;
}

bool CNetAttrInfo::operator==(const CNetAttrInfo& other) const {
  return std::ranges::equal(attributes_, other.attributes_, [](const auto& a, const auto& b) {
    return EqualsNoCase(a.name, b.name) && a.mode == b.mode && EqualsNoCase(a.value, b.value);
  });
}

std::optional<uint32_t> CFieldsInfo::FindFieldByName(std::u16string_view name,
                                                     uint32_t start) const {
  // The search wraps around: with 4 fields and a start of 2 it tries 2, 3, 0, 1, so `start`
  // decides between duplicate names. A start past the end is cut to 4 and wraps to 0. Without
  // fields the loop, and so the modulo by zero, is not reached.
  start = std::min(start, GetCount());
  for (uint32_t step = 0; step < GetCount(); ++step) {
    const uint32_t field = (start + step) % GetCount();
    if (EqualsNoCase(fields_[field]->GetName(), name)) return field;
  }
  return std::nullopt;
}

bool CFieldsInfo::operator==(const CFieldsInfo& other) const {
  return std::ranges::equal(fields_, other.fields_, [](const auto& a, const auto& b) {
    return EqualsNoCase(a->GetName(), b->GetName()) && a->GetId() == b->GetId();
  });
}

bool FormulaScope::operator==(const FormulaScope& other) const {
  return EqualsNoCase(table_name, other.table_name) && attributes == other.attributes &&
         fields == other.fields;
}

std::optional<QualifiedName> SplitQualifiedName(std::u16string_view text) {
  // Only the first point splits: a.b.c gives a and b.c. Both parts are views into `text`, which
  // must outlive them.
  const size_t point = text.find(u'.');
  if (point == text.npos) return std::nullopt;
  return QualifiedName{text.substr(0, point), text.substr(point + 1)};
}

}  // namespace jvx::QFormulaParser
