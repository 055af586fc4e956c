// The leaves of a condition's tree. An answer is empty for a keyword that the fields do not
// support.

#pragma once

#include <cstdint>
#include <string_view>

#include "query/condition/operator.h"
#include "query/condition/parser.h"

namespace jvx {

struct ComparedField {
  uint32_t id;
  QueryClass query_class;
};

// Strings support every keyword. Numbers and dates support the six relations, BETWEEN, NOT_BETWEEN
// and IN. Any field supports CONTAIN, on its text form. Empty too when `value` does not read.
QueryOperator MakeValueComparison(QueryCode code, ComparedField field, std::u16string_view value);

// The six relations. Unless both fields hold numbers, their texts are collated, and for equality
// the second may be a pattern.
QueryOperator MakeFieldComparison(QueryCode code, ComparedField first, ComparedField second);

}  // namespace jvx
