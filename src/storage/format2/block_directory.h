#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/guid.h"
#include "storage/block_guids.h"
#include "storage/factory.h"
#include "storage/format2/position_cache.h"
#include "storage/format2/tag_table.h"
#include "storage/stream/bit_reader.h"
#include "storage/stream/structured_reads.h"
#include "storage/table/record_numbering.h"
#include "storage/table/table_data.h"

namespace jvx {

// A block's entry in the directory: this head, then a miniblock address for each group.
struct BlockEntryHead {
  GUID id;
  uint32_t record_count = 0;
};

// These read from a reader that a loop over the entries keeps in registers (LocalBitReader).
[[gnu::always_inline]] inline BlockEntryHead ReadBlockEntryHead(BitReader& bits) {
  BlockEntryHead head;
  head.id = ReadGuid(bits);
  head.record_count = bits.ReadVarLength(kHeaderVarintWidth);
  return head;
}

[[gnu::always_inline]] inline void SkipBlockEntryHead(BitReader& bits) {
  bits.ReadBytes<sizeof(GUID)>();
  bits.SkipVarLengths<kHeaderVarintWidth>(1);
}

[[gnu::always_inline]] inline uint32_t ReadMiniblockAddress(BitReader& bits) {
  const uint32_t address = bits.ReadVarLength(kAddressVarintWidth);
  bits.ReadVarLength(kAddressVarintWidth);  // a number that reading has no use for
  return address;
}

[[gnu::always_inline]] inline void SkipMiniblockAddresses(BitReader& bits, uint32_t groups) {
  bits.SkipVarLengths<kAddressVarintWidth>(2 * uint64_t{groups});
}

// Every part of an entry fills whole bytes, so loops may read entries straight from the buffer.
// They leave an entry whose count takes more bytes than this to the bit reader.
constexpr uint32_t kMostCountBytes = 5;

// Passes over the head of the entry at `at`, which has room for kMostCountBytes of count. Null
// where the count is longer.
[[gnu::always_inline]] inline const uint8_t* SkipEntryHeadBytes(const uint8_t* at) {
  at += sizeof(GUID);
  for (uint32_t byte = 0; byte < kMostCountBytes; ++byte) {
    if (*at++ < 0x80) return at;
  }
  return nullptr;
}

// The block directory of a format-2 table.
class CSmBlockInfoIm2 final : public CSmBlockInfoI {
 public:
  // Walks the directory, if the file has one, and borrows the stream: it reads every entry's id
  // and record count and proves that the entries lie in the file, so that a failure shows here.
  // The addresses are read when first asked for. Where the blocks' ids are wanted, `ids_to_match`
  // holds ids one after the other, which it holds against those of the blocks from the first as
  // it passes (those blocks that have them need not be kept); without it, nobody asks for them.
  // Throws CNotSupportedException for an unknown mode.
  // How the walk passes over the addresses: with the processor's widest steps where it has them,
  // or as on any processor (which the tests also ask for, to walk both ways over the same bytes).
  enum class Steps { kWidest, kPortable };

  CSmBlockInfoIm2(CCompStream& stream, const CSmTagAddressIm& tags, uint32_t group_count,
                  PositionCacheMode mode,
                  std::optional<std::span<const uint8_t>> ids_to_match = std::nullopt,
                  Steps steps = Steps::kWidest);

  uint32_t GetBlockCount() const override { return block_count_; }
  std::optional<uint32_t> GetGroupPosition(uint32_t block, uint32_t group) override;
  std::optional<uint32_t> GetKnownGroupPosition(uint32_t block, uint32_t group) const override;

  // Those blocks from the first whose ids are, in order, those given to match.
  uint32_t matched_blocks() const { return matched_blocks_; }
  // Where they were wanted, until they are dropped, which the table does once its spatial index
  // has them (as the ids to match, they must last until then too). Empty otherwise.
  BlockGuids block_guids() const;
  void DropBlockGuids();
  // Until they are taken.
  std::span<const uint32_t> record_counts() const {
    return record_counts_.empty() ? std::span<const uint32_t>()
                                  : std::span(record_counts_).subspan(1);
  }
  // A 0, then the record counts, for a numbering to take over.
  CLLDirectAccess::Counts TakeZeroAndRecordCounts() { return std::move(record_counts_); }

 private:
  uint32_t group_count_;
  uint32_t block_count_ = 0;
  uint32_t matched_blocks_ = 0;
  // Of each block from the first that is not matched, written by the walk.
  std::span<const uint8_t> ids_to_match_;
  std::unique_ptr<GUID[]> block_ids_;
  CLLDirectAccess::Counts record_counts_;  // after a 0, so that they can be summed where they lie
  std::unique_ptr<MiniblockPositionCacheI> positions_;
};

}  // namespace jvx
