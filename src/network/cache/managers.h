// The questions that a level puts to its files, answered from cached blocks. A damaged file throws,
// and never looks like a "no". Each manager needs the level to have its file, and is for one thread
// at a time.

#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "network/cache/route_data_cache.h"
#include "network/edge_parts.h"

namespace jvx {

// Its blocks are borrowed, as CRouteDataCache describes.
class CTopoManager {
 public:
  explicit CTopoManager(Counted<CRouteDataCache> cache)
      : cache_(std::move(cache)), file_(&cache_->provider().topology()) {}

  CBlockReader& GetBlock(uint32_t block) const { return cache_->CreateBlockReader(block); }
  CBlockReader& GetBlockOf(JunctionId junction) const { return GetBlock(file_->BlockOf(junction)); }

 private:
  Counted<CRouteDataCache> cache_;
  const CTopoBlockReaderImpl* file_;
};

class CExitsManager {
 public:
  explicit CExitsManager(Counted<CRouteDataCache> cache)
      : cache_(std::move(cache)), file_(cache_->provider().exits()) {}

  // Whether the level above has the junction too. Throws ErrorCode::kBadValue for one that the file
  // does not cover.
  bool HasExits(JunctionId junction) const {
    if (junction >= file_->GetJunctionCount()) ThrowIMException(ErrorCode::kBadValue);
    const auto [block, position] = file_->Split(junction);
    return cache_->CreateJunctionExitsReader(block).HasExits(position);
  }

 private:
  Counted<CRouteDataCache> cache_;
  const CJuncExitsIndex* file_;
};

class CInterLevelMapManager {
 public:
  explicit CInterLevelMapManager(Counted<CRouteDataCache> cache)
      : cache_(std::move(cache)), file_(cache_->provider().inter_level_map()) {}

  // Computes in the precision of Position. Empty when the level above does not have the edge.
  template <typename Position = double>
  std::optional<BasicMappedEdge<Position>> Map(DirectedEdge edge) const {
    const std::optional<uint32_t> block = file_->BlockOf(edge);
    if (!block) return std::nullopt;
    return cache_->CreateInterMapReader(*block).Map<Position>(edge);
  }

 private:
  Counted<CRouteDataCache> cache_;
  const CIMapBlockReaderImpl* file_;
};

class CJunctionMapManager {
 public:
  explicit CJunctionMapManager(Counted<CRouteDataCache> cache)
      : cache_(std::move(cache)), file_(cache_->provider().junction_map()) {}

  // The same junction on the level below, as the file has it: that level must check the number.
  // Throws ErrorCode::kBadValue for a junction that the map does not cover.
  JunctionId Lookup(JunctionId junction) const {
    if (junction >= file_->GetJunctionCount()) ThrowIMException(ErrorCode::kBadValue);
    const auto [block, position] = file_->Split(junction);
    return cache_->CreateJunctionMapReader(block).Lookup(position);
  }

 private:
  Counted<CRouteDataCache> cache_;
  const CJunctionMapBlockReaderIm* file_;
};

// Answers as CEdgeMapBlockIm does.
class CEdgeMapManager : public CULEdgeMapperI {
 public:
  explicit CEdgeMapManager(Counted<CRouteDataCache> cache)
      : cache_(std::move(cache)), file_(cache_->provider().edge_map()) {}

  void MapEdgePart(DirectedEdge edge, Stretch stretch, CEdgesCollection& parts) override {
    const std::optional<uint32_t> block = file_->BlockOf(edge);
    if (!block) ThrowIMException(ErrorCode::kBadValue);
    cache_->CreateEdgeMapReader(*block).MapEdgePart(edge, stretch, parts);
  }

 private:
  Counted<CRouteDataCache> cache_;
  const CEdgeMapBlockReaderIm* file_;
};

}  // namespace jvx
