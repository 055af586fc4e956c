// A format-2 block directory has one address for each block and group, that of a "miniblock". These
// caches keep them. The directory's open only walks its entries and tells the cache where runs of
// them start; a cache reads the addresses from the borrowed stream when first asked for them. Their
// callers keep blocks and groups in range.

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace jvx {

class CCompStream;

class MiniblockPositionCacheI {
 public:
  static constexpr uint32_t kUnknown = 0xFFFFFFFF;

  virtual ~MiniblockPositionCacheI() = default;

  // A cache reads the entries of a run of this many blocks at once, and runs start at multiples
  // of it. While the directory is walked it is told the byte address of each run's first entry.
  virtual uint32_t BlocksPerRun() const = 0;
  virtual void NoteRunAddress(uint32_t run, uint32_t address) = 0;

  // kUnknown when the file gives that for an address. Reads the stream, and so moves it, when
  // the address is not at hand; throws when that read fails, and reads again at the next call.
  virtual uint32_t LookupPosition(uint32_t block, uint32_t group) = 0;
  // The address where the cache holds it, else kUnknown. Reads nothing and counts as no use.
  virtual uint32_t KnownPosition(uint32_t block, uint32_t group) const = 0;
};

// Keeps all addresses, each run of blocks read at the first lookup in it.
class CSmMiniblockPosCacheSimple final : public MiniblockPositionCacheI {
 public:
  CSmMiniblockPosCacheSimple(uint32_t block_count, uint32_t group_count, CCompStream& stream);

  uint32_t BlocksPerRun() const override;
  void NoteRunAddress(uint32_t run, uint32_t address) override { run_addresses_[run] = address; }
  uint32_t LookupPosition(uint32_t block, uint32_t group) override;
  uint32_t KnownPosition(uint32_t block, uint32_t group) const override;

 private:
  void ReadRun(uint32_t run);

  CCompStream& stream_;
  uint32_t block_count_;
  size_t group_count_;
  std::vector<uint32_t> run_addresses_;  // of the entry of each run's first block
  // Of each run that has been read: group after group, block after block. Made as runs are read,
  // so that a table's first look-ups take no more fresh memory than they fill.
  std::vector<std::unique_ptr<uint32_t[]>> runs_;
};

// Keeps pages of up to 500 blocks by 10 groups: a tenth of them, but between 50 and 500 KB. A page
// that is missing is read from the borrowed stream, in place of the one used least recently.
class CSmMiniblockPosCachePages final : public MiniblockPositionCacheI {
 public:
  CSmMiniblockPosCachePages(uint32_t block_count, uint32_t group_count, CCompStream& stream);

  uint32_t BlocksPerRun() const override { return blocks_per_page_; }
  void NoteRunAddress(uint32_t row, uint32_t address) override { row_addresses_[row] = address; }
  uint32_t LookupPosition(uint32_t block, uint32_t group) override;
  uint32_t KnownPosition(uint32_t block, uint32_t group) const override;

  size_t slot_count() const { return slots_.size(); }

 private:
  struct Slot {
    uint32_t page = kUnknown;
    uint64_t last_use = 0;
  };

  uint32_t PageOf(uint32_t block, uint32_t group) const;
  size_t IndexIn(uint32_t slot, uint32_t block, uint32_t group) const;
  uint32_t& AddressIn(uint32_t slot, uint32_t block, uint32_t group) {
    return addresses_[IndexIn(slot, block, group)];
  }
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
