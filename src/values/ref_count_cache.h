#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "base/counted.h"

namespace jvx {

// A small pool of result holders, so that producing a value for every record allocates nothing.
// A holder is used again once only the pool holds it. For one thread.
template <typename T>
class CRefCountCache {
 public:
  static constexpr size_t kDefaultCapacity = 5;

  explicit CRefCountCache(size_t capacity = kDefaultCapacity) : capacity_(capacity) {}

  // Does nothing when the pool is full.
  void Add(const Counted<T>& holder) {
    if (holders_.size() < capacity_) holders_.push_back(holder);
  }

  // Empty when every holder is in use.
  Counted<T> FindFree() const {
    for (const Counted<T>& holder : holders_) {
      if (holder.GetUnknown()->GetRefCount() == 1) return holder;
    }
    return nullptr;
  }

  // A free holder, or else a new one made from `args`.
  template <typename... Args>
  Counted<T> Acquire(Args&&... args) {
    if (Counted<T> free = FindFree()) return free;
    Counted<T> made = MakeCounted<T>(std::forward<Args>(args)...);
    Add(made);
    return made;
  }

  void Clear() { holders_.clear(); }

 private:
  size_t capacity_;
  std::vector<Counted<T>> holders_;
};

}  // namespace jvx
