#include "storage/format2/position_cache.h"

#include <algorithm>

#include "base/checked.h"
#include "storage/format2/block_directory.h"
#include "storage/stream/comp_stream.h"

namespace jvx {
namespace {

constexpr uint32_t kMaxBlocksPerPage = 500;
constexpr uint32_t kMaxGroupsPerPage = 10;
constexpr uint32_t kMinBudgetBytes = 50 * 1024;
constexpr uint32_t kMaxBudgetBytes = 500 * 1024;
constexpr uint32_t kPagesPerSlot = 10;

constexpr uint32_t DivideRoundingUp(uint32_t a, uint32_t b) { return a / b + (a % b != 0); }

}  // namespace

CSmMiniblockPosCachePages::CSmMiniblockPosCachePages(uint32_t block_count, uint32_t group_count,
                                                     CCompStream& stream)
    : stream_(stream),
      block_count_(block_count),
      group_count_(group_count),
      blocks_per_page_(std::clamp(block_count, 1U, kMaxBlocksPerPage)),
      groups_per_page_(std::clamp(group_count, 1U, kMaxGroupsPerPage)),
      pages_per_row_(DivideRoundingUp(group_count, groups_per_page_)),
      row_addresses_(DivideRoundingUp(block_count, blocks_per_page_), kUnknown) {
  const auto pages = CheckedMultiply<uint32_t>(row_addresses_.size(), pages_per_row_);
  const uint32_t page_size = blocks_per_page_ * groups_per_page_;
  const uint32_t page_bytes = page_size * sizeof(uint32_t);
  const uint32_t wanted = std::clamp(DivideRoundingUp(pages, kPagesPerSlot),
                                     DivideRoundingUp(kMinBudgetBytes, page_bytes),
                                     DivideRoundingUp(kMaxBudgetBytes, page_bytes));
  slots_.resize(std::min(wanted, pages));
  addresses_.resize(slots_.size() * page_size, kUnknown);

  // The first pages are kept as the directory is read.
  slot_of_page_.resize(pages, kUnknown);
  for (uint32_t slot = 0; slot < slots_.size(); ++slot) {
    slots_[slot].page = slot;
    slot_of_page_[slot] = slot;
  }
}

void CSmMiniblockPosCachePages::NoteEntryAddress(uint32_t block, uint32_t address) {
  if (block % blocks_per_page_ == 0) row_addresses_[block / blocks_per_page_] = address;
}

void CSmMiniblockPosCachePages::PutPosition(uint32_t block, uint32_t group, uint32_t address) {
  const uint32_t slot = slot_of_page_[PageOf(block, group)];
  if (slot != kUnknown) AddressIn(slot, block, group) = address;
}

uint32_t CSmMiniblockPosCachePages::LookupPosition(uint32_t block, uint32_t group) {
  const uint32_t page = PageOf(block, group);
  const uint32_t slot = slot_of_page_[page] != kUnknown ? slot_of_page_[page] : LoadPage(page);
  slots_[slot].last_use = ++use_counter_;
  return AddressIn(slot, block, group);
}

uint32_t CSmMiniblockPosCachePages::PageOf(uint32_t block, uint32_t group) const {
  return block / blocks_per_page_ * pages_per_row_ + group / groups_per_page_;
}

uint32_t& CSmMiniblockPosCachePages::AddressIn(uint32_t slot, uint32_t block, uint32_t group) {
  return addresses_[(slot * blocks_per_page_ + block % blocks_per_page_) * groups_per_page_ +
                    group % groups_per_page_];
}

uint32_t CSmMiniblockPosCachePages::LoadPage(uint32_t page) {
  const auto victim = std::min_element(slots_.begin(), slots_.end(),
                                       [](Slot a, Slot b) { return a.last_use < b.last_use; });
  const auto slot = static_cast<uint32_t>(victim - slots_.begin());
  // The slot stays free if the read fails.
  if (victim->page != kUnknown) slot_of_page_[victim->page] = kUnknown;
  *victim = {};

  const uint32_t row = page / pages_per_row_;
  const uint32_t first_group = page % pages_per_row_ * groups_per_page_;
  const uint32_t blocks = std::min(blocks_per_page_, block_count_ - row * blocks_per_page_);
  stream_.SeekByte(row_addresses_[row]);
  LocalBitReader bits(stream_.bits());
  for (uint32_t block = 0; block < blocks; ++block) {
    ReadBlockEntryHead(bits);
    for (uint32_t group = 0; group < group_count_; ++group) {
      const uint32_t address = ReadMiniblockAddress(bits);
      if (group - first_group < groups_per_page_) AddressIn(slot, block, group) = address;
    }
  }
  victim->page = page;
  return slot_of_page_[page] = slot;
}

}  // namespace jvx
