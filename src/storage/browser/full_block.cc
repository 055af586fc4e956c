/*
 * Hands out full-block objects from a list, and makes another only when none fits.
 */
#include "storage/browser/full_block.h"

namespace jvx {

Counted<CSMBrowsedBlockI> CSMBlockIDCache::Get(uint32_t block) {
  for (const auto& entry : entries_) {
    // An entry that nobody holds can take any id; a held one must keep its own.
    if (entry->GetRefCount() == 0) entry->block_ = block;
    if (entry->block_ == block) return entry->Share(entry.get());
  }
  const auto& entry = entries_.emplace_back(
      std::make_unique<CSMBrowsedBlockFull>(block, browser_, Residence::kEmbedded));
  return entry->Share(entry.get());
}

}  // namespace jvx
