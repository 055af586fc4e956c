// Searches of the reference tables. They are short and consulted only while a system is built, so
// they need no index.

#pragma once

#include <algorithm>
#include <iterator>
#include <string_view>

#include "base/exception.h"
#include "base/text/compare.h"

namespace jvx {

// Null when no row matches.
template <typename Rows, typename Predicate>
auto* FindRowIf(const Rows& rows, Predicate matches) {
  const auto row = std::find_if(std::begin(rows), std::end(rows), matches);
  return row == std::end(rows) ? nullptr : &*row;
}

template <typename Rows, typename Code>
auto* FindRowByCode(const Rows& rows, Code code) {
  return FindRowIf(rows, [code](const auto& row) { return row.code == code; });
}

template <typename Rows, typename Code>
auto& RowOfCode(const Rows& rows, Code code) {
  auto* row = FindRowByCode(rows, code);
  if (!row) ThrowIMException(ErrorCode::kBadValue);
  return *row;
}

// By either of a row's names, without regard to case. An empty name matches nothing.
template <typename Rows>
auto* FindRowByName(const Rows& rows, std::u16string_view name) {
  return FindRowIf(rows, [name](const auto& row) {
    return !name.empty() && (EqualsNoCase(row.wkt_name, name) || EqualsNoCase(row.name, name));
  });
}

}  // namespace jvx
