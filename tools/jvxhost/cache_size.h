// How large jvxhost makes a network's caches. The library keeps a fixed number of decoded blocks
// of each kind, shared out from one size; its topology blocks take a fiftieth of the size in
// hundreds. A search whose frontier cycles through more topology blocks than that decodes the
// least recently used one again for nearly every junction, so a network should get the size whose
// topology cache holds all the blocks of its levels, as far as the memory for them goes.

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/core/file_system_path.h"

namespace jvxhost {

// What the decoded topology blocks of a network may take, 1 GiB, and what a decoded block holds for
// each of its junctions, with room to spare: 30 to 90 bytes on the grids of bench/run. So the
// blocks of some 8 million junctions fit.
inline constexpr uint64_t kCacheBudget = uint64_t{1} << 30;
inline constexpr uint64_t kDecodedBytesPerJunction = 128;

// The junctions of a level and the blocks that its topology file shares them out in.
struct LevelBlocks {
  uint32_t junctions = 0;
  uint32_t blocks = 0;
};

// As the topology file's header gives them; none where the file cannot be read or is no topology
// file, which the network's open then reports.
std::optional<LevelBlocks> ReadLevelBlocks(const FileSystemPath& topology);

// The least size whose topology cache holds every block of these levels, and never less than the
// library's default. Where their blocks would take more than the budget, the size whose cache holds
// as many as the budget does.
uint32_t CacheSizeFor(std::span<const LevelBlocks> levels, uint64_t budget = kCacheBudget);

// The size for the network of that name in the folder: for the levels that its description names,
// the library's default where one of them cannot be read.
uint32_t ChooseCacheSize(const std::u16string& folder, std::u16string_view name);

}  // namespace jvxhost
