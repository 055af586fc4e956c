#pragma once

#include <cstdint>
#include <vector>

#include "base/counted.h"
#include "query/browse/number_merge.h"
#include "query/browse/selection.h"

namespace jvx {

class CSMLLDatabaseI;

// What the indexes can say about one part of a condition.
//
// Walking and releasing logical browsers recurses, so their depth must not grow with the condition:
// a run of one operator becomes a balanced tree, and what is nested too deeply is left undecided.
class PartialAnswer {
 public:
  explicit PartialAnswer(Selection selection);
  static PartialAnswer Everything() { return PartialAnswer(true); }
  static PartialAnswer Nothing();
  // All blocks, not exact.
  static PartialAnswer Undecided() { return PartialAnswer(false); }

  // `op` is kAnd or kOr. Exact when both operands are.
  static PartialAnswer Combine(LogOp op, PartialAnswer left, PartialAnswer right);
  // Undecided unless this one is exact, for a superset has no useful complement.
  PartialAnswer Complement(CSMLLDatabaseI& table) &&;
  PartialAnswer ExactOnlyIf(bool condition) &&;

  bool exact() const { return exact_; }
  Selection Finish(CSMLLDatabaseI& table) &&;

 private:
  explicit PartialAnswer(bool exact) : exact_(exact) {}

  bool IsAllBlocks() const { return terms_.empty(); }
  // Leaves at most one term.
  void JoinTerms();

  std::vector<Counted<CSMBlockIDBrowserI>> terms_;  // to be joined by `op_`
  LogOp op_ = LogOp::kAnd;
  uint32_t depth_ = 0;  // of the deepest term
  bool exact_;
};

}  // namespace jvx
