// The caches in which the readers of networks and turns keep their decoded blocks. Each belongs to
// its reader and is used by one thread at a time.

#pragma once

#include <cstdint>
#include <list>
#include <unordered_map>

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
// looked up. Both take constant time.
class CSlotMachine {
  struct Slot;
  using Slots = std::list<Slot>;

 public:
  // Leads to one object without a search, and is emptied when that leaves the cache. Until then it
  // must neither move nor end.
  class Shortcut {
    friend class CSlotMachine;
    CCacheableObject* object_ = nullptr;
    Slots::iterator slot_;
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
    return static_cast<T*>(key == last_key_ ? last_object_ : Find(key));
  }
  template <typename T = CCacheableObject>
  T* Borrow(const Shortcut& shortcut) {
    if (shortcut.object_) slots_.splice(slots_.begin(), slots_, shortcut.slot_);
    return static_cast<T*>(shortcut.object_);
  }

  void Clear() { ClearMatching(0, 0); }
  // Drops the objects whose key has `value` in the bits of `mask`.
  void ClearMatching(uint32_t mask, uint32_t value);

 private:
  struct Slot {
    uint32_t key;
    Counted<CCacheableObject> object;
    Shortcut* shortcut = nullptr;
  };

  CCacheableObject* Find(uint32_t key);
  // Takes a slot out. Its object is released later, with the cache in order again, because a
  // destructor may come back to the cache.
  void MoveOut(Slots::iterator slot, Slots& dropped);

  uint32_t slot_count_;
  uint32_t last_key_ = CCacheableObject::kNoKey;
  CCacheableObject* last_object_ = nullptr;
  Slots slots_;  // most recently used first
  std::unordered_map<uint32_t, Slots::iterator> slot_of_key_;
};

}  // namespace jvx
