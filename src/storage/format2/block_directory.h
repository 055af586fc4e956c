#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/guid.h"
#include "storage/factory.h"
#include "storage/format2/position_cache.h"
#include "storage/format2/tag_table.h"
#include "storage/stream/bit_reader.h"
#include "storage/stream/structured_reads.h"
#include "storage/table/table_data.h"

namespace jvx {

// A block's entry in the directory: this head, then a miniblock address for each group.
struct BlockEntryHead {
  GUID id;
  uint32_t record_count = 0;
};

// Both read from a reader that a loop over the entries keeps in registers (LocalBitReader).
[[gnu::always_inline]] inline BlockEntryHead ReadBlockEntryHead(BitReader& bits) {
  BlockEntryHead head;
  head.id.Data1 = bits.Read(32);
  head.id.Data2 = static_cast<uint16_t>(bits.Read(16));
  head.id.Data3 = static_cast<uint16_t>(bits.Read(16));
  // Eight bytes in the order read, as two little-endian words.
  const uint32_t low = bits.Read(32);
  const uint32_t high = bits.Read(32);
  std::memcpy(head.id.Data4.data(), &low, sizeof low);
  std::memcpy(head.id.Data4.data() + sizeof low, &high, sizeof high);
  head.record_count = bits.ReadVarLength(kHeaderVarintWidth);
  return head;
}

[[gnu::always_inline]] inline uint32_t ReadMiniblockAddress(BitReader& bits) {
  const uint32_t address = bits.ReadVarLength(kAddressVarintWidth);
  bits.ReadVarLength(kAddressVarintWidth);  // a number that reading has no use for
  return address;
}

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
