/*
 * Builds a prefix code from symbol counts and stores its tree. The constructor joins the two
 * lightest subtrees until one is left, AssignCodes turns the path from the root to each leaf into
 * a code, and Write emits the child pairs and then the leaf symbols. Nodes share one numbering:
 * inner nodes come first, with the root at 0, and leaves follow.
 */
#include "kit/codec/prefix_tree.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <queue>
#include <utility>

namespace kit {
namespace {

int WidthOf(uint64_t value) { return static_cast<int>(std::bit_width(value | 1)); }

}  // namespace

PrefixTree::PrefixTree(std::span<const uint64_t> counts, TreeShape shape) {
  for (uint32_t symbol = 0; symbol < counts.size(); ++symbol) {
    if (counts[symbol] > 0) leaves_.push_back(symbol);
  }
  if (leaves_.empty()) leaves_.push_back(0);  // a stored tree cannot be empty
  inner_.resize(leaves_.size() - 1);

  using Subtree = std::pair<uint64_t, size_t>;  // weight, node
  std::priority_queue<Subtree, std::vector<Subtree>, std::greater<>> lightest;
  // A lone leaf needs no join, and its count must not be read, as `counts` may be empty.
  for (size_t leaf = 0; leaf < leaves_.size() && !inner_.empty(); ++leaf) {
    lightest.emplace(counts[leaves_[leaf]], inner_.size() + leaf);
  }
  // Numbering the joins downwards puts the root first and every child after its parent.
  for (size_t node = inner_.size(); node-- > 0;) {
    uint64_t weight = 0;
    for (uint32_t& child : inner_[node]) {
      weight += lightest.top().first;
      child = static_cast<uint32_t>(lightest.top().second);
      lightest.pop();
    }
    // The counts of joined leaves are above zero, so a weight of 0 puts the new node into the very
    // next join.
    lightest.emplace(shape == TreeShape::kChain ? 0 : weight, node);
  }
  AssignCodes();
}

void PrefixTree::AssignCodes() {
  std::vector<Code> paths(inner_.size() + leaves_.size());
  // Parents come before their children, so one pass is enough. The step from the root lands in the
  // lowest bit.
  for (size_t node = 0; node < inner_.size(); ++node) {
    const Code path = paths[node];
    Require(path.length < 64, "a code has at most 64 bits");
    paths[inner_[node][0]] = {path.bits, path.length + 1};
    paths[inner_[node][1]] = {path.bits | uint64_t{1} << path.length, path.length + 1};
  }
  codes_.resize(leaves_.back() + 1);
  for (size_t leaf = 0; leaf < leaves_.size(); ++leaf) {
    codes_[leaves_[leaf]] = paths[inner_.size() + leaf];
  }
}

void PrefixTree::Write(BitWriter& out, Format format) const {
  const int symbol_width = WidthOf(leaves_.back());
  for (const uint64_t parameter : {leaves_.size(), static_cast<size_t>(symbol_width)}) {
    format == Format::k1 ? out.Bits(parameter, 32) : out.Varint(5, parameter);
  }
  // The highest node number is twice the inner count: 3 leaves make 2 inner nodes, so numbers run
  // up to 4 and take 3 bits.
  const int node_width = WidthOf(2 * inner_.size());
  for (const auto& [zero, one] : inner_) out.Bits(zero, node_width).Bits(one, node_width);
  for (const uint32_t symbol : leaves_) out.Bits(symbol, symbol_width);
}

}  // namespace kit
