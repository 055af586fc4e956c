#pragma once

#include <cstdint>

#include "formula/language/formula_parser.h"

namespace jvx {

inline QFormulaParser::COperandValue KeyValue(uint64_t bits) {
  return QFormulaParser::COperandValue::Integer(static_cast<int64_t>(bits));
}

// Runs a function of key formulas that has one result. Throws CNotSupportedException for any other
// function, for arguments that it does not take, and for an unknown Soundex rule set.
QFormulaParser::COperandValue ApplyKeyFunction(const QFormulaParser::Step& step);

}  // namespace jvx
