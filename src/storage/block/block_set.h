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
// while every cached block has users the cache grows past its limit. Finding a block by its id, and
// the block that gives way, take constant time however many blocks the holders keep in use. A
// block that gives way lends its object to the block that takes its place, so that a full cache
// allocates nothing for a block that comes in.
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

  // Called by a block of this set, cached or not, when its last user has let go of it.
  void BlockIsIdle(const CSMBlockImpl& block);

 private:
  struct Cached {
    Counted<CSMBlockImpl> block;
    uint64_t inserted;  // rises with each insertion
  };
  using Order = std::list<Cached>;

  void AddToBlockCache(Counted<CSMBlockImpl> block);
  // The block that gives way when the cache is full, if any; every block before it has users.
  Order::iterator FindIdle();
  // When the cache is full and the block that gives way is held by nothing else, that object is
  // made `block`, and placed as a new block would be; its entry and its room are used again.
  // Null otherwise.
  CSMBlockImpl* ReuseIdle(uint32_t block);

  GroupDecoder& decoder_;
  CSMIDCrackerI& cracker_;
  uint32_t cache_limit_;
  ErrorCode bad_block_;
  Order cache_;  // oldest first
  std::unordered_map<uint32_t, Order::iterator> by_id_;
  // Every block before this one has users, so that the search for one without starts here.
  Order::iterator first_maybe_idle_ = cache_.end();
  uint64_t insertions_ = 0;
};

}  // namespace jvx
