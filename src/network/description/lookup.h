/*
 * Linear searches that the XML descriptors share for their tables, params and road groups.
 */
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "base/text/compare.h"
#include "network/description/definitions.h"

namespace jvx {

// Both take the first match, without regard to case.
inline std::optional<std::u16string_view> FindTableHref(std::span<const TableDefinition> tables,
                                                        std::u16string_view id) {
  // The result is a view into the matching entry, so it is valid only as long as that entry is.
  for (const TableDefinition& table : tables) {
    if (EqualsNoCase(table.id, id)) return table.href;
  }
  return std::nullopt;
}

inline std::optional<std::u16string_view> FindParamValue(std::span<const DescriptionParam> params,
                                                         std::u16string_view name) {
  for (const DescriptionParam& param : params) {
    if (EqualsNoCase(param.name, name)) return param.value;
  }
  // Distinct from a param that is found with an empty value.
  return std::nullopt;
}

}  // namespace jvx
