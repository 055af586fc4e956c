// A coded value can cost no bits at all, so the length of a file does not bound what it decodes
// to. These limits do; data beyond them counts as damaged.

#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <utility>

#include "base/exception.h"

namespace jvx {

// One text value.
inline constexpr size_t kMaxValueBytes = size_t{16} << 20;
// Any one array that a block decodes into.
inline constexpr size_t kMaxDecodedBytes = size_t{128} << 20;

// The stated maximum of a text, in bytes. Throws CArchiveException beyond kMaxValueBytes.
inline size_t CheckedValueLength(uint32_t units, uint32_t unit_size = 1) {
  const uint64_t bytes = uint64_t{units} * unit_size;
  ThrowArchiveBadIndexIfFalse(bytes <= kMaxValueBytes);
  return bytes;
}

// `count` as the length of an array of T. Throws CArchiveException beyond kMaxDecodedBytes.
template <typename T>
size_t CheckedArrayLength(uint64_t count) {
  ThrowArchiveBadIndexIfFalse(count <= kMaxDecodedBytes / sizeof(T));
  return count;
}

// An array that grows with what has really been decoded, up to kMaxDecodedBytes. It keeps its
// storage when cleared, and does not clear that storage.
template <typename T>
class DecodedArray {
 public:
  DecodedArray() = default;
  // A moved-from array is empty.
  DecodedArray(DecodedArray&& other) noexcept { *this = std::move(other); }
  DecodedArray& operator=(DecodedArray&& other) noexcept {
    storage_ = std::move(other.storage_);
    capacity_ = std::exchange(other.capacity_, 0);
    size_ = std::exchange(other.size_, 0);
    return *this;
  }

  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  std::span<T> items() { return {storage_.get(), size_}; }
  std::span<const T> items() const { return {storage_.get(), size_}; }
  void Clear() { size_ = 0; }
  // Drops the items from `size` on; their room stays.
  void Shrink(size_t size) { size_ = std::min(size_, size); }
  // Moves the items into room for exactly `capacity` of them, which must be at least their count;
  // none at all for 0.
  void Refit(size_t capacity) {
    assert(capacity >= size_);
    if (capacity == capacity_) return;
    std::unique_ptr<T[], FreeRoom> storage;
    if (capacity > 0) storage.reset(static_cast<T*>(::operator new(capacity * sizeof(T))));
    std::copy_n(storage_.get(), size_, storage.get());
    storage_ = std::move(storage);
    capacity_ = capacity;
  }

  // Room for `count` more items, which Commit then adds. It may move the earlier ones, and leaves
  // the room as it finds it: new room is not initialized.
  T* MakeRoom(uint64_t count) {
    if (count > capacity_ - size_) [[unlikely]]
      Grow(count);
    return storage_.get() + size_;
  }
  void Commit(size_t count) { size_ += count; }
  // Adds `count` items for the caller to fill in.
  T* Extend(uint64_t count) {
    T* added = MakeRoom(count);
    Commit(count);
    return added;
  }

 private:
  [[gnu::noinline]] void Grow(uint64_t count) {
    const size_t needed = CheckedArrayLength<T>(size_ + CheckedArrayLength<T>(count));
    const size_t capacity = std::clamp(2 * capacity_, needed, kMaxDecodedBytes / sizeof(T));
    // Room is filled as it is decoded, so clearing it first would only cost time. Raw memory, as
    // even an item with default members would be cleared by its default constructor.
    std::unique_ptr<T[], FreeRoom> storage(static_cast<T*>(::operator new(capacity * sizeof(T))));
    std::copy_n(storage_.get(), size_, storage.get());
    storage_ = std::move(storage);
    capacity_ = capacity;
  }

  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "items live in raw memory");
  struct FreeRoom {
    void operator()(T* items) const { ::operator delete(items); }
  };

  std::unique_ptr<T[], FreeRoom> storage_;
  size_t capacity_ = 0;
  size_t size_ = 0;
};

}  // namespace jvx
