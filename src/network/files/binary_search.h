#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace jvx {

// Searches ascending keys, which may repeat. Their range is cut into about as many buckets as there
// are keys, so that the binary search usually has one or two left to look at. Immutable.
class CBSearch {
 public:
  // The indexes from `begin` up to, not including, `end`.
  struct Range {
    uint32_t begin = 0;
    uint32_t end = 0;

    bool empty() const { return begin == end; }
  };

  CBSearch() = default;
  // Throws CArchiveException when the keys do not ascend.
  explicit CBSearch(std::vector<uint32_t> keys);

  // Searches the `count` keys that `key_at`(i) gives from now on, in place of those before, whose
  // room serves again where it fits them (FitTo). `key_at` is called once for each i, in order.
  // Throws CArchiveException when the keys do not ascend, and passes on what `key_at` throws; then
  // it searches none.
  template <typename KeyAt>
  void Rebuild(uint32_t count, KeyAt key_at) {
    keys_.clear();
    keys_.resize(count);
    try {
      for (uint32_t i = 0; i < count; ++i) keys_[i] = key_at(i);
    } catch (...) {
      keys_.clear();
      Index();
      throw;
    }
    Index();
  }

  // Where the keys that equal `key` are. When there is none, where it would be.
  Range Find(uint32_t key) const {
    if (key < lowest_) return {};
    const uint32_t bucket = (key - lowest_) >> shift_;
    if (bucket >= bucket_count_) return {size(), size()};
    const uint32_t* keys = keys_.data();
    const auto [begin, end] =
        std::equal_range(keys + bucket_starts_[bucket], keys + bucket_starts_[bucket + 1], key);
    return {static_cast<uint32_t>(begin - keys), static_cast<uint32_t>(end - keys)};
  }

  uint32_t size() const { return static_cast<uint32_t>(keys_.size()); }

 private:
  // Cuts the range of the keys into buckets. Throws CArchiveException when they do not ascend, and
  // then keeps none.
  void Index();
  void IndexAscending();

  std::vector<uint32_t> keys_;
  std::vector<uint32_t> bucket_starts_;  // one for each bucket, then the number of keys
  uint32_t lowest_ = 0;
  uint32_t shift_ = 0;
  uint32_t bucket_count_ = 0;
};

}  // namespace jvx
