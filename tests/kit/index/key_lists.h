#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace kit {

// For each key, the ids of its blocks or records, ascending.
using KeyLists = std::map<uint64_t, std::vector<uint32_t>>;

// Cuts each key into the key of an index block and a key inside that block. One key per block
// stands for the odd cut that makes both from all but the lowest byte, and so merges lists.
std::map<uint64_t, KeyLists> IntoIndexBlocks(const KeyLists& lists, uint32_t keys_per_block);

}  // namespace kit
