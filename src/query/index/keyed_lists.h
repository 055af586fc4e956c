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

// Room made at once for the keys or ids that a block says it holds, which need not be there.
inline constexpr size_t kFirstRoom = 4096;

// Strictly ascending keys.
class SortedKeys {
 public:
  // `next` reads one number, or hands out a run of them with Take, as ReadLists says.
  void Read(uint32_t count, auto&& next) {
    keys_.reserve(std::min<size_t>(count, kFirstRoom));
    size_t left = CheckedArrayLength<uint64_t>(count);
    if constexpr (requires { next.Take(left); }) {
      bool first = true;
      uint64_t last = 0;
      while (left > 0) {
        const std::span<const uint64_t> run = next.Take(left);
        left -= run.size();
        for (const uint64_t key : run) {
          ThrowArchiveBadIndexIfFalse(first || key > last);
          first = false;
          last = key;
        }
        keys_.insert(keys_.end(), run.begin(), run.end());
      }
    } else {
      for (; left > 0; --left) {
        const uint64_t key = next();
        ThrowArchiveBadIndexIfFalse(keys_.empty() || key > keys_.back());
        keys_.push_back(key);
      }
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

  // Comes first, once the keys of as many lists are read.
  void ReadLengths(uint32_t list_count, auto&& next) {
    // All are read before any is checked.
    stored_lengths_.resize(CheckedArrayLength<uint32_t>(list_count));
    if constexpr (requires { next.Take(list_count); }) {
      for (auto at = stored_lengths_.begin(); at != stored_lengths_.end();) {
        const std::span<const uint64_t> run = next.Take(stored_lengths_.end() - at);
        at = std::transform(run.begin(), run.end(), at,
                            [](uint64_t length) { return static_cast<uint32_t>(length); });
      }
    } else {
      for (uint32_t& length : stored_lengths_) length = static_cast<uint32_t>(next());
    }
    uint64_t total = 0;
    for (const uint32_t length : stored_lengths_) {
      ThrowArchiveBadIndexIfFalse(length > 0);
      total += length;
    }
    CheckedArrayLength<Id>(total);
    starts_.reserve(size_t{list_count} + 1);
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
    *ids_.Extend(1) = CheckedNarrow<Id>(last);
    for (uint32_t left = stored_lengths_[starts_.size() - 1] - 1; left > 0; --left) {
      const auto id = static_cast<uint32_t>(next());
      ThrowArchiveBadIndexIfFalse(id < id_bound_ && id >= last);
      if (id != last) *ids_.Extend(1) = CheckedNarrow<Id>(id);
      last = id;
    }
    starts_.push_back(static_cast<uint32_t>(ids_.size()));
  }

  // The same for the next `list_count` lists, whose ids `numbers` hands out a run at a time:
  // `numbers.Take(most)` gives at least one and at most `most`. The ids are taken as one run
  // across the lists, as most lists are short.
  void ReadLists(uint32_t list_count, auto& numbers) {
    if (list_count == 0) return;
    const uint32_t id_bound = id_bound_;  // which the ids stored cannot change
    const uint32_t* length = stored_lengths_.data() + (starts_.size() - 1);
    const uint32_t* const lengths_end = length + list_count;
    uint32_t left = *length;  // of the list being read
    int64_t last = -1;        // before every id
    uint64_t total = StoredLengthOfNext(list_count);
    ids_.MakeRoom(std::min<uint64_t>(total, kFirstRoom));
    for (; total > 0;) {
      const std::span<const uint64_t> run = numbers.Take(total);
      total -= run.size();
      Id* const room = ids_.MakeRoom(run.size());
      Id* out = room;
      for (const uint64_t number : run) {
        const auto id = static_cast<uint32_t>(number);
        ThrowArchiveBadIndexIfFalse(id < id_bound && int64_t{id} >= last);
        *out = CheckedNarrow<Id>(id);
        out += int64_t{id} != last;
        last = id;
        if (--left == 0) [[unlikely]] {
          starts_.push_back(static_cast<uint32_t>(ids_.size() + static_cast<size_t>(out - room)));
          last = -1;
          if (++length != lengths_end) left = *length;
        }
      }
      ids_.Commit(static_cast<size_t>(out - room));
    }
  }

  std::span<const Id> operator[](size_t list) const {
    return ids_.items().subspan(starts_[list], starts_[list + 1] - starts_[list]);
  }

 private:
  uint32_t id_bound_;
  std::vector<uint32_t> stored_lengths_;
  std::vector<uint32_t> starts_ = {0};  // one for each list that has been read, then the total
  DecodedArray<Id> ids_;
};

}  // namespace jvx
