// The inter-level map of a level (".imc"): where its edges lie on those of the level above.

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "network/elements.h"
#include "network/files/binary_search.h"
#include "network/files/block_file.h"
#include "storage/cache/slot_cache.h"

namespace jvx {

class CInterMapReader final : public CCacheableObject {
 public:
  // Decodes the block at which `stream` stands.
  CInterMapReader(CCompStream& stream, uint32_t record_count, uint32_t scale);

  // Computes in the precision of Position. Empty for an edge that the block does not have.
  template <typename Position>
  std::optional<BasicMappedEdge<Position>> Map(DirectedEdge edge) const {
    const CBSearch::Range found = edges_.Find(EdgeOf(edge));
    if (found.empty()) return std::nullopt;
    const Record& record = records_[found.begin];
    const DirectedEdge upper = record.along_even ^ (edge & 1);
    const auto scale = static_cast<Position>(scale_);
    const BasicStretch<Position> stretch = {static_cast<Position>(record.start) / scale,
                                            static_cast<Position>(record.end) / scale};
    return BasicMappedEdge<Position>{upper, IsOdd(upper) ? stretch.Mirrored() : stretch};
  }

 private:
  struct Record {
    DirectedEdge along_even;  // what the even directed edge maps to
    uint32_t start;           // both on the even upper edge
    uint32_t end;
  };

  CBSearch edges_;
  std::vector<Record> records_;
  uint32_t scale_;
};

// Damaged data throws CArchiveException, or ErrorCode::kFile where the file ends too soon.
class CIMapBlockReaderImpl {
 public:
  explicit CIMapBlockReaderImpl(std::u16string_view path);

  uint32_t GetBlockCount() const { return blocks_.block_count(); }
  // The only block that can have the edge. Empty when the map has no blocks.
  std::optional<uint32_t> BlockOf(DirectedEdge edge) const {
    const uint32_t end = first_edges_.Find(EdgeOf(edge)).end;
    return end == 0 ? std::nullopt : std::optional(end - 1);
  }
  Counted<CInterMapReader> GetBlock(uint32_t block) const;

 private:
  CStreamHolder stream_;
  BlockDirectory blocks_;
  CBSearch first_edges_;
  uint32_t scale_ = 1;
};

}  // namespace jvx
