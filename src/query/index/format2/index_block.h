#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "query/index/format2/index_coding.h"
#include "query/index/keyed_lists.h"
#include "storage/stream/comp_stream.h"

namespace jvx {

// One block of a format-2 index file, decoded whole. Immutable.
class CSMLLIndexBlockImpl2 {
 public:
  // Reads the block at the stream's position; its ids must lie below `id_bound`. Throws
  // CNotSupportedException for a missing section or an unknown coding, and CArchiveException for
  // keys or lists that are inconsistent.
  CSMLLIndexBlockImpl2(uint64_t block_key, CCompStream& stream, IndexFlags flags,
                       uint32_t id_bound);
  // Where the block starts, and how far at most it reaches, so that one read can take it whole.
  struct Extent {
    uint32_t start;
    uint32_t bytes;
  };
  // The same for the block at `extent`, which the stream need not be at.
  CSMLLIndexBlockImpl2(uint64_t block_key, CCompStream& stream, Extent extent, IndexFlags flags,
                       uint32_t id_bound);

  uint64_t GetBlockKey() const { return block_key_; }
  // The ascending record or block ids of a key. None when it is absent.
  std::span<const uint32_t> FindKey(uint64_t low) const;

 private:
  // From the stream's position, through `lent` where it is set.
  void Read(CCompStream& stream, IndexFlags flags, std::optional<LentReadBuffer>& lent);

  uint64_t block_key_;
  SortedKeys keys_;
  IdLists<uint32_t> lists_;
};

}  // namespace jvx
