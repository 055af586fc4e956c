#include "storage/block/block_set.h"

#include <algorithm>
#include <utility>

namespace jvx {

Counted<CSMBlockI> CSMBlockSetImpl::GetBlock(uint32_t block) {
  for (auto cached = cache_.rbegin(); cached != cache_.rend(); ++cached) {
    if ((*cached)->GetBlockId() == block) return (*cached)->Use();
  }
  if (block >= decoder_.table().OpenBlockInfo().GetBlockCount()) ThrowIMException(bad_block_);
  AddToBlockCache(MakeCounted<CSMBlockImpl>(*this, decoder_, cracker_, block));
  return cache_.back()->Use();
}

void CSMBlockSetImpl::AddToBlockCache(Counted<CSMBlockImpl> block) {
  if (cache_.size() >= cache_limit_) {
    const auto idle = std::find_if(cache_.begin(), cache_.end(),
                                   [](const auto& cached) { return !cached->IsInUse(); });
    if (idle != cache_.end()) cache_.erase(idle);
  }
  cache_.push_back(std::move(block));
}

}  // namespace jvx
