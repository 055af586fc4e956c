/*
 * Finds the addresses of miniblocks by reading directory entries in batches on demand. Both caches
 * turn a block and group into a batch and a place within it; a batch not held is read through
 * ReadEntries from the address noted for its first block, so that address must be noted before the
 * lookup. One cache keeps each run it reads, the other reuses a fixed number of page slots.
 * ReadEntries decodes from the stream's buffer where it can and otherwise uses a bit reader.
 */
#include "storage/format2/position_cache.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <utility>

#include "base/checked.h"
#include "storage/format2/block_directory.h"
#include "storage/stream/comp_stream.h"

namespace jvx {
namespace {

constexpr uint32_t kBlocksPerRun = 16;

constexpr uint32_t kMaxBlocksPerPage = 500;
constexpr uint32_t kMaxGroupsPerPage = 10;
constexpr uint32_t kMinBudgetBytes = 50 * 1024;
constexpr uint32_t kMaxBudgetBytes = 500 * 1024;
constexpr uint32_t kPagesPerSlot = 10;

constexpr uint32_t DivideRoundingUp(uint32_t a, uint32_t b) { return a / b + (a % b != 0); }

// Reads an address of one or two groups, or passes over the number after it, at `at`, which has
// room for both; false for a longer one.
[[gnu::always_inline]] inline bool ReadShortAddress(const uint8_t*& at, uint32_t& address) {
  // The low 15 bits of a 16-bit group are value, the top bit says that another follows. 0x8001
  // then 0x0002 give 1 | 2 << 15 = 65537.
  constexpr uint32_t kMore = 1U << kAddressVarintWidth;
  uint16_t group;
  std::memcpy(&group, at, sizeof group);
  at += sizeof group;
  address = group & (kMore - 1);
  if (group < kMore) return true;
  std::memcpy(&group, at, sizeof group);
  at += sizeof group;
  address |= uint32_t{group} << kAddressVarintWidth;
  return group < kMore;
}

// Hands `keep` the addresses of the groups from `first_group` up to `end_group` of the entry at
// `at`, from no further than `end`, and returns where the next entry starts. Null where the bytes
// do not hold the entry, or where one of its numbers is longer than ReadShortAddress reads: the
// bit reader is left to read that entry again whole.
template <typename Keep>
[[gnu::always_inline]] inline const uint8_t* ReadEntryBytes(const uint8_t* at, const uint8_t* end,
                                                            uint32_t group_count,
                                                            uint32_t first_group,
                                                            uint32_t end_group, Keep& keep) {
  // Two numbers of up to two groups, two bytes each: 8 bytes. With fewer left, even a shorter pair
  // that would fit is left to the bit reader.
  constexpr ptrdiff_t kLongestPair = 2 * 2 * sizeof(uint16_t);
  if (end - at < static_cast<ptrdiff_t>(sizeof(GUID) + kMostCountBytes)) return nullptr;
  at = SkipEntryHeadBytes(at);
  if (!at) return nullptr;
  for (uint32_t group = 0; group < group_count; ++group) {
    uint32_t address;
    uint32_t unused;
    if (end - at < kLongestPair || !ReadShortAddress(at, address) ||
        !ReadShortAddress(at, unused)) {
      return nullptr;
    }
    if (group >= first_group && group < end_group) keep(group, address);
  }
  return at;
}

// Reads `blocks` entries from the one at `entry_address` on, and hands `keep` the block (counted
// from the first read), the group and the address of each group from `first_group` up to
// `end_group`.
template <typename Keep>
void ReadEntries(CCompStream& stream, uint32_t entry_address, uint32_t blocks, uint32_t group_count,
                 uint32_t first_group, uint32_t end_group, Keep keep) {
  stream.SeekByte(entry_address);
  LocalBitReader bits(stream.bits());
  for (uint32_t block = 0; block < blocks;) {
    // Those entries that the buffer holds whole are read straight from it.
    const std::span<const uint8_t> bytes =
        bits.OutOfLine([](BitReader& at) { return at.BufferedBytes(); });
    if (!bytes.empty()) {
      const uint8_t* at = bytes.data();
      const auto keep_group = [&](uint32_t group, uint32_t address) {
        keep(block, group, address);
      };
      for (; block < blocks; ++block) {
        const uint8_t* const next = ReadEntryBytes(at, bytes.data() + bytes.size(), group_count,
                                                   first_group, end_group, keep_group);
        // `at` stays at the start of the entry that failed. Some of its groups may have reached
        // `keep` already; the bit reader hands them over again, so `keep` must allow a second call
        // for the same place.
        if (!next) break;
        at = next;
      }
      bits.TakeBytes(static_cast<size_t>(at - bytes.data()));
      // Without this the bit reader would read one entry too many.
      if (block == blocks) break;
    }
    // One entry at a time, then back to the buffer. This part gets one block further on each pass,
    // so the loop ends even if the buffer never holds a whole entry.
    SkipBlockEntryHead(bits);
    SkipMiniblockAddresses(bits, first_group);
    for (uint32_t group = first_group; group < end_group; ++group) {
      keep(block, group, ReadMiniblockAddress(bits));
    }
    SkipMiniblockAddresses(bits, group_count - end_group);
    ++block;
  }
}

}  // namespace

CSmMiniblockPosCacheSimple::CSmMiniblockPosCacheSimple(uint32_t block_count, uint32_t group_count,
                                                       CCompStream& stream)
    : stream_(stream),
      block_count_(block_count),
      group_count_(group_count),
      run_addresses_(DivideRoundingUp(block_count, kBlocksPerRun), kUnknown),
      runs_(run_addresses_.size()) {}

uint32_t CSmMiniblockPosCacheSimple::BlocksPerRun() const { return kBlocksPerRun; }

uint32_t CSmMiniblockPosCacheSimple::LookupPosition(uint32_t block, uint32_t group) {
  const uint32_t run = block / kBlocksPerRun;
  if (!runs_[run]) ReadRun(run);
  // With 3 groups, block 35 is the fourth block of run 2, and its group 1 is at 3 * 3 + 1 = 10.
  return runs_[run][block % kBlocksPerRun * group_count_ + group];
}

uint32_t CSmMiniblockPosCacheSimple::KnownPosition(uint32_t block, uint32_t group) const {
  const std::unique_ptr<uint32_t[]>& addresses = runs_[block / kBlocksPerRun];
  return addresses ? addresses[block % kBlocksPerRun * group_count_ + group] : kUnknown;
}

void CSmMiniblockPosCacheSimple::ReadRun(uint32_t run) {
  const uint32_t first_block = run * kBlocksPerRun;
  const uint32_t blocks = std::min(kBlocksPerRun, block_count_ - first_block);
  const auto groups = static_cast<uint32_t>(group_count_);
  auto addresses = std::make_unique_for_overwrite<uint32_t[]>(blocks * group_count_);
  ReadEntries(stream_, run_addresses_[run], blocks, groups, 0, groups,
              [&](uint32_t block, uint32_t group, uint32_t address) {
                addresses[block * group_count_ + group] = address;
              });
  // Stored only when complete. The array starts uninitialized, so a read that throws must leave
  // the run null, and the next lookup tries again.
  runs_[run] = std::move(addresses);
}

CSmMiniblockPosCachePages::CSmMiniblockPosCachePages(uint32_t block_count, uint32_t group_count,
                                                     CCompStream& stream)
    : stream_(stream),
      block_count_(block_count),
      group_count_(group_count),
      blocks_per_page_(std::clamp(block_count, 1U, kMaxBlocksPerPage)),
      groups_per_page_(std::clamp(group_count, 1U, kMaxGroupsPerPage)),
      pages_per_row_(DivideRoundingUp(group_count, groups_per_page_)),
      row_addresses_(DivideRoundingUp(block_count, blocks_per_page_), kUnknown) {
  // Page numbers are uint32_t, so their count must fit. The clamps above keep both page sides at 1
  // or more, which avoids division by zero for an empty table.
  const auto pages = CheckedMultiply<uint32_t>(row_addresses_.size(), pages_per_row_);
  const uint32_t page_size = blocks_per_page_ * groups_per_page_;
  const uint32_t page_bytes = page_size * sizeof(uint32_t);
  // 1000 blocks by 25 groups make 2 rows of 3 pages. A page takes 20000 bytes, so the budget
  // allows 3 to 26 slots; a tenth of 6 pages rounds up to 1, which is raised to 3.
  const uint32_t wanted = std::clamp(DivideRoundingUp(pages, kPagesPerSlot),
                                     DivideRoundingUp(kMinBudgetBytes, page_bytes),
                                     DivideRoundingUp(kMaxBudgetBytes, page_bytes));
  slots_.resize(std::min(wanted, pages));
  addresses_.resize(slots_.size() * page_size, kUnknown);
  slot_of_page_.resize(pages, kUnknown);
}

uint32_t CSmMiniblockPosCachePages::LookupPosition(uint32_t block, uint32_t group) {
  const uint32_t page = PageOf(block, group);
  const uint32_t slot = slot_of_page_[page] != kUnknown ? slot_of_page_[page] : LoadPage(page);
  // Counts from 1, so a used slot never ties with a free one, whose last_use is 0; LoadPage relies
  // on this to take free slots first.
  slots_[slot].last_use = ++use_counter_;
  return AddressIn(slot, block, group);
}

uint32_t CSmMiniblockPosCachePages::KnownPosition(uint32_t block, uint32_t group) const {
  const uint32_t slot = slot_of_page_[PageOf(block, group)];
  return slot != kUnknown ? addresses_[IndexIn(slot, block, group)] : kUnknown;
}

uint32_t CSmMiniblockPosCachePages::PageOf(uint32_t block, uint32_t group) const {
  // With 25 groups there are 3 pages to a row, so block 1234 and group 17 give 2 * 3 + 1 = 7.
  return block / blocks_per_page_ * pages_per_row_ + group / groups_per_page_;
}

size_t CSmMiniblockPosCachePages::IndexIn(uint32_t slot, uint32_t block, uint32_t group) const {
  // The remainders let a block be counted from the start of its page, as LoadPage does, or from
  // the start of the table. Slot 2, block 1234, group 17: (1000 + 234) * 10 + 7 = 12347.
  return (size_t{slot} * blocks_per_page_ + block % blocks_per_page_) * groups_per_page_ +
         group % groups_per_page_;
}

uint32_t CSmMiniblockPosCachePages::LoadPage(uint32_t page) {
  // Free slots come first.
  const auto victim = std::min_element(slots_.begin(), slots_.end(),
                                       [](Slot a, Slot b) { return a.last_use < b.last_use; });
  const auto slot = static_cast<uint32_t>(victim - slots_.begin());
  // The slot stays free if the read fails.
  if (victim->page != kUnknown) slot_of_page_[victim->page] = kUnknown;
  *victim = {};

  const uint32_t row = page / pages_per_row_;
  const uint32_t first_group = page % pages_per_row_ * groups_per_page_;
  const uint32_t end_group = std::min(group_count_, first_group + groups_per_page_);
  const uint32_t first_block = row * blocks_per_page_;
  ReadEntries(stream_, row_addresses_[row], std::min(blocks_per_page_, block_count_ - first_block),
              group_count_, first_group, end_group,
              [&](uint32_t block, uint32_t group, uint32_t address) {
                AddressIn(slot, block, group) = address;
              });
  // Only now do page and slot point at each other. last_use is still 0 and LookupPosition must
  // stamp it, or the next load would take this slot again.
  victim->page = page;
  return slot_of_page_[page] = slot;
}

}  // namespace jvx
