#include "storage/format2/block_directory.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <utility>

#include "base/exception.h"
#include "platform/vector_instructions.h"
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

#if defined(__x86_64__)
#define JVX_WIDE_STEPS "avx2,bmi,bmi2,popcnt"

// The walk is most of a table's first load. Where the processor can, it passes over the addresses
// 64 bytes at a step, and counts the ends and finds the last one with single instructions rather
// than with tables and loops.
constexpr ptrdiff_t kWideStepBytes = 64;

[[gnu::target(JVX_WIDE_STEPS), gnu::always_inline]] inline void SkipAddressWideSteps(
    const uint8_t*& at, const uint8_t* end, uint64_t& count) {
  for (; count > 0 && end - at >= kWideStepBytes; at += kWideStepBytes) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32));
    // Packing works within each half of the registers, and the lanes come back in order when
    // the four quarters of the result are swapped round.
    const __m256i signs = _mm256_permute4x64_epi64(_mm256_packs_epi16(low, high), 0xD8);
    const auto ends = ~static_cast<uint32_t>(_mm256_movemask_epi8(signs));
    const auto found = static_cast<uint32_t>(_mm_popcnt_u32(ends));
    if (found < count) {
      count -= found;
      continue;
    }
    // The count-th end, lowest first: the last group of the last number.
    const uint32_t last = _tzcnt_u32(_pdep_u32(1U << (count - 1), ends));
    at += 2 * (last + 1);
    count = 0;
    return;
  }
}
#endif

// Reads the head of the entry at `at`, which has room for kMostCountBytes of count, and returns
// where its addresses start; null where its count is longer.
[[gnu::always_inline]] inline const uint8_t* ReadEntryHeadBytes(const uint8_t* at,
                                                                BlockEntryHead& head) {
  std::memcpy(&head.id, at, sizeof(GUID));
  at += sizeof(GUID);
  // Most counts take one or two bytes.
  if (at[0] < 0x80) {
    head.record_count = at[0];
    return at + 1;
  }
  if (at[1] < 0x80) {
    head.record_count = (at[0] & 0x7Fu) | uint32_t{at[1]} << kHeaderVarintWidth;
    return at + 2;
  }
  uint32_t count = 0;
  for (uint32_t shift = 0;; shift += kHeaderVarintWidth) {
    if (shift == kHeaderVarintWidth * kMostCountBytes) return nullptr;
    const uint8_t byte = *at++;
    count |= uint32_t{byte & 0x7Fu} << shift;  // the highest group wraps as the bit reader's does
    if (byte < 0x80) break;
  }
  head.record_count = count;
  return at;
}

// Reads the entry at `at` as ReadBlockEntryHead and SkipMiniblockAddresses do, from no further than
// `end`, and returns where the next one starts. Null, with `head` unspecified, where the bytes up
// to `end` do not hold it or the count is longer than kMostCountBytes.
[[gnu::always_inline]] inline const uint8_t* ReadEntryBytes(const uint8_t* at, const uint8_t* end,
                                                            uint64_t address_numbers,
                                                            BlockEntryHead& head) {
  if (end - at < static_cast<ptrdiff_t>(sizeof(GUID) + kMostCountBytes)) return nullptr;
  at = ReadEntryHeadBytes(at, head);
  if (!at) return nullptr;
#if defined(__SSE2__)
  SkipAddressSteps(at, end, address_numbers);
#endif
  return BitReader::SkipVarLengthBytes<kAddressVarintWidth>(at, end, address_numbers) ? at
                                                                                      : nullptr;
}

// Whether the 16 bytes at `stored` are `id`, as a file stores it. Compared in two words, as a
// call to memcmp would cost the walk more than the comparison.
[[gnu::always_inline]] inline bool IsId(const GUID& id, const uint8_t* stored) {
  static_assert(sizeof(GUID) == 2 * sizeof(uint64_t));
  uint64_t own[2];
  uint64_t wanted[2];
  std::memcpy(own, &id, sizeof own);
  std::memcpy(wanted, stored, sizeof wanted);
  return ((own[0] ^ wanted[0]) | (own[1] ^ wanted[1])) == 0;
}

// Where the walk keeps the ids of the blocks that differ from those given to match, for the spatial
// index to look for once the directory is read. The walk keeps none where nobody asks for them.
struct KeptIds {
  std::unique_ptr<GUID[]>& ids;
  uint32_t count;
};

