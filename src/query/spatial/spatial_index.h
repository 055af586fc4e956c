#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "query/spatial/shape_info.h"
#include "storage/browser/bitmap_browser.h"

namespace jvx {

class CCompStream;

// The search, which both formats do alike. An index belongs to its table, and borrows the stream.
class SpatialIndexBase : public CSMSpIndexI {
 public:
  Selection FindInRect(const Extent32& rect) final;
  std::optional<BlockExtent> GetBlockExtent(uint32_t block) final;

 protected:
  SpatialIndexBase(CUnkParentI* table, CCompStream& stream) : table_(table), stream_(stream) {}

  // One for each block of the table.
  virtual std::vector<BlockExtent> ReadExtents(CCompStream& stream) const = 0;

 private:
  void Load();

  CUnkParentI* table_;
  CCompStream& stream_;
  bool loaded_ = false;
  std::vector<BlockExtent> extents_;
  // The box around each run of blocks. Neighbouring blocks lie close together, so a small rectangle
  // misses most runs.
  std::vector<Extent32> runs_;
  CSMBlockIDBrowserIm browser_{table_, Residence::kEmbedded};
};

// Format 1: the file is one box for each block.
class CSMSpatialIndexImpl final : public SpatialIndexBase {
 public:
  CSMSpatialIndexImpl(CUnkParentI* table, CCompStream& stream, uint32_t block_count)
      : SpatialIndexBase(table, stream), block_count_(block_count) {}

  std::optional<CSMIndexIDIm> GetIndexId() const override { return std::nullopt; }

 private:
  std::vector<BlockExtent> ReadExtents(CCompStream& stream) const override;

  uint32_t block_count_;
};

// What the indexes in one format-2 file share.
struct SpatialFileInfo {
  CSMIndexIDIm id;
  uint32_t entry_count = 0;
  uint32_t block_count = 0;  // of the table
  // The entry of each block, strictly ascending; empty where each block has the entry of its
  // number, as mostly.
  std::vector<uint32_t> block_entries;

  uint32_t EntryOf(uint32_t block) const {
    return block_entries.empty() ? block : block_entries[block];
  }
};

// Format 2: a list of entries, of which some may describe blocks that the table no longer has.
class CSMSpatialIndexImpl2 final : public SpatialIndexBase {
 public:
  CSMSpatialIndexImpl2(CUnkParentI* table, CCompStream& stream, const SpatialFileInfo& file,
                       uint32_t address)
      : SpatialIndexBase(table, stream), file_(file), address_(address) {}

  std::optional<CSMIndexIDIm> GetIndexId() const override { return file_.id; }

 private:
  std::vector<BlockExtent> ReadExtents(CCompStream& stream) const override;

  const SpatialFileInfo& file_;
  uint32_t address_;
};

}  // namespace jvx
