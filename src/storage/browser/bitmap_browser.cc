#include "storage/browser/bitmap_browser.h"

#include <algorithm>
#include <cassert>

namespace jvx {

void CSMBlockIDBrowserIm::Reset(uint32_t block_count) {
  selected_.assign(block_count, false);
  cursor_ = 0;
  end_ = 0;
}

void CSMBlockIDBrowserIm::Select(uint32_t block) {
  assert(block < selected_.size());
  selected_[block] = true;
  end_ = std::max(end_, block + 1);
}

void CSMBlockIDBrowserIm::SelectAll() {
  selected_.assign(selected_.size(), true);
  end_ = static_cast<uint32_t>(selected_.size());
}

Counted<CSMBrowsedBlockI> CSMBlockIDBrowserIm::Next() {
  if (IsEnd()) return nullptr;
  while (!selected_[cursor_]) ++cursor_;
  return cache_.Get(cursor_++);
}

Counted<CSMBrowsedBlockI> CSMBlockIDBrowserIm::SkipTo(uint32_t block) {
  if (IsEnd() || block >= selected_.size()) return nullptr;
  cursor_ = block;
  return Next();
}

}  // namespace jvx
