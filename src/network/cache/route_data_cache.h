#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <unordered_map>
#include <vector>

#include "network/cache/common_cache.h"
#include "network/files/data_provider.h"

namespace jvx {

// One level's way into the common cache. A cached block is reached through a table by its number;
// a missing one is read from the provider first, which throws when that fails or when the level has
// no such file or block. A block of a file that cannot be decoded throws the same again at every
// later request, without being read again, until the level is flushed. For one thread at a time.
//
// Every block is borrowed: it lasts until the next block of its kind is asked for, on any level, or
// the level is flushed. To keep it longer, hold block.Share(&block).
class CRouteDataCache {
 public:
  CRouteDataCache(Counted<CDataProvider> provider, Counted<CCommonRouteDataCache> common,
                  uint32_t level);
  CRouteDataCache(const CRouteDataCache&) = delete;
  CRouteDataCache& operator=(const CRouteDataCache&) = delete;
  ~CRouteDataCache() { FlushLevel(); }

  CDataProvider& provider() const { return *provider_; }

  CBlockReader& CreateBlockReader(uint32_t block) {
    return Get<CBlockReader>(BlockKind::kTopology, block);
  }
  CWeightsI& CreateWeightsBlock(uint32_t block, WeightsKind kind) {
    return GetWeightsBlock(block, WeightsBlockKind(kind));
  }
  // The kind of cached block that holds the blocks of a weights file; throws kNotSupported for a
  // kind of file that has none.
  static BlockKind WeightsBlockKind(WeightsKind kind) {
    ThrowNotSupportedIfFalse(kind == WeightsKind::kEdges || kind == WeightsKind::kTurns);
    return kind == WeightsKind::kEdges ? BlockKind::kEdgeWeights : BlockKind::kTurnWeights;
  }
  // For a kind that WeightsBlockKind gave, found once by a reader of many values.
  CWeightsI& GetWeightsBlock(uint32_t block, BlockKind kind) { return Get<CWeightsI>(kind, block); }
  // The same block where it is cached and the one of its kind used last, so that reaching it
  // changes nothing in the cache; null otherwise, for GetWeightsBlock to find.
  CWeightsI* FindNewestWeightsBlock(uint32_t block, BlockKind kind) {
    const auto& shortcuts = shortcuts_[static_cast<size_t>(kind)];
    return block < shortcuts.size()
               ? common_->slots(kind).BorrowIfNewest<CWeightsI>(shortcuts[block])
               : nullptr;
  }
  const CJuncExitsReader& CreateJunctionExitsReader(uint32_t block) {
    return Get<CJuncExitsReader>(BlockKind::kJunctionExits, block);
  }
  const CInterMapReader& CreateInterMapReader(uint32_t block) {
    return Get<CInterMapReader>(BlockKind::kInterLevelMap, block);
  }
  const CJunctionMapReader& CreateJunctionMapReader(uint32_t block) {
    return Get<CJunctionMapReader>(BlockKind::kJunctionMap, block);
  }
  const CEdgeMapBlockIm& CreateEdgeMapReader(uint32_t block) {
    return Get<CEdgeMapBlockIm>(BlockKind::kEdgeMap, block);
  }

  // The two kinds of reader of a block of the level table. Reader, always the same class for a
  // kind, is a CCacheableObject that is made from the block's CSMBlockData and `arguments`. It must
  // not hold this cache.
  template <typename Reader, typename... Arguments>
  Reader& CreateWeightsReader(uint32_t block, const Arguments&... arguments) {
    return GetTableReader<Reader>(BlockKind::kWeightsReader, block, arguments...);
  }
  template <typename Reader, typename... Arguments>
  Reader& CreateNetBlockReader(uint32_t block, const Arguments&... arguments) {
    return GetTableReader<Reader>(BlockKind::kNetBlockReader, block, arguments...);
  }

  void FlushLevel() {
    common_->FlushLevel(level_);
    for (auto& failures : failures_) failures.clear();
  }

 private:
  CCacheableObject* Find(BlockKind kind, uint32_t block) {
    const auto& shortcuts = shortcuts_[static_cast<size_t>(kind)];
    return block < shortcuts.size() ? common_->slots(kind).Borrow(shortcuts[block]) : nullptr;
  }

  template <typename Block>
  Block& Get(BlockKind kind, uint32_t block) {
    CCacheableObject* found = Find(kind, block);
    return static_cast<Block&>(found ? *found : Load(kind, block));
  }

  template <typename Reader, typename... Arguments>
  Reader& GetTableReader(BlockKind kind, uint32_t block, const Arguments&... arguments) {
    if (CCacheableObject* found = Find(kind, block)) [[likely]]
      return static_cast<Reader&>(*found);
    return LoadTableReader<Reader>(kind, block, arguments...);
  }
  // Out of line, so that a reader found stays a few instructions.
  template <typename Reader, typename... Arguments>
  [[gnu::noinline]] Reader& LoadTableReader(BlockKind kind, uint32_t block,
                                            const Arguments&... arguments) {
    if constexpr (sizeof...(Arguments) == 0 && requires(Reader & reader, CSMBlockData data) {
                    reader.Rebind(std::move(data));
                  }) {
      // A reader that takes nothing but its block can become the one that the cache would drop
      // for it, which saves making one and dropping the other. Like a reader found, it is a
      // Reader, the one class of its kind.
      if (Counted<CCacheableObject> reused = TakeReaderToReuse(kind, block)) {
        static_cast<Reader&>(*reused).Rebind(provider_->records().GetBlockData(block));
        return static_cast<Reader&>(KeepTableReader(kind, block, std::move(reused)));
      }
    }
    return static_cast<Reader&>(KeepTableReader(
        kind, block, MakeCounted<Reader>(provider_->records().GetBlockData(block), arguments...)));
  }

  CCacheableObject& Load(BlockKind kind, uint32_t block);
  template <typename File>
  CCacheableObject& LoadFrom(File* file, BlockKind kind, uint32_t block);
  CCacheableObject& KeepTableReader(BlockKind kind, uint32_t block,
                                    Counted<CCacheableObject> reader);
  // The number of blocks of the level's table, for the table readers of `kind`.
  uint32_t TableBlockCount(BlockKind kind) const;
  // The reader that keeping one more of `kind` would drop, taken out of the cache, when nothing
  // else holds it and keeping a reader of `block` cannot fail before it is dropped. Null
  // otherwise, and the cache as it was.
  Counted<CCacheableObject> TakeReaderToReuse(BlockKind kind, uint32_t block);
  // The same for a decoded block of a file, of `block_count` blocks, that has just decoded `block`:
  // Block is the one class of `kind`.
  template <typename Block>
  Counted<Block> TakeIdle(BlockKind kind, uint32_t block, uint32_t block_count);
  // Sizes the shortcuts of `kind` for its first block; throws for a block beyond them.
  std::vector<CSlotMachine::Shortcut>& ShortcutsFor(BlockKind kind, uint32_t block,
                                                    uint32_t block_count);
  CCacheableObject& Keep(BlockKind kind, uint32_t block, uint32_t block_count,
                         Counted<CCacheableObject> object);

  Counted<CDataProvider> provider_;
  Counted<CCommonRouteDataCache> common_;
  uint32_t level_;
  // By kind and block number. Each is sized once, for its first block.
  std::array<std::vector<CSlotMachine::Shortcut>, kBlockKindCount> shortcuts_;
  // By kind and block number, what the blocks that could not be decoded threw.
  std::array<std::unordered_map<uint32_t, std::exception_ptr>, kBlockKindCount> failures_;
};

}  // namespace jvx
