// Gives the entries of a formula their meanings. An operand is one of
//
//   12.5                                   a number
//   Roads.Speed                            a field of the level's source table
//   Length                                 another attribute of the level
//   Speeds.Mph WHERE Speeds.Id = Roads.Id  a field of the first matching record of another table
//   True WHERE Roads.Oneway = 'FT'         1 or 0, by a condition; also False WHERE, True and False
//   ShapeLen(Roads.Shape)                  also FirstPointX, FirstPointY, LastPointX, LastPointY,
//                                          FromAzimuth and ToAzimuth

#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "base/counted.h"
#include "tables/collections.h"
#include "tables/formula_fields/evaluator.h"
#include "tables/formula_fields/scope.h"
#include "values/geometry/distance_calculator.h"

namespace jvx::QFormulaParser {

struct BoundEntries {
  Evaluator node;    // empty when the entry was declined
  size_t count = 1;  // the entries that the node stands for
};

// Recognises some kinds of entry. It serves one parse at a time.
class CEvaluatorFactoryI {
 public:
  virtual ~CEvaluatorFactoryI() = default;

  // `entries` is the rest of a postfix list, and not empty.
  virtual BoundEntries TryCreate(const FormulaScope& scope,
                                 std::span<const std::u16string> entries) = 0;
};

// The factory of every kind of entry, made once for each network. `tables` are those that formulas
// may look values up in, and `calculator` measures for ShapeLen.
Counted<CEvaluatorFactoryI> MakeEvaluatorChain(Counted<CCommonDBNamedCollI> tables,
                                               Counted<CDistanceCalculatorI> calculator);

}  // namespace jvx::QFormulaParser
