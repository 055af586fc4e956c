/*
 * Reads a level's missing blocks and puts them into the cache that the levels share. Load picks
 * the file for a kind, LoadFrom decodes the block or throws again what an earlier attempt threw,
 * and Keep enters the result and ties it to a shortcut by block number. Readers of the level table
 * join at KeepTableReader, and TakeReaderToReuse can first free an old one for them.
 */
#include "network/cache/route_data_cache.h"

#include <type_traits>
#include <utility>

#include "base/exception.h"
#include "tables/table.h"

namespace jvx {

CRouteDataCache::CRouteDataCache(Counted<CDataProvider> provider,
                                 Counted<CCommonRouteDataCache> common, uint32_t level)
    : provider_(std::move(provider)), common_(std::move(common)), level_(level) {}

template <typename File>
CCacheableObject& CRouteDataCache::LoadFrom(File* file, BlockKind kind, uint32_t block) {
  if (!file) ThrowIMException(ErrorCode::kCheckFailed);
  const uint32_t count = file->GetBlockCount();
  auto& failures = failures_[static_cast<size_t>(kind)];
  if (!failures.empty()) {
    if (const auto failed = failures.find(block); failed != failures.end()) {
      std::rethrow_exception(failed->second);
    }
  }
  // The two kinds of exception caught first go up unrecorded, so a later request tries the block
  // again.
  try {
    if constexpr (std::is_same_v<File, const CTopoBlockReaderImpl>) {
      // GetBlock gets a function, not a block, so nothing is taken out of the cache before it
      // asks.
      return Keep(kind, block, count, file->GetBlock(block, [&] {
        return TakeIdle<CBlockReader>(kind, block, count);
      }));
    } else {
      return Keep(kind, block, count, file->GetBlock(block));
    }
  } catch (const CMemoryException&) {
    throw;
  } catch (const CFileException&) {
    throw;  // the system's, which may pass
  } catch (const CException&) {
    // What the block's bytes give does not change while the file is open: a damaged block would
    // otherwise be decoded again for each of its values that is asked for.
    if (block < count) failures.emplace(block, std::current_exception());
    throw;
  }
}

CCacheableObject& CRouteDataCache::Load(BlockKind kind, uint32_t block) {
  switch (kind) {
    case BlockKind::kTopology:
      return LoadFrom(&provider_->topology(), kind, block);
    case BlockKind::kEdgeWeights:
      return LoadFrom(provider_->GetWeightsFile(WeightsKind::kEdges), kind, block);
    case BlockKind::kTurnWeights:
      return LoadFrom(provider_->GetWeightsFile(WeightsKind::kTurns), kind, block);
    case BlockKind::kJunctionExits:
      return LoadFrom(provider_->exits(), kind, block);
    case BlockKind::kInterLevelMap:
      return LoadFrom(provider_->inter_level_map(), kind, block);
    case BlockKind::kJunctionMap:
      return LoadFrom(provider_->junction_map(), kind, block);
    case BlockKind::kEdgeMap:
      return LoadFrom(provider_->edge_map(), kind, block);
    // The two kinds of table reader come through KeepTableReader instead.
    default:
      ThrowNotSupportedException();
  }
}

CCacheableObject& CRouteDataCache::KeepTableReader(BlockKind kind, uint32_t block,
                                                   Counted<CCacheableObject> reader) {
  return Keep(kind, block, TableBlockCount(kind), std::move(reader));
}

Counted<CCacheableObject> CRouteDataCache::TakeReaderToReuse(BlockKind kind, uint32_t block) {
  // Throws for a block out of range while the old reader is still in the cache.
  ShortcutsFor(kind, block, TableBlockCount(kind));
  return common_->slots(kind).TakeOldestUnshared();
}

template <typename Block>
Counted<Block> CRouteDataCache::TakeIdle(BlockKind kind, uint32_t block, uint32_t block_count) {
  ShortcutsFor(kind, block, block_count);
  const Counted<CCacheableObject> idle = common_->slots(kind).TakeOldestUnshared();
  return idle ? Counted<Block>(idle, static_cast<Block*>(idle.get())) : nullptr;
}

uint32_t CRouteDataCache::TableBlockCount(BlockKind kind) const {
  // The shortcuts were sized for it with the first block, and the table's count stays.
  const auto& shortcuts = shortcuts_[static_cast<size_t>(kind)];
  if (!shortcuts.empty()) return static_cast<uint32_t>(shortcuts.size());
  return provider_->records().table()->GetBlockCount();
}

std::vector<CSlotMachine::Shortcut>& CRouteDataCache::ShortcutsFor(BlockKind kind, uint32_t block,
                                                                   uint32_t block_count) {
  auto& shortcuts = shortcuts_[static_cast<size_t>(kind)];
  if (shortcuts.empty()) shortcuts.resize(block_count);
  // Of 10 blocks, 9 is the last number that passes; a file of 0 blocks throws for every number.
  ThrowExceptionIfFalse(block < shortcuts.size());
  return shortcuts;
}

CCacheableObject& CRouteDataCache::Keep(BlockKind kind, uint32_t block, uint32_t block_count,
                                        Counted<CCacheableObject> object) {
  auto& shortcuts = ShortcutsFor(kind, block, block_count);

  CSlotMachine& slots = common_->slots(kind);
  // Comes first because Tie below uses the key. With three levels, block 5 of level 1 has the key
  // 5 << 2 | 1 = 21, whose low bits FlushLevel matches.
  object->SetCache(&slots, common_->KeyOf(level_, block));
  object->Load();
  slots.Tie(object->GetKey(), shortcuts[block]);
  return *object;
}

}  // namespace jvx
