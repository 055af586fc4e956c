#pragma once

#include "base/counted.h"
#include "query/condition/fields.h"
#include "values/record.h"

namespace jvx {

// A node of a condition's tree. A tree is used by one thread at a time.
//
// A value that the record does not give, or that does not convert, makes =, <, >, IN, BEGIN,
// CONTAIN, CONTAIN_WORD and ISEMPTY false. The other comparisons with a constant are built from the
// negations of these, so that <>, <=, >= and BETWEEN are then true.
class CQueryOperI {
 public:
  virtual ~CQueryOperI() = default;

  // Throws only what the record throws.
  virtual bool Test(IM::CSTRecordI& record) = 0;
  // Notes the positions of the fields; `positions` is not kept. False when it lacks one.
  virtual bool Bind(const CID2PosI& positions) = 0;
};

using QueryOperator = Counted<CQueryOperI>;

}  // namespace jvx
