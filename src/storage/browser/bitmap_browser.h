#pragma once

#include <cstdint>
#include <vector>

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
  void Select(uint32_t block);
  void SelectAll();

  void Reset() override { cursor_ = 0; }
  Counted<CSMBrowsedBlockI> Next() override;
  bool IsEnd() override { return cursor_ >= end_; }
  // Can also move backwards. An id beyond the table leaves the browser where it is.
  Counted<CSMBrowsedBlockI> SkipTo(uint32_t block) override;

 private:
  std::vector<bool> selected_;
  uint32_t cursor_ = 0;  // the first block that the walk has not passed
  uint32_t end_ = 0;     // one past the last selected block
  CSMBlockIDCache cache_{this};
};

}  // namespace jvx
