#pragma once

#include <cstdint>
#include <span>

#include "query/index/format2/index_coding.h"
#include "query/index/keyed_lists.h"

namespace jvx {

// One block of a format-2 index file, decoded whole. Immutable.
class CSMLLIndexBlockImpl2 {
 public:
  // Reads the block at the stream's position; its ids must lie below `id_bound`. Throws
  // CNotSupportedException for a missing section or an unknown coding, and CArchiveException for
  // keys or lists that are inconsistent.
  CSMLLIndexBlockImpl2(uint64_t block_key, CCompStream& stream, IndexFlags flags,
                       uint32_t id_bound);

  uint64_t GetBlockKey() const { return block_key_; }
  // The ascending record or block ids of a key. None when it is absent.
  std::span<const uint32_t> FindKey(uint64_t low) const;

 private:
  uint64_t block_key_;
  SortedKeys keys_;
  IdLists<uint32_t> lists_;
};

}  // namespace jvx
