/*
 * Merges two ascending walks over blocks into one, and goes down to positions only where both
 * sides select part of the same block. The base class holds the two sides and one result computed
 * ahead. The derived classes supply MergeStep, which takes blocks from the sides and returns the
 * next result. Combined positions are wrapped in the browsers of number_merge.h, which read
 * nothing until they are reset. Lists of operands become balanced trees of these nodes.
 */
#include "query/browse/logical_browsers.h"

#include <utility>

#include "base/exception.h"
#include "query/browse/basic_browsers.h"
#include "query/browse/number_merge.h"

namespace jvx {
namespace {

using Block = Counted<CSMBrowsedBlockI>;

// Keeps one result ready, so that IsEnd is exact.
class CSMBlockIDBrowserLogOp : public CSMBlockIDBrowserI {
 public:
  CSMBlockIDBrowserLogOp(Counted<CSMBlockIDBrowserI> left, Counted<CSMBlockIDBrowserI> right)
      : left_{std::move(left)}, right_{std::move(right)} {}

  void Reset() final {
    for (Side* side : {&left_, &right_}) {
      side->browser->Reset();
      // Drops the block left from an earlier walk and loads the first one. Both sides must be
      // loaded before MergeStep compares them.
      side->Take();
    }
    result_ = MergeStep();
  }
  // MergeStep runs before the exchange, so the next result is made while the current one is still
  // held.
  Block Next() final { return result_ ? std::exchange(result_, MergeStep()) : nullptr; }
  bool IsEnd() final { return !result_; }
  Block SkipTo(uint32_t block) final {
    // A ready result at or past `block` is already the answer, and the sides have moved on from
    // it. With 3 ready and 7 wanted, the result is dropped and both sides move to 7 or later.
    if (result_ && result_->GetBlockID() < block) {
      left_.CatchUp(block);
      right_.CatchUp(block);
      result_ = MergeStep();
    }
    return Next();
  }

 protected:
  struct Side {
    // An exhausted side compares above every real block, so the merges can compare ids without
    // testing for null first.
    uint32_t id() const { return current ? current->GetBlockID() : kExhausted; }
    Block Take() { return std::exchange(current, browser->Next()); }
    void CatchUp(uint32_t block) {
      // The browser already stands behind `current`, so skipping when `current` is far enough
      // would lose that block. An exhausted side is not asked again.
      if (id() < block) current = browser->SkipTo(block);
    }

    Counted<CSMBlockIDBrowserI> browser;
    Block current = {};
  };

  // Takes the next result out of the two sides. Empty at the end.
  virtual Block MergeStep() = 0;

  // Both blocks must be partial, as a whole block may have no object browser. The positions are
  // not merged yet, so the combined block may turn out to hold none.
  template <typename Positions>
  static Block Combine(const Block& left, const Block& right) {
    return MakeCounted<CSMBrowsedBlockIm>(
        left->GetBlockID(), MakeCounted<Positions>(left->GetObjBrowser(), right->GetObjBrowser()));
  }

  Side left_;
  Side right_;

 private:
  Block result_;
};

class CSMBlockIDBrowserAND : public CSMBlockIDBrowserLogOp {
 public:
  using CSMBlockIDBrowserLogOp::CSMBlockIDBrowserLogOp;

 private:
  Block MergeStep() override {
    while (left_.current && right_.current) {
      if (left_.id() == right_.id()) return Join(left_.Take(), right_.Take());
      left_.CatchUp(right_.id());
      // Once the left side has run out there is nothing to catch up with, and the right side is
      // spared a walk to its end.
      if (left_.current) right_.CatchUp(left_.id());
    }
    return nullptr;
  }

  static Block Join(const Block& left, const Block& right) {
    // A whole block restricts nothing, so the other block is the intersection as it stands.
    if (left->IsFullBlock()) return right;
    return right->IsFullBlock() ? left : Combine<CObjInBlockBrowserAND>(left, right);
  }
};

class CSMBlockIDBrowserOR : public CSMBlockIDBrowserLogOp {
 public:
  using CSMBlockIDBrowserLogOp::CSMBlockIDBrowserLogOp;

