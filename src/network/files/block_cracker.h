#pragma once

#include <cstdint>
#include <limits>

#include "base/exception.h"
#include "storage/id_cracker.h"

namespace jvx {

// Splits running numbers over blocks of equal size.
class CBlockCracker {
 public:
  // Throws CArchiveException for 0.
  explicit CBlockCracker(uint32_t per_block = 1) : per_block_(per_block) {
    ThrowArchiveBadIndexIfFalse(per_block != 0);
    reciprocal_ = std::numeric_limits<uint64_t>::max() / per_block;
  }

  RecordPosition Split(uint32_t id) const {
    // Exactly id / per_block_: the reciprocal errs by less than the 1 / per_block_ that is added.
    const auto block = static_cast<uint32_t>(__uint128_t{reciprocal_} * (uint64_t{id} + 1) >> 64);
    return {block, id - block * per_block_};
  }
  uint32_t Join(RecordPosition place) const { return place.block * per_block_ + place.position; }

  uint32_t BlocksFor(uint32_t total) const { return total == 0 ? 0 : Split(total - 1).block + 1; }
  uint32_t SizeOfLastBlock(uint32_t total) const {
    return total == 0 ? 0 : Split(total - 1).position + 1;
  }
  uint32_t per_block() const { return per_block_; }

 private:
  uint32_t per_block_;
  uint64_t reciprocal_;
};

}  // namespace jvx