// Out of the walk's way, as most blocks match, and as its state would otherwise leave registers.
[[gnu::noinline]] void KeepId(KeptIds& kept, uint32_t block, const GUID& id) {
  if (!kept.ids) kept.ids = std::make_unique_for_overwrite<GUID[]>(kept.count);
  kept.ids[block] = id;
}

// Where the walk writes the heads of the entries that it passes, and tells the cache where each
// run starts. Copied into the loops that use it, so that its state stays in registers.
class EntryHeads {
 public:
  EntryHeads(uint32_t* counts, MiniblockPositionCacheI& positions,
             std::span<const uint8_t> ids_to_match, KeptIds* kept)
      : match_at_(ids_to_match.data()),
        match_end_(match_at_ + ids_to_match.size() / sizeof(GUID) * sizeof(GUID)),
        kept_(kept),
        counts_(counts),
        positions_(&positions),
        blocks_per_run_(positions.BlocksPerRun()) {}

  uint32_t block() const { return block_; }
  // Where the ids to match stopped matching, or where they end.
  const uint8_t* match_at() const { return match_at_; }

  [[gnu::always_inline]] void Keep(const BlockEntryHead& head, uint64_t byte_address) {
    if (run_left_ == 0) {
      positions_->NoteRunAddress(block_ / blocks_per_run_, static_cast<uint32_t>(byte_address));
      run_left_ = blocks_per_run_;
    }
    counts_[block_] = head.record_count;
    if (match_at_ != match_end_ && IsId(head.id, match_at_)) [[likely]] {
      match_at_ += sizeof(GUID);
    } else {
      match_end_ = match_at_;  // the ids match no further than the first block that differs
      if (kept_) KeepId(*kept_, block_, head.id);
    }
    ++block_;
    --run_left_;
  }

 private:
  const uint8_t* match_at_;
  const uint8_t* match_end_;
  KeptIds* kept_;
  uint32_t* counts_;
  MiniblockPositionCacheI* positions_;
  uint32_t blocks_per_run_;
  uint32_t block_ = 0;
  uint32_t run_left_ = 0;
};

// Keeps the entries that lie whole in `bytes`, which start at `byte_address` in the file, until
// there are `block_count`, and returns how many bytes they take.
size_t ReadEntriesBytes(std::span<const uint8_t> bytes, uint64_t byte_address,
                        uint64_t address_numbers, uint32_t block_count, EntryHeads& kept) {
  EntryHeads heads = kept;
  const uint8_t* at = bytes.data();
  for (BlockEntryHead head; heads.block() < block_count;) {
    const uint8_t* const next =
        ReadEntryBytes(at, bytes.data() + bytes.size(), address_numbers, head);
    if (!next) break;
    heads.Keep(head, byte_address + static_cast<uint64_t>(at - bytes.data()));
    at = next;
  }
  kept = heads;
  return static_cast<size_t>(at - bytes.data());
}

#if defined(__x86_64__)
[[gnu::target(JVX_WIDE_STEPS), gnu::always_inline]] inline const uint8_t* ReadEntryBytesWide(
    const uint8_t* at, const uint8_t* end, uint64_t address_numbers, BlockEntryHead& head) {
  if (end - at < static_cast<ptrdiff_t>(sizeof(GUID) + kMostCountBytes)) return nullptr;
  at = ReadEntryHeadBytes(at, head);
  if (!at) return nullptr;
  SkipAddressWideSteps(at, end, address_numbers);
  return BitReader::SkipVarLengthBytes<kAddressVarintWidth>(at, end, address_numbers) ? at
                                                                                      : nullptr;
}

// As ReadEntriesBytes, where the processor has the wide steps.
[[gnu::target(JVX_WIDE_STEPS)]] size_t ReadEntriesBytesWide(std::span<const uint8_t> bytes,
                                                            uint64_t byte_address,
                                                            uint64_t address_numbers,
                                                            uint32_t block_count,
                                                            EntryHeads& kept) {
  EntryHeads heads = kept;
  const uint8_t* at = bytes.data();
  for (BlockEntryHead head; heads.block() < block_count;) {
    const uint8_t* const next =
        ReadEntryBytesWide(at, bytes.data() + bytes.size(), address_numbers, head);
    if (!next) break;
    heads.Keep(head, byte_address + static_cast<uint64_t>(at - bytes.data()));
    at = next;
  }
  kept = heads;
  return static_cast<size_t>(at - bytes.data());
}

bool HasWideSteps() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}
#else
bool HasWideSteps() { return false; }

