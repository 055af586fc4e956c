/*
 * Keeps the list recent_ and the index entries_ in step: an object is in both or in neither, and
 * used_ is the sum of the bytes in the list.
 */
#include "traffic/real_time/memory_pool.h"

#include <utility>

namespace jvx {

uint64_t CRdtMemoryPool::CapacityOfBudget(uint64_t budget_bytes) {
  return static_cast<uint64_t>(static_cast<float>(budget_bytes) * 0.16666667f);
}

std::shared_ptr<const void> CRdtMemoryPool::Find(const RdtObjectKey& key) {
  const auto found = entries_.find(key);
  if (found == entries_.end()) return nullptr;
  // Splicing moves the node itself, so the iterator held in entries_ stays valid.
  recent_.splice(recent_.begin(), recent_, found->second);
  return found->second->object;
}

void CRdtMemoryPool::Put(const RdtObjectKey& key, std::shared_ptr<const void> object,
                         uint64_t bytes) {
  // An old object under the same key goes first, or its bytes would be counted twice and emplace
  // would keep the old iterator.
  if (const auto found = entries_.find(key); found != entries_.end()) Remove(found->second);
  while (used_ + bytes > capacity_ && !recent_.empty()) Remove(std::prev(recent_.end()));
  recent_.push_front({key, std::move(object), bytes});
  entries_.emplace(key, recent_.begin());
  used_ += bytes;
}

void CRdtMemoryPool::ClearLevel(uint32_t level) {
  for (auto entry = recent_.begin(); entry != recent_.end();) {
    const auto next = std::next(entry);
    if (entry->key.level == level) Remove(entry);
    entry = next;
  }
}

void CRdtMemoryPool::Remove(std::list<Entry>::iterator entry) {
  used_ -= entry->bytes;
  entries_.erase(entry->key);
  recent_.erase(entry);
}

}  // namespace jvx
