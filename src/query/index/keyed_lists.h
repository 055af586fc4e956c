// What the index blocks of both formats decode into. A coded number can cost no bits, so arrays
// grow with what has been read, within the limits of the codecs. Every check throws
// CArchiveException.

#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/checked.h"
#include "storage/codec/limits.h"

namespace jvx {

// `next` reads one number.
template <typename Number>
std::vector<Number> ReadNumbers(uint32_t count, auto&& next) {
  std::vector<Number> numbers;
  for (size_t left = CheckedArrayLength<Number>(count); left > 0; --left) {
    numbers.push_back(static_cast<Number>(next()));
  }
  return numbers;
}

// Strictly ascending keys.
class SortedKeys {
 public:
  void Read(uint32_t count, auto&& next) {
    for (size_t left = CheckedArrayLength<uint64_t>(count); left > 0; --left) {
      const uint64_t key = next();
      ThrowArchiveBadIndexIfFalse(keys_.empty() || key > keys_.back());
      keys_.push_back(key);
    }
  }

  std::span<const uint64_t> keys() const { return keys_; }
  // The position of a key.
  std::optional<size_t> Find(uint64_t key) const {
    const auto found = std::lower_bound(keys_.begin(), keys_.end(), key);
    if (found == keys_.end() || *found != key) return std::nullopt;
    return found - keys_.begin();
  }

 private:
  std::vector<uint64_t> keys_;
};

// Lists of record or block ids in one array. None is empty, and each ascends strictly.
template <typename Id>
class IdLists {
 public:
  // All ids lie below `id_bound`.
  explicit IdLists(uint32_t id_bound) : id_bound_(id_bound) {}

  // Comes first.
  void ReadLengths(uint32_t list_count, auto&& next) {
    stored_lengths_ = ReadNumbers<uint32_t>(list_count, next);
    uint64_t total = 0;
    for (const uint32_t length : stored_lengths_) {
      ThrowArchiveBadIndexIfFalse(length > 0);
      total += length;
    }
    CheckedArrayLength<Id>(total);
  }
  bool IsComplete() const { return starts_.size() > stored_lengths_.size(); }
  // The ids that the next `list_count` lists store, which are still missing.
  uint64_t StoredLengthOfNext(uint32_t list_count) const {
    const size_t first = starts_.size() - 1;
    assert(first + list_count <= stored_lengths_.size());
    uint64_t total = 0;
    for (size_t i = first; i < first + list_count; ++i) total += stored_lengths_[i];
    return total;
  }

  // Reads the first list that is still missing. An id that repeats is kept once.
  void ReadList(auto&& next) {
    // Every stored length is at least 1.
    auto last = static_cast<uint32_t>(next());
    ThrowArchiveBadIndexIfFalse(last < id_bound_);
    ids_.push_back(CheckedNarrow<Id>(last));
    for (uint32_t left = stored_lengths_[starts_.size() - 1] - 1; left > 0; --left) {
      const auto id = static_cast<uint32_t>(next());
      ThrowArchiveBadIndexIfFalse(id < id_bound_ && id >= last);
      if (id != last) ids_.push_back(CheckedNarrow<Id>(id));
      last = id;
    }
    starts_.push_back(static_cast<uint32_t>(ids_.size()));
  }

  std::span<const Id> operator[](size_t list) const {
    return std::span(ids_).subspan(starts_[list], starts_[list + 1] - starts_[list]);
  }

 private:
  uint32_t id_bound_;
  std::vector<uint32_t> stored_lengths_;
  std::vector<uint32_t> starts_ = {0};  // one for each list that has been read, then the total
  std::vector<Id> ids_;
};

}  // namespace jvx
