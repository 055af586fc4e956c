// The smallest members of the browser family.

#pragma once

#include <cstdint>
#include <utility>

#include "base/counted.h"
#include "storage/browser/browser.h"
#include "storage/browser/full_block.h"

namespace jvx {

// Selects nothing.
class CSMBlockIDBrowserNULL : public CSMBlockIDBrowserI {
 public:
  void Reset() override {}
  Counted<CSMBrowsedBlockI> Next() override { return nullptr; }
  bool IsEnd() override { return true; }
  Counted<CSMBrowsedBlockI> SkipTo(uint32_t) override { return nullptr; }
};

// A block of which only some positions are selected. Its users share the one object browser.
class CSMBrowsedBlockIm : public CSMBrowsedBlockI {
 public:
  CSMBrowsedBlockIm(uint32_t block, Counted<CObjInBlockBrowserI> positions)
      : block_(block), positions_(std::move(positions)) {}

  uint32_t GetBlockID() const override { return block_; }
  bool IsFullBlock() const override { return false; }
  Counted<CObjInBlockBrowserI> GetObjBrowser() override { return positions_; }

 private:
  uint32_t block_;
  Counted<CObjInBlockBrowserI> positions_;
};

// Turns bare block ids into a selection of whole blocks.
class CSMBlockIDBrWrap final : public CSMBlockIDBrowserI, public CountedObject {
 public:
  explicit CSMBlockIDBrWrap(Counted<CBlockIDBrowserI> ids) : ids_(std::move(ids)) {}

  void Reset() override { ids_->Reset(); }
  Counted<CSMBrowsedBlockI> Next() override { return SkipTo(0); }
  bool IsEnd() override { return ids_->IsEnd(); }
  Counted<CSMBrowsedBlockI> SkipTo(uint32_t block) override {
    while (const std::optional<uint32_t> id = ids_->Next()) {
      if (*id >= block) return cache_.Get(*id);
    }
    return nullptr;
  }

 private:
  Counted<CBlockIDBrowserI> ids_;
  CSMBlockIDCache cache_{this};
};

}  // namespace jvx