 private:
  Block MergeStep() override {
    if (left_.id() < right_.id()) return left_.Take();
    if (right_.id() < left_.id()) return right_.Take();
    // The ids are equal here: either both sides hold the same block or both are exhausted.
    return left_.current && right_.current ? Join(left_.Take(), right_.Take()) : nullptr;
  }

  static Block Join(const Block& left, const Block& right) {
    if (left->IsFullBlock()) return left;
    return right->IsFullBlock() ? right : Combine<CObjInBlockBrowserOR>(left, right);
  }
};

class CSMBlockIDBrowserDIF : public CSMBlockIDBrowserLogOp {
 public:
  CSMBlockIDBrowserDIF(Counted<CSMDirectAccessI> table, Counted<CSMBlockIDBrowserI> left,
                       Counted<CSMBlockIDBrowserI> right)
      : CSMBlockIDBrowserLogOp(std::move(left), std::move(right)), table_(std::move(table)) {}

 private:
  // Take left blocks 1, 4, 6 and right blocks 4 (whole) and 7. Block 1 lies below 4 and is
  // returned untouched, 4 is dropped, and 6 is returned because the right side is then at 7.
  Block MergeStep() override {
    while (left_.current) {
      right_.CatchUp(left_.id());
      if (!right_.current || left_.id() < right_.id()) return left_.Take();
      const Block left = left_.Take();
      const Block right = right_.Take();
      if (right->IsFullBlock()) continue;
      return left->IsFullBlock() ? Complement(*right) : Combine<CObjInBlockBrowserDIF>(left, right);
    }
    return nullptr;
  }

  // A whole left block lists no positions, so the table's record count has to bound them. With 4
  // records and positions 1 and 3 on the right, 0 and 2 remain. Without a count this throws.
  Block Complement(CSMBrowsedBlockI& block) const {
    const std::optional<uint32_t> count = table_->GetBlockRecordCount(block.GetBlockID());
    ThrowNotSupportedIfFalse(count.has_value());
    return MakeCounted<CSMBrowsedBlockIm>(
        block.GetBlockID(), MakeCounted<CObjInBlockBrowserNOT>(block.GetObjBrowser(), *count));
  }

  Counted<CSMDirectAccessI> table_;
};

// Five operands split into two and three, giving three levels of nodes where a chain would have
// four. A single operand is returned itself, without a node. Recursion depth grows only with the
// logarithm of the list's length.
template <typename Node, typename Browser>
Counted<Browser> BalancedTree(std::span<const Counted<Browser>> operands) {
  if (operands.size() < 2) return operands.empty() ? nullptr : operands.front();
  const size_t half = operands.size() / 2;
  return MakeCounted<Node>(BalancedTree<Node>(operands.first(half)),
                           BalancedTree<Node>(operands.subspan(half)));
}

}  // namespace

Counted<CSMBlockIDBrowserI> Intersect(Counted<CSMBlockIDBrowserI> left,
                                      Counted<CSMBlockIDBrowserI> right) {
  return MakeCounted<CSMBlockIDBrowserAND>(std::move(left), std::move(right));
}

Counted<CSMBlockIDBrowserI> Subtract(Counted<CSMDirectAccessI> table,
                                     Counted<CSMBlockIDBrowserI> left,
                                     Counted<CSMBlockIDBrowserI> right) {
  return MakeCounted<CSMBlockIDBrowserDIF>(std::move(table), std::move(left), std::move(right));
}

Counted<CSMBlockIDBrowserI> IntersectAll(std::span<const Counted<CSMBlockIDBrowserI>> operands) {
  return BalancedTree<CSMBlockIDBrowserAND>(operands);
}

Counted<CSMBlockIDBrowserI> UniteAll(std::span<const Counted<CSMBlockIDBrowserI>> operands) {
  return BalancedTree<CSMBlockIDBrowserOR>(operands);
}

Counted<CBlockIDBrowserI> UniteAll(std::span<const Counted<CBlockIDBrowserI>> operands) {
  return BalancedTree<CBlockIDBrowserOR>(operands);
}

}  // namespace jvx
