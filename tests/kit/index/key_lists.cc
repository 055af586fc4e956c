/*
 * Regroups key lists by index block, either by dividing the keys or by the merging cut.
 */
#include "kit/index/key_lists.h"

#include <algorithm>

#include "kit/codec/bit_writer.h"

namespace kit {

std::map<uint64_t, KeyLists> IntoIndexBlocks(const KeyLists& lists, uint32_t keys_per_block) {
  Require(keys_per_block > 0, "an index block holds at least one key");
  std::map<uint64_t, KeyLists> blocks;
  for (const auto& [key, ids] : lists) {
    if (keys_per_block > 1) {
      blocks[key / keys_per_block][key % keys_per_block] = ids;
      continue;
    }
    // Keys 256 to 511 all land in block 1 under key 1, so their ids are sorted together and
    // repeats removed.
    std::vector<uint32_t>& merged = blocks[key >> 8][key >> 8];
    merged.insert(merged.end(), ids.begin(), ids.end());
    std::sort(merged.begin(), merged.end());
    merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
  }
  return blocks;
}

}  // namespace kit
