#pragma once

#include "formula/language/value.h"
#include "values/value.h"

namespace jvx::QFormulaParser {

// Turns the typed values of fields and parameters into those of the formula language.
class CDT2Token {
 public:
  // Of kind kNone for a shape or a void value. A text is borrowed from `value`.
  static COperandValue Convert(const CRDataType& value);
};

}  // namespace jvx::QFormulaParser
