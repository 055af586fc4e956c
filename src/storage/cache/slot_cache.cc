/*
 * Keeps up to slot_count_ counted objects by key and gives up the oldest when full. slot_of_key_
 * leads from a key to its slot, and links_ threads the slots in use from newest_ to oldest_, while
 * unused ones hang from free_ through the same older field. Detach takes a slot out of the list
 * and the map, and Free then takes out its object and chains the slot as unused, so the two go
 * together in this order.
 */
#include "storage/cache/slot_cache.h"

#include <utility>

namespace jvx {

// unloaded_ turns false here only when a cache took the object. If reading or inserting throws,
// Unload frees the data before the error goes on.
void CCacheableObject::Load() {
  try {
    ReadData();
    if (cache_ && cache_->Insert(Share(this))) unloaded_ = false;
  } catch (...) {
    Unload();
    throw;
  }
}

void CCacheableObject::Unload() {
  FreeData();
  unloaded_ = true;
}

void CSlotMachine::SetSlots(uint32_t slot_count) {
  Clear();
  slot_count_ = slot_count;
  // free_ is an index into the arrays, so it has to be reset with them.
  if (used_ == 0) {
    slots_ = {};
    links_ = {};
    free_ = kNoSlot;
  }
}

bool CSlotMachine::Insert(Counted<CCacheableObject> object) {
  if (slot_count_ == 0) return false;
  const uint32_t key = object->GetKey();
  // Released last, whatever happens.
  Counted<CCacheableObject> dropped;
  // The map node of the slot given up is used again, so replacing an object allocates none. With
  // two slots holding keys 5 (the oldest) and 9, inserting 7 changes the node of 5 to 7 and takes
  // the same slot.
  std::unordered_map<uint32_t, uint32_t>::node_type entry;
  const auto same = slot_of_key_.find(key);
  const uint32_t given_up = same != slot_of_key_.end() ? same->second
                            : used_ == slot_count_     ? oldest_
                                                       : kNoSlot;
  if (given_up != kNoSlot) {
    Detach(given_up, &entry);
    dropped = Free(given_up);
  } else {
    entry = std::move(spare_entry_);
  }

  // Whatever can fail comes before the slot joins the list.
  if (free_ == kNoSlot) {
    links_.emplace_back();
    try {
      slots_.emplace_back();
    } catch (...) {
      links_.pop_back();
      throw;
    }
    free_ = static_cast<uint32_t>(slots_.size() - 1);
  }
  const uint32_t slot = free_;
  if (entry) {
    entry.key() = key;
    entry.mapped() = slot;
    slot_of_key_.insert(std::move(entry));
  } else {
    slot_of_key_.emplace(key, slot);
  }
  free_ = links_[slot].older;

  Slot& taken = slots_[slot];
  taken.key = key;
  taken.object = std::move(object);
  taken.shortcut = nullptr;
  LinkAtFront(slot);
  ++used_;
  // No object is ever found by the key that stands for none.
  last_key_ = key;
  last_slot_ = key == CCacheableObject::kNoKey ? kNoSlot : slot;
  return true;
}

// The key must be in the map, or at throws. The slot points back at the shortcut so that Detach
// can clear it, so the shortcut must stay at its address until then.
void CSlotMachine::Tie(uint32_t key, Shortcut& shortcut) {
  shortcut.slot_ = slot_of_key_.at(key);
  Slot& slot = slots_[shortcut.slot_];
  shortcut.object_ = slot.object.get();
  slot.shortcut = &shortcut;
}

CCacheableObject* CSlotMachine::Find(uint32_t key) {
  const auto found = slot_of_key_.find(key);
  if (found == slot_of_key_.end() || key == CCacheableObject::kNoKey) return nullptr;
  Touch(found->second);
  last_key_ = key;
  last_slot_ = found->second;
  return slots_[found->second].object.get();
}

// A mask of 0xFF00 with a value of 0x0200 drops key 0x0205 and keeps 0x0305; with both 0, every
// object goes.
void CSlotMachine::ClearMatching(uint32_t mask, uint32_t value) {
  // The slots to drop are chained through `older` first, and their objects released after.
  uint32_t dropped = kNoSlot;
  for (uint32_t slot = newest_; slot != kNoSlot;) {
    const uint32_t next = links_[slot].older;
    if ((slots_[slot].key & mask) == value) {
      Detach(slot);
      links_[slot].older = dropped;
      dropped = slot;
    }
    slot = next;
  }
  last_key_ = CCacheableObject::kNoKey;
  last_slot_ = kNoSlot;

  while (dropped != kNoSlot) {
    const uint32_t slot = dropped;
    dropped = links_[slot].older;
    // A destructor that comes back to the cache finds it in order, and the rest of the chain out
    // of its reach.
    Free(slot).Reset();
  }
}

void CSlotMachine::MoveToFront(uint32_t slot) {
  Unlink(slot);
  LinkAtFront(slot);
}

void CSlotMachine::Unlink(uint32_t slot) {
  // The slot's own link is left stale, so the caller has to link it again or chain it elsewhere.
  const Link unlinked = links_[slot];
  (unlinked.newer == kNoSlot ? newest_ : links_[unlinked.newer].older) = unlinked.older;
  (unlinked.older == kNoSlot ? oldest_ : links_[unlinked.older].newer) = unlinked.newer;
}

void CSlotMachine::LinkAtFront(uint32_t slot) {
  links_[slot] = {.newer = kNoSlot, .older = newest_};
  (newest_ == kNoSlot ? oldest_ : links_[newest_].newer) = slot;
  newest_ = slot;
}

Counted<CCacheableObject> CSlotMachine::TakeOldestUnshared() {
  if (slot_count_ == 0 || used_ < slot_count_ || oldest_ == kNoSlot) return nullptr;
  // A count of 1 is the cache's own, so nobody else holds the object. Its map node then waits in
  // spare_entry_ for the next Insert.
  if (slots_[oldest_].object.GetUnknown()->GetRefCount() != 1) return nullptr;
  const uint32_t slot = oldest_;
  Detach(slot, &spare_entry_);
  return Free(slot);
}

void CSlotMachine::Detach(uint32_t slot, std::unordered_map<uint32_t, uint32_t>::node_type* entry) {
  Unlink(slot);
  --used_;
  Slot& detached = slots_[slot];
  // The map entry has to go while detached.key still has the old key.
  if (entry) {
    *entry = slot_of_key_.extract(detached.key);
  } else {
    slot_of_key_.erase(detached.key);
  }
  if (detached.shortcut) *detached.shortcut = {};
  detached.shortcut = nullptr;
  detached.key = CCacheableObject::kNoKey;
  last_key_ = CCacheableObject::kNoKey;
  last_slot_ = kNoSlot;
}

Counted<CCacheableObject> CSlotMachine::Free(uint32_t slot) {
  Counted<CCacheableObject> object = std::move(slots_[slot].object);
  links_[slot] = {.newer = kNoSlot, .older = free_};
  free_ = slot;
  return object;
}

}  // namespace jvx
