#include "storage/block/block_set.h"

#include <utility>

namespace jvx {

Counted<CSMBlockI> CSMBlockSetImpl::GetBlock(uint32_t block) {
  if (const auto found = by_id_.find(block); found != by_id_.end()) {
    return found->second->block->Use();
  }
  if (block >= decoder_.table().OpenBlockInfo().GetBlockCount()) ThrowIMException(bad_block_);
  if (CSMBlockImpl* reused = ReuseIdle(block)) return reused->Use();
  AddToBlockCache(MakeCounted<CSMBlockImpl>(*this, decoder_, cracker_, block));
  return cache_.back().block->Use();
}

void CSMBlockSetImpl::ClearCache() {
  by_id_.clear();
  // Released once the set is in order again, for a block that ends may come back to it.
  const Order dropped = std::exchange(cache_, {});
  first_maybe_idle_ = cache_.end();
}

void CSMBlockSetImpl::BlockIsIdle(const CSMBlockImpl& block) {
  const auto found = by_id_.find(block.GetBlockId());
  if (found == by_id_.end() || found->second->block.get() != &block) return;
  if (first_maybe_idle_ == cache_.end() || found->second->inserted < first_maybe_idle_->inserted) {
    first_maybe_idle_ = found->second;
  }
}

void CSMBlockSetImpl::AddToBlockCache(Counted<CSMBlockImpl> block) {
  const uint32_t id = block->GetBlockId();
  // The node and the entry are made before any block goes, so that a failure leaves the set as it
  // was.
  Order added;
  added.push_back({std::move(block), insertions_ + 1});
  by_id_.emplace(id, added.begin());
  ++insertions_;

  Order dropped;
  if (cache_.size() >= cache_limit_) {
    const auto idle = FindIdle();
    if (idle != cache_.end()) {
      first_maybe_idle_ = std::next(idle);
      by_id_.erase(idle->block->GetBlockId());
      dropped.splice(dropped.end(), cache_, idle);
      // The table is still there to take them, as it may not be when the set itself goes.
      dropped.front().block->GiveBackBuffers();
    }
  }
  const auto inserted = added.begin();
  cache_.splice(cache_.end(), added);
  if (first_maybe_idle_ == cache_.end()) first_maybe_idle_ = inserted;
}

CSMBlockSetImpl::Order::iterator CSMBlockSetImpl::FindIdle() {
  auto idle = first_maybe_idle_;
  while (idle != cache_.end() && idle->block->IsInUse()) ++idle;
  first_maybe_idle_ = idle;
  return idle;
}

CSMBlockImpl* CSMBlockSetImpl::ReuseIdle(uint32_t block) {
  if (cache_.size() < cache_limit_) return nullptr;
  const auto idle = FindIdle();
  if (idle == cache_.end() || !idle->block->IsHeldOnce()) return nullptr;
  // All that can fail comes first, so that a failure leaves the set as it was.
  const uint32_t record_count = CBlockDecomp::RecordsIn(decoder_, block);

  auto entry = by_id_.extract(idle->block->GetBlockId());
  entry.key() = block;
  by_id_.insert(std::move(entry));
  first_maybe_idle_ = std::next(idle);
  cache_.splice(cache_.end(), cache_, idle);
  idle->inserted = ++insertions_;
  if (first_maybe_idle_ == cache_.end()) first_maybe_idle_ = idle;
  idle->block->Rebind(block, record_count);
  return idle->block.get();
}

}  // namespace jvx
