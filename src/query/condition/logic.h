#pragma once

#include "query/condition/operator.h"
#include "query/condition/parser.h"

namespace jvx {

// Both give an empty answer for an empty operand, so that a failure travels up the tree.

// `code` is kAnd, kOr, kAndNot or kOrNot. The right side is tested only when it decides.
QueryOperator MakeLogicOperator(QueryCode code, QueryOperator left, QueryOperator right);
QueryOperator MakeNegation(QueryOperator operand);

}  // namespace jvx
