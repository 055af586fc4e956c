#pragma once

#include "query/condition/fields.h"
#include "query/condition/operator.h"
#include "query/condition/parser.h"

namespace jvx {

// The unbound tree of a condition that was parsed against `fields`. It keeps neither argument.
//
// NOT binds tightest, then AND and NOT_AND, then OR and NOT_OR; equals group to the right.
// Parentheses need not balance. Empty when the items form no expression, a comparison does not suit
// its field, a constant does not read, or the tree is more than 500 levels deep.
QueryOperator BuildQueryOperTree(const CQueryInfoImpl& condition, const CQFieldsI& fields);

}  // namespace jvx
