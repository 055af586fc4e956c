// The ids of a table's blocks, in block order, as the table's directory holds them.

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "platform/guid.h"

namespace jvx {

static_assert(sizeof(GUID) == 2 * sizeof(uint64_t));

// A view: the ids that it reads belong to others. Those of the first blocks may lie, one after the
// other, where a file stores them, and those of the rest in an array.
class BlockGuids {
 public:
  BlockGuids() = default;
  // The first `first.size() / 16` blocks have the ids in `first`; block b of the rest has rest[b].
  BlockGuids(std::span<const uint8_t> first, const GUID* rest, size_t count)
      : first_(first.data()),
        first_count_(first.size() / sizeof(GUID)),
        rest_(rest),
        count_(count) {}

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

  // `block` below size().
  GUID operator[](size_t block) const {
    GUID id;
    std::memcpy(&id, At(block), sizeof id);
    return id;
  }
  // Whether the id of `block`, below size(), is the 16 bytes at `stored`.
  bool Is(size_t block, const uint8_t* stored) const {
    uint64_t id[2];
    uint64_t wanted[2];
    std::memcpy(id, At(block), sizeof id);
    std::memcpy(wanted, stored, sizeof wanted);
    return ((id[0] ^ wanted[0]) | (id[1] ^ wanted[1])) == 0;
  }

 private:
  const void* At(size_t block) const {
    if (block < first_count_) return first_ + block * sizeof(GUID);
    return rest_ + block;
  }

  const uint8_t* first_ = nullptr;
  size_t first_count_ = 0;
  const GUID* rest_ = nullptr;
  size_t count_ = 0;
};

}  // namespace jvx
