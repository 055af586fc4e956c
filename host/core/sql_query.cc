/*
 * Answers questions about the where clause dialect from constant tables. No call depends on an
 * earlier one, and the views and spans handed out point to static data, so callers may keep them.
 */
#include "host/core/sql_query.h"

#include <utility>

std::optional<std::u16string_view> SqlQuery::GetFunctionName(SqlFunction function) {
  using enum SqlFunction;
  static constexpr std::pair<SqlFunction, std::u16string_view> kNames[] = {
      {kUpper, u"UPPER"},
      {kLower, u"LOWER"},
      {kCharLength, u"CHAR_LENGTH"},
      {kConcat, u"CONCAT"},
      {kSubstring, u"SUBSTRING"},
      {kAbs, u"ABS"},
      {kAcos, u"ACOS"},
      {kAsin, u"ASIN"},
      {kAtan, u"ATAN"},
      {kCeiling, u"CEILING"},
      {kCos, u"COS"},
      {kFloor, u"FLOOR"},
      {kLog, u"LOG"},
      {kLog10, u"LOG10"},
      {kMod, u"MOD"},
      {kPower, u"POWER"},
      {kRound, u"ROUND"},
      {kSign, u"SIGN"},
      {kSin, u"SIN"},
      {kTan, u"TAN"},
      {kTruncate, u"TRUNCATE"},
      {kCurrentDate, u"CURRENT_DATE"}};
  // A function counts as supported exactly when it has a pair in the table, so a new one needs
  // only a new entry.
  for (const auto& [known, name] : kNames) {
    if (known == function) return name;
  }
  return std::nullopt;
}

std::optional<char> SqlQuery::GetSpecialCharacter(SqlSpecialCharacter role) {
  switch (role) {
    case SqlSpecialCharacter::kMatchAnyRun:
      return '%';
    case SqlSpecialCharacter::kMatchOneCharacter:
      return '_';
    // Both ends of a delimited identifier use the same character, as in "LANES".
    case SqlSpecialCharacter::kIdentifierOpening:
    case SqlSpecialCharacter::kIdentifierClosing:
      return '"';
    default:
      return std::nullopt;
  }
}

std::span<const std::u16string_view> SqlQuery::GetKeywords() {
  // Static, because the returned span refers to this array and does not copy it.
  static constexpr std::u16string_view kKeywords[] = {
      u"AND", u"BETWEEN", u"CURRENT_DATE", u"DATE", u"FALSE", u"IN",
      u"IS",  u"LIKE",    u"NOT",          u"NULL", u"OR",    u"TRUE"};
  return kKeywords;
}
