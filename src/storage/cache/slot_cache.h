// The caches in which the readers of networks and turns keep their decoded blocks. Each belongs to
// its reader and is used by one thread at a time.

#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "base/counted.h"

namespace jvx {

class CSlotMachine;

// Base of a block that is decoded on demand and then lives in a cache.
class CCacheableObject : public CountedObject {
 public:
  // No object is ever found by this key.
  static constexpr uint32_t kNoKey = 0xFFFFFFFF;

  uint32_t GetKey() const { return key_; }
  // The cache is only borrowed, for it holds its objects and they would hold each other for ever.
  // It must be there whenever Load is called.
  void SetCache(CSlotMachine* cache, uint32_t key) {
    cache_ = cache;
    key_ = key;
  }

  // Reads the data and enters the cache. When that throws, the object is unloaded first.
  virtual void Load();
  virtual void Unload();
  // True until a Load has put the object into a cache.
  bool IsUnloaded() const { return unloaded_; }

 protected:
  using CountedObject::CountedObject;

  // An object that is decoded when it is made needs neither.
  virtual void ReadData() {}
  virtual void FreeData() {}

 private:
  CSlotMachine* cache_ = nullptr;
  uint32_t key_ = kNoKey;
  bool unloaded_ = true;
};

// Holds a fixed number of objects by key, and drops the one that was least recently inserted or
// looked up. Both take constant time. The slots are an array, linked by index in the order of use.
class CSlotMachine {
 public:
  // Leads to one object without a search, and is emptied when that leaves the cache. Until then it
  // must neither move nor end.
  class Shortcut {
    friend class CSlotMachine;
    CCacheableObject* object_ = nullptr;
    uint32_t slot_ = 0;
  };

  explicit CSlotMachine(uint32_t slot_count = 0) : slot_count_(slot_count) {}
  CSlotMachine(const CSlotMachine&) = delete;
  CSlotMachine& operator=(const CSlotMachine&) = delete;
  ~CSlotMachine() { Clear(); }

  // Drops all objects.
  void SetSlots(uint32_t slot_count);
  // False when there are no slots. An object of the same key is replaced.
  bool Insert(Counted<CCacheableObject> object);
  // Lets an empty shortcut lead to the object of `key`, which must be there and have none yet.
  void Tie(uint32_t key, Shortcut& shortcut);

  // T is the class of the objects that this cache is given. Empty when the key is not there.
  template <typename T = CCacheableObject>
  Counted<T> Lookup(uint32_t key) {
    T* object = Borrow<T>(key);
    return object ? object->Share(object) : nullptr;
  }
  // The same without a reference: valid until the next insertion or clearing.
  template <typename T = CCacheableObject>
  T* Borrow(uint32_t key) {
    if (last_slot_ == kNoSlot || key != last_key_) return static_cast<T*>(Find(key));
    Touch(last_slot_);
    return static_cast<T*>(slots_[last_slot_].object.get());
  }
  template <typename T = CCacheableObject>
  T* Borrow(const Shortcut& shortcut) {
    if (shortcut.object_) Touch(shortcut.slot_);
    return static_cast<T*>(shortcut.object_);
  }
  // The same for an object that was used last, which a Borrow leaves where it is; null for any
  // other, so that the caller can borrow it without a call in the common case.
  template <typename T = CCacheableObject>
  T* BorrowIfNewest(const Shortcut& shortcut) const {
    return shortcut.slot_ == newest_ ? static_cast<T*>(shortcut.object_) : nullptr;
  }

  // The object that the next Insert of a new key would drop, while only this cache holds it; it
  // leaves the cache then, as if dropped, and the caller may make it another. Null otherwise.
  // The object keeps its key until it is given a new one.
  Counted<CCacheableObject> TakeOldestUnshared();

  void Clear() { ClearMatching(0, 0); }
  // Drops the objects whose key has `value` in the bits of `mask`.
  void ClearMatching(uint32_t mask, uint32_t value);

 private:
  static constexpr uint32_t kNoSlot = 0xFFFFFFFF;

  // A slot is in the list of use, from `newest_` to `oldest_`, or in the chain of free slots, which
  // runs through `older` from `free_`. There are no more slots than the cache ever held objects at
  // once, and objects that were being released then. The links lie apart from the slots, so that
  // the moves of a busy cache stay within a few cache lines.
  struct Slot {
    uint32_t key = CCacheableObject::kNoKey;
    Counted<CCacheableObject> object;
    Shortcut* shortcut = nullptr;
  };
  struct Link {
    uint32_t newer = kNoSlot;
    uint32_t older = kNoSlot;
  };

  CCacheableObject* Find(uint32_t key);
  // Makes a slot of the list the most recently used.
  void Touch(uint32_t slot) {
    if (slot != newest_) MoveToFront(slot);
  }
  void MoveToFront(uint32_t slot);
  void Unlink(uint32_t slot);
  void LinkAtFront(uint32_t slot);
  // Takes a slot out of the list and the map; it keeps its object. The map's entry is given to
  // `entry` where there is one, for the next key to take.
  void Detach(uint32_t slot, std::unordered_map<uint32_t, uint32_t>::node_type* entry = nullptr);
  // Takes the object out of a detached slot, which becomes free. The caller releases the object
  // later, with the cache in order again, because a destructor may come back to the cache.
  Counted<CCacheableObject> Free(uint32_t slot);

  uint32_t slot_count_;
  uint32_t used_ = 0;  // slots in the list
  std::vector<Slot> slots_;
  std::vector<Link> links_;  // one for each slot
  uint32_t newest_ = kNoSlot;
  uint32_t oldest_ = kNoSlot;
  uint32_t free_ = kNoSlot;
  uint32_t last_key_ = CCacheableObject::kNoKey;
  uint32_t last_slot_ = kNoSlot;  // of the last insertion or lookup by key
  std::unordered_map<uint32_t, uint32_t> slot_of_key_;
  // The entry of the object that TakeOldestUnshared gave out, for the key that most likely comes
  // in next, so that a reader made over allocates nothing here either.
  std::unordered_map<uint32_t, uint32_t>::node_type spare_entry_;
};

}  // namespace jvx
