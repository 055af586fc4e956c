#include "storage/cache/slot_cache.h"

#include <iterator>
#include <utility>

namespace jvx {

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
}

bool CSlotMachine::Insert(Counted<CCacheableObject> object) {
  if (slot_count_ == 0) return false;
  const uint32_t key = object->GetKey();
  Slots dropped;
  if (const auto same = slot_of_key_.find(key); same != slot_of_key_.end()) {
    MoveOut(same->second, dropped);
  } else if (slots_.size() == slot_count_) {
    MoveOut(std::prev(slots_.end()), dropped);
  }

  // Whatever can fail comes before the slot joins the list.
  Slots added;
  added.push_back({key, std::move(object)});
  slot_of_key_.emplace(key, added.begin());
  slots_.splice(slots_.begin(), added);
  Find(key);
  return true;
}

void CSlotMachine::Tie(uint32_t key, Shortcut& shortcut) {
  shortcut.slot_ = slot_of_key_.at(key);
  shortcut.object_ = shortcut.slot_->object.get();
  shortcut.slot_->shortcut = &shortcut;
}

CCacheableObject* CSlotMachine::Find(uint32_t key) {
  const auto found = slot_of_key_.find(key);
  if (found == slot_of_key_.end() || key == CCacheableObject::kNoKey) return nullptr;
  slots_.splice(slots_.begin(), slots_, found->second);
  last_key_ = key;
  last_object_ = found->second->object.get();
  return last_object_;
}

void CSlotMachine::ClearMatching(uint32_t mask, uint32_t value) {
  Slots dropped;
  for (auto next = slots_.begin(); next != slots_.end();) {
    const auto slot = next++;
    if ((slot->key & mask) == value) MoveOut(slot, dropped);
  }
}

void CSlotMachine::MoveOut(Slots::iterator slot, Slots& dropped) {
  last_key_ = CCacheableObject::kNoKey;
  last_object_ = nullptr;
  if (slot->shortcut) *slot->shortcut = {};
  slot_of_key_.erase(slot->key);
  dropped.splice(dropped.end(), slots_, slot);
}

}  // namespace jvx
