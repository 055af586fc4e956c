#include "tools/jvxhost/cache_size.h"

#include <algorithm>
#include <array>
#include <vector>

#include "host/objects/network_settings.h"
#include "platform/file.h"
#include "tools/jvxhost/network_open.h"

namespace jvxhost {
namespace {

// The header of a topology file: its signature and version, the counts of edges, junctions and
// blocks, and the junctions of a full block, each a 32-bit word with its low byte first.
constexpr uint32_t kTopologySignature = 0x54525845;  // "EXRT"
constexpr uint32_t kTopologyVersion = 1;
enum HeaderWord : size_t { kSignature, kVersion, kEdges, kJunctions, kBlocks, kHeaderWords };

// The library's topology cache holds p * 30 / 60 + 1 blocks for a size of 100 p, so 200 (b - 1)
// holds b.
constexpr uint64_t kSizePerTopologySlot = 200;
// Past this even the slots of the other kinds of block take more than a network should: 819,201
// junction-map slots.
constexpr uint32_t kLargestCacheSize = 200 * 65536;

}  // namespace

std::optional<LevelBlocks> ReadLevelBlocks(const FileSystemPath& topology) {
  const FileHandle handle = CreateFileW(topology.text(), {});
  if (!handle) return std::nullopt;
  std::array<uint8_t, 4 * kHeaderWords> bytes{};
  for (size_t length = 0; length < bytes.size();) {
    const std::optional<size_t> read = ReadFile(handle, std::span(bytes).subspan(length));
    if (!read || *read == 0) return std::nullopt;
    length += *read;
  }
  const auto word = [&](HeaderWord at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value |= uint32_t{bytes[4 * at + i]} << (8 * i);
    return value;
  };
  if (word(kSignature) != kTopologySignature || word(kVersion) != kTopologyVersion ||
      word(kBlocks) > word(kJunctions)) {
    return std::nullopt;
  }
  return LevelBlocks{.junctions = word(kJunctions), .blocks = word(kBlocks)};
}

uint32_t CacheSizeFor(std::span<const LevelBlocks> levels, uint64_t budget) {
  uint64_t junctions = 0;
  uint64_t blocks = 0;
  for (const LevelBlocks& level : levels) {
    junctions += level.junctions;
    blocks += level.blocks;
  }
  const uint64_t decoded = junctions * kDecodedBytesPerJunction;
  // As many blocks of the levels' average size as the budget holds.
  const auto held = decoded <= budget ? blocks
                                      : static_cast<uint64_t>(static_cast<double>(blocks) *
                                                              static_cast<double>(budget) /
                                                              static_cast<double>(decoded));
  const uint64_t size = kSizePerTopologySlot * (std::max<uint64_t>(held, 1) - 1);
  return static_cast<uint32_t>(
      std::clamp<uint64_t>(size, host::kDefaultNetworkCacheSize, kLargestCacheSize));
}

uint32_t ChooseCacheSize(const std::u16string& folder, std::u16string_view name) {
  std::vector<LevelBlocks> levels;
  for (const FileSystemPath& topology : TopologyFiles(folder, name)) {
    const std::optional<LevelBlocks> level = ReadLevelBlocks(topology);
    if (!level) return host::kDefaultNetworkCacheSize;
    levels.push_back(*level);
  }
  return CacheSizeFor(levels);
}

}  // namespace jvxhost
