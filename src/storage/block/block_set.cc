#include "storage/block/block_set.h"

#include <algorithm>
#include <utility>

namespace jvx {

Counted<CSMBlockI> CSMBlockSetImpl::GetBlock(uint32_t block) {
  if (const auto found = by_id_.find(block); found != by_id_.end()) {
    return (*found->second)->Use();
  }
  if (block >= decoder_.table().OpenBlockInfo().GetBlockCount()) ThrowIMException(bad_block_);
  AddToBlockCache(MakeCounted<CSMBlockImpl>(*this, decoder_, cracker_, block));
  return cache_.back()->Use();
}

void CSMBlockSetImpl::ClearCache() {
  by_id_.clear();
  // Released after the set is in order, for a block's end may come back to it.
  const Order dropped = std::move(cache_);
  cache_.clear();
}

void CSMBlockSetImpl::AddToBlockCache(Counted<CSMBlockImpl> block) {
  const uint32_t id = block->GetBlockId();
  // The node and the entry are made before anything goes, so that a failure leaves the set as it
  // was.
  Order added;
  added.push_back(std::move(block));
  by_id_.emplace(id, added.begin());

  Order dropped;
  if (cache_.size() >= cache_limit_) {
    const auto idle = std::find_if(cache_.begin(), cache_.end(),
                                   [](const auto& cached) { return !cached->IsInUse(); });
    if (idle != cache_.end()) {
      by_id_.erase((*idle)->GetBlockId());
      dropped.splice(dropped.end(), cache_, idle);
    }
  }
  cache_.splice(cache_.end(), added);
}

}  // namespace jvx
