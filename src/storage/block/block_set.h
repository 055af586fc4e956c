#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "base/counted.h"
#include "base/error.h"
#include "storage/block.h"
#include "storage/block/cached_block.h"

namespace jvx {

// The block set of both formats.
class CSMBlockSetImpl final : public CSMBlockSetI, public CountedObject {
 public:
  // `decoder` and `cracker` belong to `table`. `bad_block` is thrown for a block beyond it.
  CSMBlockSetImpl(CUnkParentI* table, GroupDecoder& decoder, CSMIDCrackerI& cracker,
                  uint32_t cache_limit, ErrorCode bad_block)
      : CountedObject(table),
        decoder_(decoder),
        cracker_(cracker),
        cache_limit_(cache_limit),
        bad_block_(bad_block) {}

  Counted<CSMBlockI> GetBlock(uint32_t block) override;
  void ClearCache() override {
    cache_.clear();
    cached_ids_.clear();
  }

 private:
  void AddToBlockCache(Counted<CSMBlockImpl> block);

  GroupDecoder& decoder_;
  CSMIDCrackerI& cracker_;
  uint32_t cache_limit_;
  ErrorCode bad_block_;
  // Oldest first. Blocks go mostly from near the front, which a deque closes up from that side.
  std::deque<Counted<CSMBlockImpl>> cache_;
  // The block ids of cache_, side by side, so that a look-up reads no block. A table that many
  // holders keep blocks of has many blocks cached, and most look-ups of such a table miss.
  std::vector<uint32_t> cached_ids_;
};

}  // namespace jvx
