// The level map file (".ulc"), which leads from a level to the one below: a map of its junctions
// and, optionally, one of its edges.

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "network/files/block_file.h"
#include "network/files/edge_map_block.h"

namespace jvx {

class CJunctionMapReader final : public CCacheableObject {
 public:
  explicit CJunctionMapReader(std::vector<JunctionId> lower) : lower_(std::move(lower)) {}

  // Throws ErrorCode::kBadValue beyond the block.
  JunctionId Lookup(uint32_t position) const {
    if (position >= lower_.size()) ThrowIMException(ErrorCode::kBadValue);
    return lower_[position];
  }

 private:
  std::vector<JunctionId> lower_;
};

class CJunctionMapBlockReaderIm {
 public:
  CJunctionMapBlockReaderIm(CStreamHolder stream, uint32_t address);

  uint32_t GetJunctionCount() const { return blocks_.item_count(); }
  uint32_t GetBlockCount() const { return blocks_.block_count(); }
  RecordPosition Split(JunctionId junction) const { return blocks_.cracker().Split(junction); }
  // Throws ErrorCode::kCheckFailed when there is no such block, and CException when it is damaged.
  Counted<CJunctionMapReader> GetBlock(uint32_t block) const;

 private:
  CStreamHolder stream_;
  BlockDirectory blocks_;
};

class CEdgeMapBlockReaderIm {
 public:
  CEdgeMapBlockReaderIm(CStreamHolder stream, uint32_t address);

  uint32_t GetBlockCount() const { return blocks_.block_count(); }
  // Empty beyond the last block.
  std::optional<uint32_t> BlockOf(DirectedEdge edge) const {
    const uint32_t block = blocks_.cracker().Split(EdgeOf(edge)).block;
    return block < GetBlockCount() ? std::optional(block) : std::nullopt;
  }
  // Throws CException when it cannot be read.
  Counted<CEdgeMapBlockIm> GetBlock(uint32_t block) const;

 private:
  CStreamHolder stream_;
  BlockDirectory blocks_;
  uint32_t scale_ = 1;
};

struct LevelMaps {
  std::optional<CJunctionMapBlockReaderIm> junctions;
  std::optional<CEdgeMapBlockReaderIm> edges;
};

// Whatever is wrong with the file, throws ErrorCode::kCheckFailed.
LevelMaps OpenLevelMapFile(std::u16string_view path);

}  // namespace jvx
