#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/guid.h"
#include "storage/factory.h"
#include "storage/format2/position_cache.h"
#include "storage/format2/tag_table.h"
#include "storage/table/table_data.h"

namespace jvx {

// A block's entry in the directory: this head, then a miniblock address for each group.
struct BlockEntryHead {
  GUID id;
  uint32_t record_count = 0;
};
BlockEntryHead ReadBlockEntryHead(CCompStream& stream);
uint32_t ReadMiniblockAddress(CCompStream& stream);

// The block directory of a format-2 table.
class CSmBlockInfoIm2 final : public CSmBlockInfoI {
 public:
  // Reads the directory, if the file has one, and borrows the stream. Throws
  // CNotSupportedException for an unknown mode.
  CSmBlockInfoIm2(CCompStream& stream, const CSmTagAddressIm& tags, uint32_t group_count,
                  PositionCacheMode mode);

  uint32_t GetBlockCount() const override { return static_cast<uint32_t>(block_guids_.size()); }
  std::optional<uint32_t> GetGroupPosition(uint32_t block, uint32_t group) override;

  std::span<const GUID> block_guids() const { return block_guids_; }
  std::span<const uint32_t> record_counts() const { return record_counts_; }

 private:
  uint32_t group_count_;
  std::vector<GUID> block_guids_;
  std::vector<uint32_t> record_counts_;
  std::unique_ptr<MiniblockPositionCacheI> positions_;
};

}  // namespace jvx
