#include "storage/format2/block_directory.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <utility>

#include "base/exception.h"
#include "storage/format2/file_header.h"
#include "storage/stream/structured_reads.h"

namespace jvx {
namespace {

// The least that the file spends on each.
constexpr uint64_t kEntryHeadBits = 128 + 8;
constexpr uint64_t kMiniblockBits = 16 + 16;

// Each part of an entry fills whole bytes: the id, the record count in groups of seven bits with
// their continuation bits, and the addresses in groups of fifteen with theirs. So the walk reads
// the entries that the buffer holds whole straight from it, and leaves the rest to the bit reader.
static_assert(kHeaderVarintWidth + 1 == 8 && kAddressVarintWidth + 1 == 16);
constexpr uint32_t kMostCountBytes = 5;  // a longer count is left to the bit reader

#if defined(__SSE2__)
// The addresses are most of the directory, so they are passed over 32 bytes at a step. A number of
// fifteen-bit groups ends with the group whose top bit is clear, and as each group is a 16-bit
// little-endian lane, that bit is the lane's sign: packing the lanes to bytes keeps it.
constexpr ptrdiff_t kStepBytes = 32;

// Bit i for each group i of the sixteen at `at` that ends a number.
[[gnu::always_inline]] inline uint32_t NumberEnds(const uint8_t* at) {
  using Lanes = int16_t __attribute__((vector_size(16)));  // eight lanes, as the builtins take them
  Lanes low;
  Lanes high;
  std::memcpy(&low, at, sizeof low);
  std::memcpy(&high, at + sizeof low, sizeof high);
  const int signs = __builtin_ia32_pmovmskb128(__builtin_ia32_packsswb128(low, high));
  return ~static_cast<uint32_t>(signs) & 0xFFFFu;
}

// The baseline instruction set has no population count; a byte's comes from this table.
constexpr std::array<uint8_t, 256> kBitsSet = [] {
  std::array<uint8_t, 256> bits{};
  for (uint32_t byte = 0; byte < bits.size(); ++byte) bits[byte] = std::popcount(byte);
  return bits;
}();

// Passes over `count` numbers from `at` while the buffer holds a whole step, and leaves the rest of
// them, and `at` where they start, to the caller.
[[gnu::always_inline]] inline void SkipAddressSteps(const uint8_t*& at, const uint8_t* end,
                                                    uint64_t& count) {
  for (; count > 0 && end - at >= kStepBytes; at += kStepBytes) {
    uint32_t ends = NumberEnds(at);
    const uint32_t low_ends = kBitsSet[ends & 0xFFu];
    const uint32_t found = low_ends + kBitsSet[ends >> 8];
    if (found < count) {
      count -= found;
      continue;
    }
    // The count-th end, lowest first: the last group of the last number.
    uint32_t first_group = 0;
    if (count > low_ends) {
      count -= low_ends;
      ends >>= 8;
      first_group = 8;
    }
    for (; count > 1; --count) ends &= ends - 1;
    at += 2 * (first_group + static_cast<uint32_t>(std::countr_zero(ends)) + 1);
    count = 0;
    return;
  }
}
#endif

// Reads the entry at `at` as ReadBlockEntryHead and SkipMiniblockAddresses do, from no further than
// `end`, and returns where the next one starts. Null, with `head` unspecified, where the bytes up
// to `end` do not hold it or the count is longer than kMostCountBytes.
[[gnu::always_inline]] inline const uint8_t* ReadEntryBytes(const uint8_t* at, const uint8_t* end,
                                                            uint64_t address_numbers,
                                                            BlockEntryHead& head) {
  if (end - at < static_cast<ptrdiff_t>(sizeof(GUID) + kMostCountBytes)) return nullptr;
  std::memcpy(&head.id, at, sizeof(GUID));
  at += sizeof(GUID);
  uint32_t count = 0;
  for (uint32_t shift = 0;; shift += kHeaderVarintWidth) {
    if (shift == kHeaderVarintWidth * kMostCountBytes) return nullptr;
    const uint8_t byte = *at++;
    count |= uint32_t{byte & 0x7Fu} << shift;  // the highest group wraps as the bit reader's does
    if (byte < 0x80) break;
  }
  head.record_count = count;
#if defined(__SSE2__)
  SkipAddressSteps(at, end, address_numbers);
#endif
  return BitReader::SkipVarLengthBytes<kAddressVarintWidth>(at, end, address_numbers) ? at
                                                                                      : nullptr;
}

std::unique_ptr<MiniblockPositionCacheI> MakePositionCache(PositionCacheMode mode, uint32_t blocks,
                                                           uint32_t groups, CCompStream& stream) {
  switch (mode) {
    case PositionCacheMode::kWhole:
      return std::make_unique<CSmMiniblockPosCacheSimple>(blocks, groups, stream);
    case PositionCacheMode::kPaged:
      return std::make_unique<CSmMiniblockPosCachePages>(blocks, groups, stream);
  }
  ThrowNotSupportedException();
}

}  // namespace

CSmBlockInfoIm2::CSmBlockInfoIm2(CCompStream& stream, const CSmTagAddressIm& tags,
                                 uint32_t group_count, PositionCacheMode mode)
    : group_count_(group_count) {
  if (!tags.SeekSection(stream, kBlockDirectoryTag)) return;
  const uint32_t block_count = ReadVarLengthBits(stream, kHeaderVarintWidth);
  stream.RequireRoomFor(block_count, kEntryHeadBits + kMiniblockBits * group_count);
  positions_ = MakePositionCache(mode, block_count, group_count, stream);
  block_guids_ = std::make_unique_for_overwrite<GUID[]>(block_count);
  record_counts_ = std::make_unique_for_overwrite<uint32_t[]>(block_count);
  block_count_ = block_count;

  // The cache does not read the stream while it is told the entries, so the loop may keep the
  // read position.
  const uint32_t blocks_per_run = positions_->BlocksPerRun();
  const uint64_t address_numbers = 2 * uint64_t{group_count};
  // The directory is read in order from end to end, through a buffer larger than the stream's.
  const LentReadBuffer buffer(stream, stream.GetByteAddress());
  LocalBitReader bits(stream.bits());
  uint32_t block = 0;
  uint32_t run_left = 0;
  GUID* const ids = block_guids_.get();
  uint32_t* const counts = record_counts_.get();
  const auto keep = [&](const BlockEntryHead& head, uint64_t byte_address) {
    if (run_left == 0) {
      positions_->NoteRunAddress(block / blocks_per_run, static_cast<uint32_t>(byte_address));
      run_left = blocks_per_run;
    }
    ids[block] = head.id;
    counts[block] = head.record_count;
    ++block;
    --run_left;
  };
  while (block < block_count) {
    const std::span<const uint8_t> bytes =
        bits.OutOfLine([](BitReader& at) { return at.BufferedBytes(); });
    if (!bytes.empty()) {
      const uint64_t first_address =
          bits.OutOfLine([](BitReader& at) { return at.GetBitAddress(); }) / 8;
      const uint8_t* at = bytes.data();
      const uint8_t* const end = at + bytes.size();
      BlockEntryHead head;
      for (const uint8_t* next; block < block_count; at = next) {
        next = ReadEntryBytes(at, end, address_numbers, head);
        if (!next) break;
        keep(head, first_address + static_cast<uint64_t>(at - bytes.data()));
      }
      bits.TakeBytes(static_cast<size_t>(at - bytes.data()));
      if (block == block_count) break;
    }
    // An entry that the buffer does not hold whole: the reader loads the next buffer, and fails
    // where the file ends.
    const uint64_t byte_address =
        bits.OutOfLine([](BitReader& at) { return at.GetBitAddress(); }) / 8;
    const BlockEntryHead head = ReadBlockEntryHead(bits);
    SkipMiniblockAddresses(bits, group_count);
    keep(head, byte_address);
  }
}

std::optional<uint32_t> CSmBlockInfoIm2::GetGroupPosition(uint32_t block, uint32_t group) {
  if (block >= GetBlockCount() || group >= group_count_) return std::nullopt;
  const uint32_t address = positions_->LookupPosition(block, group);
  if (address == MiniblockPositionCacheI::kUnknown) return std::nullopt;
  return address;
}

}  // namespace jvx