size_t ReadEntriesBytesWide(std::span<const uint8_t> bytes, uint64_t byte_address,
                            uint64_t address_numbers, uint32_t block_count, EntryHeads& kept) {
  return ReadEntriesBytes(bytes, byte_address, address_numbers, block_count, kept);
}
#endif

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
                                 uint32_t group_count, PositionCacheMode mode,
                                 std::optional<std::span<const uint8_t>> ids_to_match, Steps steps)
    : group_count_(group_count) {
  const std::optional<uint32_t> address = tags.Lookup({.Data1 = kBlockDirectoryTag});
  if (!address) return;
  // The directory is read in order from end to end, its count too, through a buffer larger than
  // the stream's, lent before the stream goes there so that the first read fills it. It is made
  // before the lists that outlive it, so that the room it leaves serves what the table makes next
  // rather than being handed back to the system and asked for again.
  const LentReadBuffer buffer(stream, *address);
  const uint32_t block_count = ReadVarLengthBits(stream, kHeaderVarintWidth);
  stream.RequireRoomFor(block_count, kEntryHeadBits + kMiniblockBits * group_count);
  positions_ = MakePositionCache(mode, block_count, group_count, stream);
  record_counts_.resize(size_t{block_count} + 1);  // each count written by the walk
  record_counts_[0] = 0;
  block_count_ = block_count;
  if (ids_to_match) ids_to_match_ = *ids_to_match;

  const uint64_t address_numbers = 2 * uint64_t{group_count};
  const bool wide = steps == Steps::kWidest && HasWideSteps();
  const auto read_entries = [&](std::span<const uint8_t> bytes, uint64_t byte_address,
                                EntryHeads& heads) {
    return wide ? ReadEntriesBytesWide(bytes, byte_address, address_numbers, block_count, heads)
                : ReadEntriesBytes(bytes, byte_address, address_numbers, block_count, heads);
  };
  KeptIds kept = {block_ids_, block_count};
  EntryHeads heads(record_counts_.data() + 1, *positions_, ids_to_match_,
                   ids_to_match ? &kept : nullptr);
  // The cache does not read the stream while it is told the entries, so the loop may keep the
  // read position.
  LocalBitReader bits(stream.bits());
  while (heads.block() < block_count) {
    const std::span<const uint8_t> bytes =
        bits.OutOfLine([](BitReader& at) { return at.BufferedBytes(); });
    if (!bytes.empty()) {
      const uint64_t byte_address =
          bits.OutOfLine([](BitReader& at) { return at.GetBitAddress(); }) / 8;
      bits.TakeBytes(read_entries(bytes, byte_address, heads));
      if (heads.block() == block_count) break;
    }
    // An entry that the buffer does not hold whole: the reader loads the next buffer, and fails
    // where the file ends.
    const uint64_t byte_address =
        bits.OutOfLine([](BitReader& at) { return at.GetBitAddress(); }) / 8;
    const BlockEntryHead head = ReadBlockEntryHead(bits);
    SkipMiniblockAddresses(bits, group_count);
    heads.Keep(head, byte_address);
  }
  matched_blocks_ = static_cast<uint32_t>((heads.match_at() - ids_to_match_.data()) / sizeof(GUID));
}

BlockGuids CSmBlockInfoIm2::block_guids() const {
  const std::span<const uint8_t> matched =
      ids_to_match_.first(size_t{matched_blocks_} * sizeof(GUID));
  return {matched, block_ids_.get(),
          (block_ids_ || matched_blocks_ == block_count_) ? block_count_ : 0};
}

void CSmBlockInfoIm2::DropBlockGuids() {
  block_ids_.reset();
  ids_to_match_ = {};
  matched_blocks_ = 0;
}

std::optional<uint32_t> CSmBlockInfoIm2::GetGroupPosition(uint32_t block, uint32_t group) {
  if (block >= GetBlockCount() || group >= group_count_) return std::nullopt;
  const uint32_t address = positions_->LookupPosition(block, group);
  if (address == MiniblockPositionCacheI::kUnknown) return std::nullopt;
  return address;
}

std::optional<uint32_t> CSmBlockInfoIm2::GetKnownGroupPosition(uint32_t block,
                                                               uint32_t group) const {
  if (block >= GetBlockCount() || group >= group_count_) return std::nullopt;
  const uint32_t address = positions_->KnownPosition(block, group);
  if (address == MiniblockPositionCacheI::kUnknown) return std::nullopt;
  return address;
}

}  // namespace jvx
