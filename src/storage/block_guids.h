// The ids of a table's blocks, in block order, as the table's directory holds them.

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "platform/guid.h"

namespace jvx {

static_assert(sizeof(GUID) == 2 * sizeof(uint64_t));

// A view: the bytes that it reads belong to others. The ids of the first blocks may lie one after
// the other in one place, and those of the rest one after the other in another, or each at its own
// offset from it, as they do in the entries of a directory file.
class BlockGuids {
 public:
  BlockGuids() = default;
  explicit BlockGuids(std::span<const GUID> ids)
      : rest_(reinterpret_cast<const uint8_t*>(ids.data())), count_(ids.size()) {}
  // The first `first.size() / 16` blocks have the ids in `first`; block b of the rest has its id
  // at rest + 16 b, or at rest + offsets[b] where there are offsets.
  BlockGuids(std::span<const uint8_t> first, const uint8_t* rest, const uint32_t* offsets,
             size_t count)
      : first_(first.data()),
        first_count_(first.size() / sizeof(GUID)),
        rest_(rest),
        offsets_(offsets),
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
  const uint8_t* At(size_t block) const {
    if (block < first_count_) return first_ + block * sizeof(GUID);
    return rest_ + (offsets_ ? offsets_[block] : block * sizeof(GUID));
  }

  const uint8_t* first_ = nullptr;
  size_t first_count_ = 0;
  const uint8_t* rest_ = nullptr;
  const uint32_t* offsets_ = nullptr;  // null where the ids lie one after the other
  size_t count_ = 0;
};

}  // namespace jvx
