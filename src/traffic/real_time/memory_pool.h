// The byte budget that all levels of one real-time data file share. Whatever a level loads is
// charged to it, and the least recently used object of the whole file goes first when a new one
// does not fit. The budget is soft: an object larger than all that can be freed is still admitted.

#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

namespace jvx {

enum class RdtObjectKind : uint8_t { kBitArrayBlock, kLayer, kBlockChain };

struct RdtObjectKey {
  uint32_t level = 0;
  RdtObjectKind kind = RdtObjectKind::kLayer;
  uint32_t id = 0;  // a block number, a layer index or a file offset

  bool operator==(const RdtObjectKey&) const = default;
};

// For one thread at a time. Objects handed out stay alive while a caller holds them, evicted or
// not.
class CRdtMemoryPool {
 public:
  // A sixth of the file's budget.
  static uint64_t CapacityOfBudget(uint64_t budget_bytes);

  explicit CRdtMemoryPool(uint64_t capacity) : capacity_(capacity) {}

  template <typename T>
  std::shared_ptr<const T> Get(const RdtObjectKey& key) {
    return std::static_pointer_cast<const T>(Find(key));
  }
  void Put(const RdtObjectKey& key, std::shared_ptr<const void> object, uint64_t bytes);
  // Drops every object of the level.
  void ClearLevel(uint32_t level);

  uint64_t GetUsedBytes() const { return used_; }
  uint64_t GetCapacity() const { return capacity_; }

 private:
  struct KeyHash {
    size_t operator()(const RdtObjectKey& key) const {
      return (size_t{key.level} << 40) ^ (size_t{static_cast<uint8_t>(key.kind)} << 32) ^ key.id;
    }
  };
  struct Entry {
    RdtObjectKey key;
    std::shared_ptr<const void> object;
    uint64_t bytes;
  };

  std::shared_ptr<const void> Find(const RdtObjectKey& key);
  void Remove(std::list<Entry>::iterator entry);

  uint64_t capacity_;
  uint64_t used_ = 0;
  std::list<Entry> recent_;  // the most recently used first
  std::unordered_map<RdtObjectKey, std::list<Entry>::iterator, KeyHash> entries_;
};

}  // namespace jvx
