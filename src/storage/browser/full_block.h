#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/counted.h"
#include "storage/browser/browser.h"

namespace jvx {

// A block of which every record is selected.
class CSMBrowsedBlockFull final : public CSMBrowsedBlockI, public CountedObject {
 public:
  explicit CSMBrowsedBlockFull(uint32_t block, CUnkParentI* parent = nullptr,
                               Residence residence = Residence::kHeap)
      : CountedObject(parent, residence), block_(block) {}

  uint32_t GetBlockID() const override { return block_; }
  bool IsFullBlock() const override { return true; }
  Counted<CObjInBlockBrowserI> GetObjBrowser() override { return nullptr; }

 private:
  friend class CSMBlockIDCache;

  uint32_t block_;
};

// The full blocks that one browser hands out, used again once they are released, so that a walk
// allocates only as many as are held at the same time. A held block keeps the browser alive.
class CSMBlockIDCache {
 public:
  explicit CSMBlockIDCache(CUnkParentI* browser) : browser_(browser) {}

  Counted<CSMBrowsedBlockI> Get(uint32_t block);

 private:
  CUnkParentI* browser_;
  std::vector<std::unique_ptr<CSMBrowsedBlockFull>> entries_;
};

}  // namespace jvx
