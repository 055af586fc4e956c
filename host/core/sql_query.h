// The rules of the where clauses of file-based data sources.

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "host/api/sql_syntax.h"

namespace SqlQuery {

// Both are empty for what the dialect lacks.
std::optional<std::u16string_view> GetFunctionName(SqlFunction function);
std::optional<char> GetSpecialCharacter(SqlSpecialCharacter role);

constexpr uint32_t GetSupportedPredicates() {
  return kSqlComparisonPredicate | kSqlBetweenPredicate | kSqlInPredicate | kSqlLikePredicate |
         kSqlIsNullPredicate;
}
constexpr uint32_t GetSupportedClauses() { return kSqlWhereClause; }

// Whether case matters.
constexpr bool GetIdentifierCase() { return false; }
constexpr bool GetDelimitedIdentifierCase() { return false; }
constexpr bool GetStringComparisonCase() { return true; }

// In alphabetical order.
std::span<const std::u16string_view> GetKeywords();

}  // namespace SqlQuery
