#pragma once

#include <cstdint>
#include <list>
#include <unordered_map>

#include "base/counted.h"
#include "base/error.h"
#include "storage/block.h"
#include "storage/block/cached_block.h"

namespace jvx {

// The block set of both formats. Its cache holds `cache_limit` blocks; when it is full, the block
// that was inserted first of those without users gives way, a hit leaves the order as it is, and
// while every cached block has users the cache grows past its limit. A block is found by its id in
// constant time, however many blocks the holders of a table keep in use.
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
  void ClearCache() override;

 private:
  using Order = std::list<Counted<CSMBlockImpl>>;

  void AddToBlockCache(Counted<CSMBlockImpl> block);

  GroupDecoder& decoder_;
  CSMIDCrackerI& cracker_;
  uint32_t cache_limit_;
  ErrorCode bad_block_;
  Order cache_;  // oldest first
  std::unordered_map<uint32_t, Order::iterator> by_id_;
};

}  // namespace jvx
