/*
 * Walks the set bits of a block bitmap by number: cursor_ counts those passed, and FindNthSet
 * turns it into a block id.
 */
#include "storage/browser/bitmap_browser.h"

namespace jvx {

void CSMBlockIDBrowserIm::Reset(uint32_t block_count) {
  selected_.Allocate(block_count);
  cursor_ = 0;
}

Counted<CSMBrowsedBlockI> CSMBlockIDBrowserIm::Next() {
  return IsEnd() ? nullptr : cache_.Get(selected_.FindNthSet(cursor_++));
}

Counted<CSMBrowsedBlockI> CSMBlockIDBrowserIm::SkipTo(uint32_t block) {
  if (IsEnd() || block >= selected_.size()) return nullptr;
  // With blocks 2, 5 and 9 selected, SkipTo(6) sets the cursor to 2 and Next hands out 9.
  cursor_ = selected_.Rank(block);
  return Next();
}

}  // namespace jvx
