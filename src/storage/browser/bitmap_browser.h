#pragma once

#include <cstdint>

#include "base/bit_array.h"
#include "base/counted.h"
#include "storage/browser/browser.h"
#include "storage/browser/full_block.h"

namespace jvx {

// A selection of whole blocks, one bit for each block of a table.
class CSMBlockIDBrowserIm final : public CSMBlockIDBrowserI, public CountedObject {
 public:
  explicit CSMBlockIDBrowserIm(CUnkParentI* parent = nullptr,
                               Residence residence = Residence::kHeap)
      : CountedObject(parent, residence) {}

  // Starts a new, empty selection. Select the blocks before the walk begins.
  void Reset(uint32_t block_count);
  void Select(uint32_t block) { selected_.SetBit(block); }
  void SelectAll() { selected_.SetAll(); }

  void Reset() override { cursor_ = 0; }
  Counted<CSMBrowsedBlockI> Next() override;
  bool IsEnd() override { return cursor_ >= selected_.set_count(); }
  // Can also move backwards. An id beyond the table leaves the browser where it is.
  Counted<CSMBrowsedBlockI> SkipTo(uint32_t block) override;

 private:
  BitArray selected_;
  uint32_t cursor_ = 0;  // how many selected blocks the walk has passed
  CSMBlockIDCache cache_{this};
};

}  // namespace jvx
