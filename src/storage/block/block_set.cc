#include "storage/block/block_set.h"

#include <algorithm>
#include <utility>

namespace jvx {

Counted<CSMBlockI> CSMBlockSetImpl::GetBlock(uint32_t block) {
  for (size_t i = cached_ids_.size(); i-- > 0;) {
    if (cached_ids_[i] == block) return cache_[i]->Use();
  }
  if (block >= decoder_.table().OpenBlockInfo().GetBlockCount()) ThrowIMException(bad_block_);
  AddToBlockCache(MakeCounted<CSMBlockImpl>(*this, decoder_, cracker_, block));
  return cache_.back()->Use();
}

void CSMBlockSetImpl::AddToBlockCache(Counted<CSMBlockImpl> block) {
  if (cache_.size() >= cache_limit_) {
    const auto idle = std::find_if(cache_.begin(), cache_.end(),
                                   [](const auto& cached) { return !cached->IsInUse(); });
    if (idle != cache_.end()) {
      cached_ids_.erase(cached_ids_.begin() + (idle - cache_.begin()));
      cache_.erase(idle);
    }
  }
  cached_ids_.push_back(block->GetBlockId());
  cache_.push_back(std::move(block));
}

}  // namespace jvx
