// A format-2 block directory has one address for each block and group, that of a "miniblock". These
// caches keep them. Their callers keep blocks and groups in range.

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace jvx {

class CCompStream;

class MiniblockPositionCacheI {
 public:
  static constexpr uint32_t kUnknown = 0xFFFFFFFF;

  virtual ~MiniblockPositionCacheI() = default;

  // While the directory is read, in its order: where a block's entry starts, then what it holds.
  virtual void NoteEntryAddress(uint32_t block, uint32_t address) = 0;
  virtual void PutPosition(uint32_t block, uint32_t group, uint32_t address) = 0;

  virtual uint32_t LookupPosition(uint32_t block, uint32_t group) = 0;
};

// Keeps all addresses.
class CSmMiniblockPosCacheSimple final : public MiniblockPositionCacheI {
 public:
  CSmMiniblockPosCacheSimple(uint32_t block_count, uint32_t group_count)
      : group_count_(group_count), addresses_(block_count * group_count_, kUnknown) {}

  void NoteEntryAddress(uint32_t, uint32_t) override {}
  void PutPosition(uint32_t block, uint32_t group, uint32_t address) override {
    addresses_[block * group_count_ + group] = address;
  }
  uint32_t LookupPosition(uint32_t block, uint32_t group) override {
    return addresses_[block * group_count_ + group];
  }

 private:
  size_t group_count_;
  std::vector<uint32_t> addresses_;
};

// Keeps pages of up to 500 blocks by 10 groups: a tenth of them, but between 50 and 500 KB. A page
// that is missing is read again from the borrowed stream, in place of the one used least recently.
class CSmMiniblockPosCachePages final : public MiniblockPositionCacheI {
 public:
  CSmMiniblockPosCachePages(uint32_t block_count, uint32_t group_count, CCompStream& stream);

  void NoteEntryAddress(uint32_t block, uint32_t address) override;
  void PutPosition(uint32_t block, uint32_t group, uint32_t address) override;
  uint32_t LookupPosition(uint32_t block, uint32_t group) override;

  size_t slot_count() const { return slots_.size(); }

 private:
  struct Slot {
    uint32_t page = kUnknown;
    uint64_t last_use = 0;
  };

  uint32_t PageOf(uint32_t block, uint32_t group) const;
  uint32_t& AddressIn(uint32_t slot, uint32_t block, uint32_t group);
  uint32_t LoadPage(uint32_t page);

  CCompStream& stream_;
  uint32_t block_count_;
  uint32_t group_count_;
  uint32_t blocks_per_page_;
  uint32_t groups_per_page_;
  uint32_t pages_per_row_;               // a row being the pages of the same blocks
  std::vector<uint32_t> row_addresses_;  // of the entry of each row's first block
  std::vector<uint32_t> slot_of_page_;
  std::vector<Slot> slots_;
  std::vector<uint32_t> addresses_;  // slot after slot
  uint64_t use_counter_ = 0;
};

}  // namespace jvx
