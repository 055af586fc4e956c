// The condition language states a test of one record:
//
//   TYPE IN ("Ramp", "Exit*") AND NOT (SPEED BETWEEN "0" AND "30" OR FROM_Z <> TO_Z)
//
// Every value is in double quotes, and is read as its field's type requires. Field names and
// keywords ignore case and need no blank after them. It has nothing in common with the language of
// where clauses. To use a condition: parse it, build its tree ("query/condition/tree_builder.h"),
// bind that to the fields of the records, and test them.

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "query/condition/fields.h"

namespace jvx {

enum class QueryItemClass : uint32_t {
  kLogic = 0,  // with two operands
  kValueComparison = 1,
  kParenthesis = 2,
  kNot = 3,
  kFieldComparison = 4,
};

enum class QueryCode : uint32_t {
  kEqual = 0,
  kNotEqual = 1,
  kGreater = 2,
  kGreaterOrEqual = 3,
  kLess = 4,
  kLessOrEqual = 5,
  kBegin = 6,
  kContain = 7,
  kContainWord = 8,
  kNotContain = 9,
  kIsEmpty = 10,
  kNotEmpty = 11,
  kBetween = 12,
  kNotBetween = 13,
  kIn = 14,
  kAnd = 15,
  kOr = 16,
  kAndNot = 17,
  kOrNot = 18,
  kNot = 19,
  // Parentheses have numbers of their own.
  kOpen = 0,
  kClose = 1,
};

// Between the bounds of BETWEEN, and between the values of IN.
inline constexpr std::u16string_view kRangeSeparator = u"..";
inline constexpr std::u16string_view kListSeparator = u"|";

// A comparison, or a keyword that stands by itself.
struct CQryItemImpl {
  QueryItemClass item_class = {};
  QueryCode code = {};
  std::vector<uint32_t> field_ids = {};
  std::u16string value = {};  // unescaped

  bool operator==(const CQryItemImpl&) const = default;
};

// A parsed condition. Whether its items form an expression is for the tree builder to say.
struct CQueryInfoImpl {
  std::vector<CQryItemImpl> items;

  // Adds the fields that the comparisons read, in the order of the text.
  void CollectFields(CID2PosImpl& positions) const;
};

// Empty for a syntax error, an unknown field, or a value of more than 260 units.
std::optional<CQueryInfoImpl> ParseQueryText(std::u16string_view text, const CQFieldsI& fields);

// The quoted value that is read back as `value`.
std::u16string QuoteQueryValue(std::u16string_view value);

}  // namespace jvx
