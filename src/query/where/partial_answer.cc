/*
 * Combines the index answers to parts of a condition into one selection of blocks. Terms under the
 * same operator are gathered in a list and joined only when the operator changes, or in Complement
 * or Finish, so that a long chain does not nest one level for each term.
 */
#include "query/where/partial_answer.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <utility>

#include "query/browse/basic_browsers.h"
#include "query/browse/logical_browsers.h"
#include "storage/table.h"

namespace jvx {
namespace {

constexpr uint32_t kMaxDepth = 100;

}  // namespace

PartialAnswer::PartialAnswer(Selection selection) : exact_(selection.exact) {
  terms_.push_back(std::move(selection.browser));
}

PartialAnswer PartialAnswer::Nothing() {
  return PartialAnswer(Selection{MakeCounted<CSMBlockIDBrowserNULL>(), true});
}

PartialAnswer PartialAnswer::Combine(LogOp op, PartialAnswer left, PartialAnswer right) {
  const bool exact = left.exact_ && right.exact_;
  if (left.IsAllBlocks() || right.IsAllBlocks()) {
    if (op == LogOp::kOr) return PartialAnswer(exact);
    // The other side still narrows the blocks, but an inexact side leaves the result inexact.
    return std::move(left.IsAllBlocks() ? right : left).ExactOnlyIf(exact);
  }

  // For (a OR b) AND c, a and b become one term before c joins the list.
  if (left.op_ != op) left.JoinTerms();
  if (right.op_ != op) right.JoinTerms();
  if (left.terms_.size() < right.terms_.size()) std::swap(left, right);
  std::ranges::move(right.terms_, std::back_inserter(left.terms_));
  left.op_ = op;
  left.depth_ = std::max(left.depth_, right.depth_);
  return left.depth_ > kMaxDepth ? Undecided() : std::move(left).ExactOnlyIf(exact);
}

PartialAnswer PartialAnswer::Complement(CSMLLDatabaseI& table) && {
  // An inexact answer may hold records that fail the condition, and subtracting it would lose them
  // from the complement.
  if (!exact_ || depth_ > kMaxDepth) return Undecided();
  if (IsAllBlocks()) return Nothing();
  JoinTerms();
  terms_.front() =
      Subtract(table.CreateDirectAccess(), table.CreateBlockIdBrowser(), terms_.front());
  ++depth_;
  return std::move(*this);
}

PartialAnswer PartialAnswer::ExactOnlyIf(bool condition) && {
  exact_ &= condition;
  return std::move(*this);
}

Selection PartialAnswer::Finish(CSMLLDatabaseI& table) && {
  JoinTerms();
  return {IsAllBlocks() ? table.CreateBlockIdBrowser() : std::move(terms_.front()), exact_};
}

void PartialAnswer::JoinTerms() {
  if (terms_.size() < 2) return;
  // Counts the levels of a pairwise join: 5 terms give bit_width(4) = 3.
  depth_ += static_cast<uint32_t>(std::bit_width(terms_.size() - 1));
  terms_ = {op_ == LogOp::kAnd ? IntersectAll(terms_) : UniteAll(terms_)};
}

}  // namespace jvx
