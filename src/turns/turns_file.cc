/*
 * Opens a turns file, checks its header and level tables at once, and decodes blocks of rows when
 * they are first asked for. A request goes from the file to its level, which finds the block by
 * bisection, takes it from its cache or decodes it, and lets the block hand out the row. The
 * levels share one stream, so a block is sought by its offset before it is decoded, while the
 * tables are read strictly in sequence.
 */
#include "turns/turns_file.h"

#include <algorithm>
#include <utility>

#include "storage/stream/comp_stream.h"
#include "turns/turns_block.h"

namespace jvx {
namespace {

constexpr uint32_t kTurnsMagic = 0x1234ABCD;
constexpr uint32_t kDataBlockSlots = 24;
constexpr uint32_t kBlockEntryBits = 4 * 32;
constexpr uint32_t kNoBlock = 0xFFFFFFFF;

// One level of the file, and the cache of its decoded blocks.
class CTurnsLevelData {
 public:
  CTurnsLevelData(CCompStream& stream, uint32_t level) : level_(level), cache_(kDataBlockSlots) {
    const uint32_t count = ReadUInt32FromStream(stream);
    // Tested before the resize, so that a damaged count fails before memory is taken for it: 1000
    // entries need 128000 bits.
    stream.RequireRoomFor(count, kBlockEntryBits);
    blocks_.resize(count);
    uint64_t rows = 0;
    for (size_t i = 0; i < count; ++i) {
      TurnsBlockEntry& block = blocks_[i];
      block.offset = ReadUInt32FromStream(stream);
      block.row_count = ReadUInt32FromStream(stream);
      block.entry_count = ReadUInt32FromStream(stream);
      block.first_row = ReadUInt32FromStream(stream);
      // Ascending and apart, so that a row is found by bisection.
      ThrowIMExceptionIfFalse(uint64_t{block.first_row} + block.row_count <= kNoTurnRow);
      // The sum fits in 32 bits, since the check before it has bounded the earlier block's end.
      // Gaps between blocks are allowed.
      ThrowIMExceptionIfFalse(i == 0 || blocks_[i - 1].first_row + blocks_[i - 1].row_count <=
                                            block.first_row);
      rows += block.row_count;
    }
    ThrowIMExceptionIfFalse(rows < kNoTurnRow);
    row_total_ = static_cast<uint32_t>(rows);
  }

  uint32_t row_total() const { return row_total_; }
  void Flush() { cache_.Clear(); }

  // The block that holds the row, or kNoBlock.
  uint32_t FindDataBlock(uint32_t row) {
    if (last_found_ < blocks_.size() && blocks_[last_found_].Covers(row)) return last_found_;
    // The bisection finds the first block that starts after the row, so the one before it is the
    // only candidate. With 10 rows from 0 and 5 from 20, row 22 gives block 1, while row 12 falls
    // in the gap and gives kNoBlock.
    const auto after = std::upper_bound(
        blocks_.begin(), blocks_.end(), row,
        [](uint32_t wanted, const TurnsBlockEntry& block) { return wanted < block.first_row; });
    if (after == blocks_.begin() || !after[-1].Covers(row)) return kNoBlock;
    return last_found_ = static_cast<uint32_t>(after - blocks_.begin() - 1);
  }

  Counted<CTurnsDataBlock> GetDataBlock(CCompStream& stream, uint32_t block) {
    if (Counted<CTurnsDataBlock> cached = cache_.Lookup<CTurnsDataBlock>(block)) return cached;
    stream.SeekByte(blocks_[block].offset);
    // Decoding happens in the constructor, so a block that throws never reaches the cache.
    auto decoded = MakeCounted<CTurnsDataBlock>(stream, level_, blocks_[block]);
    decoded->SetCache(&cache_, block);
    decoded->Load();
    return decoded;
  }

 private:
  uint32_t level_;
  std::vector<TurnsBlockEntry> blocks_;
  uint32_t row_total_ = 0;
  uint32_t last_found_ = kNoBlock;
  CSlotMachine cache_;
};

class CTurnsFile final : public CTurnsFileI, public CountedObject {
 public:
  explicit CTurnsFile(std::u16string_view path) : stream_(OpenLevelStream(path)) {
    CCompStream& stream = *stream_;
    ThrowIMExceptionIfFalse(ReadUInt32FromStream(stream) == kTurnsMagic);
    version_ = static_cast<TurnsFileVersion>(ReadUInt32FromStream(stream));
    ThrowIMExceptionIfFalse(version_ == TurnsFileVersion::kCurrent ||
                            version_ == TurnsFileVersion::kOlder);
    index_offset_ = ReadUInt32FromStream(stream);
    const uint32_t tables_offset = ReadUInt32FromStream(stream);
    ThrowIMExceptionIfFalse(tables_offset > index_offset_);
    const uint32_t level_count = ReadUInt32FromStream(stream);
    ThrowIMExceptionIfFalse(level_count != 0 && level_count != 0xFFFFFFFF);

    stream.SeekByte(tables_offset);
    stream.RequireRoomFor(level_count, 32);
    levels_.reserve(level_count);
    // Each level's table begins where the one before it ended, so the levels must be read in this
    // order.
    for (uint32_t level = 0; level < level_count; ++level) {
      levels_.push_back(std::make_unique<CTurnsLevelData>(stream, level));
    }
  }

  TurnsFileVersion GetVersion() const override { return version_; }
  uint32_t GetLevelCount() const override { return static_cast<uint32_t>(levels_.size()); }
  uint32_t GetRowCount(uint32_t level) const override {
    return level < levels_.size() ? levels_[level]->row_total() : 0;
  }

  Counted<CComplexTurnI> GetComplexTurn(uint32_t level, uint32_t row) override {
    // Covers a bad level too, since its row count is 0; levels_[level] is thus indexed only within
    // range.
    if (row >= GetRowCount(level)) return nullptr;
    CTurnsLevelData& data = *levels_[level];
    const uint32_t block = data.FindDataBlock(row);
    if (block == kNoBlock) return nullptr;
    // The Counted block is a temporary; afterwards the row itself keeps the block alive.
    return data.GetDataBlock(*stream_, block)->TakeComplexTurn(row);
  }

  Counted<CComplexTurnI> ReadComplexTurn(uint32_t level, uint32_t row) override {
    Counted<CComplexTurnI> turn = GetComplexTurn(level, row);
    ThrowIMExceptionIfFalse(static_cast<bool>(turn));
    return turn;
  }

  void FlushBlocks(uint32_t level) override {
    if (level < levels_.size()) levels_[level]->Flush();
  }

  CCompStream& SeekToIndexDirectories() override {
    stream_->SeekByte(index_offset_);
    return *stream_;
  }
  const CStreamHolder& stream() const override { return stream_; }

 private:
  CStreamHolder stream_;
  TurnsFileVersion version_ = TurnsFileVersion::kCurrent;
  uint32_t index_offset_ = 0;
  // Held by pointer, since each decoded block is given the address of its level's cache_.
  std::vector<std::unique_ptr<CTurnsLevelData>> levels_;
};

}  // namespace

Counted<CTurnsFileI> ReadTurnsFileHeader(std::u16string_view path) {
  return MakeCounted<CTurnsFile>(path);
}

}  // namespace jvx
