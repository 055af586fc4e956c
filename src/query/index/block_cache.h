#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/counted.h"

namespace jvx {

// The index blocks that were read last. A hit does not renew a block, and a block that leaves lives
// on while a browser holds it.
template <typename Block>
class IndexBlockCache {
 public:
  explicit IndexBlockCache(size_t limit) : limit_(limit) {}

  // On a miss the answer is that of `read`, which may be empty.
  Counted<Block> Get(uint64_t block_key, const auto& read) {
    for (const Counted<Block>& block : blocks_) {
      if (block->GetBlockKey() == block_key) return block;
    }
    Counted<Block> block = read();
    if (block) {
      if (blocks_.size() == limit_) blocks_.erase(blocks_.begin());
      blocks_.push_back(block);
    }
    return block;
  }

 private:
  size_t limit_;
  std::vector<Counted<Block>> blocks_;  // the oldest first
};

}  // namespace jvx
