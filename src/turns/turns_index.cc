/*
 * Finds the rows of turn data that belong to a directed edge and hands them on as browsers or as
 * entries of a cursor. Each level has four sections of records sorted by key; a question picks a
 * block from a section's directory, decodes or reuses it, and takes what it needs from the records
 * of the key. The directories are read once, in sequence, from the stream that all later block
 * reads share. FindSingleElement asks the element sections of the next level and then brings the
 * browsers down, so the levels are linked as they are read.
 */
#include "turns/turns_index.h"

#include <algorithm>
#include <span>
#include <utility>

#include "network/files/coded_values.h"
#include "storage/codec/num_len.h"
#include "storage/stream/comp_stream.h"
#include "turns/positions.h"

namespace jvx {
namespace {

constexpr uint32_t kNoBlock = 0xFFFFFFFF;
// Caps the key index of a block at 16384 numbers, or 64 KB; blocks with a wider span of keys are
// searched by bisection.
constexpr uint32_t kMaxKeyIndexSpan = 16384;
constexpr uint32_t kMaxCandidates = 0xFFFF;

struct DirectoryEntry {
  uint32_t offset = 0;
  uint32_t record_count = 0;
  uint32_t list_length = 0;  // of the fourth section's row list
  DirectedEdge first_key = 0;
  DirectedEdge last_key = 0;

  bool Holds(DirectedEdge key) const { return key >= first_key && key <= last_key; }
};

// The first section: the rows whose second street is the key and whose first is the partner.
struct PairRecord {
  DirectedEdge key;
  DirectedEdge partner;
  uint32_t row;
  TurnFlag flag;
  CTurnsCursor::Kind kind;
  uint32_t count;
};

// The single-elements sections: rows that begin or end on the key edge.
struct ElementRecord {
  DirectedEdge key;
  StretchF part;
  SingleElementKind kind;
  uint32_t row;
  uint32_t count;
};

// The fourth section: the rows that use the key edge, as a stretch of the block's row list.
struct ListRecord {
  DirectedEdge key;
  uint32_t list_start;
  uint32_t list_count;
};

// What a question keeps of an element record. It is a copy, because the block that holds the
// record may be gone once CollectSingleElements returns.
struct RowRange {
  uint32_t row;
  uint32_t count;
};

// A decoded block of one section. Record sets the layout, with a Decode of its own for each kind;
// the checks and the search by key are shared.
template <typename Record>
class CTurnsIndexBlock final : public CCacheableObject {
 public:
  CTurnsIndexBlock(CCompStream& stream, const DirectoryEntry& entry, TurnsFileVersion version) {
    Decode(stream, entry, version);
    for (size_t i = 0; i < records_.size(); ++i) {
      // The directory chose this block by its key range, and both searches below need ascending
      // keys, so a record that breaks either rule fails the whole block.
      ThrowIMExceptionIfFalse(entry.Holds(records_[i].key));
      ThrowIMExceptionIfFalse(i == 0 || records_[i - 1].key <= records_[i].key);
    }
    if (!records_.empty()) BuildKeyIndex();
  }

  // The records of the key, which lie together.
  std::span<const Record> RecordsOf(DirectedEdge key) const {
    const std::optional<uint32_t> first = FindFirstKey(key);
    if (!first) return {};
    uint32_t end = *first;
    while (end < records_.size() && records_[end].key == key) ++end;
    // A view into records_: the caller must hold the block for as long as it uses the span.
    return std::span(records_).subspan(*first, end - *first);
  }
  std::span<const uint32_t> RowsOf(const ListRecord& record) const {
    return std::span(rows_).subspan(record.list_start, record.list_count);
  }

 private:
  void Decode(CCompStream& stream, const DirectoryEntry& entry, TurnsFileVersion version);

  void BuildKeyIndex() {
    // Widened first, since the keys 0 and 0xFFFFFFFF span 2^32 values, which would wrap to 0 in 32
    // bits.
    const uint64_t span = uint64_t{records_.back().key} - records_.front().key + 1;
    if (span > kMaxKeyIndexSpan) return;
    key_index_.assign(span, kNoBlock);
    // Runs backwards so that the first record of a key is written last and stays. Keys 10, 10, 12
    // give 0, kNoBlock, 2.
    for (uint32_t i = static_cast<uint32_t>(records_.size()); i-- > 0;) {
      key_index_[records_[i].key - records_.front().key] = i;
    }
  }

  std::optional<uint32_t> FindFirstKey(DirectedEdge key) const {
    if (records_.empty()) return std::nullopt;
    if (!key_index_.empty()) {
      const uint32_t offset = key - records_.front().key;
      // For a key below the first the offset has wrapped, so the key itself is compared as well.
      if (key < records_.front().key || offset >= key_index_.size()) return std::nullopt;
      const uint32_t first = key_index_[offset];
      return first == kNoBlock ? std::nullopt : std::optional(first);
    }
    const auto found = std::lower_bound(
        records_.begin(), records_.end(), key,
        [](const Record& record, DirectedEdge wanted) { return record.key < wanted; });
    if (found == records_.end() || found->key != key) return std::nullopt;
    return static_cast<uint32_t>(found - records_.begin());
  }

  std::vector<Record> records_;
  std::vector<uint32_t> rows_;       // the fourth section's row list
  std::vector<uint32_t> key_index_;  // by key - first key: the first record, or kNoBlock
};

template <>
void CTurnsIndexBlock<PairRecord>::Decode(CCompStream& stream, const DirectoryEntry& entry,
                                          TurnsFileVersion) {
  stream.RequireRoomFor(entry.record_count, 2);  // the flag and the kind
  CNumLenDecompressor keys, rows, counts;
  StartDecoding(stream, keys, rows, counts);
  records_.resize(CheckedArrayLength<PairRecord>(entry.record_count));
  LocalBitReader bits(stream.bits());
  for (PairRecord& record : records_) {
    // Key and partner share one decoder, and all fields come from one run of bits, so the reads
    // must keep this order.
    record.key = keys.Next(bits);
    record.partner = keys.Next(bits);
    record.flag = bits.ReadBit() ? TurnFlag::kExitFirst : TurnFlag::kEntryFirst;
    record.kind = bits.ReadBit() ? CTurnsCursor::Kind::kSimple : CTurnsCursor::Kind::kComplex;
    record.row = rows.Next(bits);
    record.count = counts.Next(bits);
    ThrowIMExceptionIfFalse(record.count <= kMaxCandidates);
  }
}

template <>
void CTurnsIndexBlock<ElementRecord>::Decode(CCompStream& stream, const DirectoryEntry& entry,
                                             TurnsFileVersion) {
  stream.RequireRoomFor(entry.record_count, 1);  // the kind
  CNumLenDecompressor keys, positions, rows, counts;
  StartDecoding(stream, keys, positions, rows, counts);
  records_.resize(CheckedArrayLength<ElementRecord>(entry.record_count));
  LocalBitReader bits(stream.bits());
  for (ElementRecord& record : records_) {
    record.key = keys.Next(bits);
    record.part.from = DecodeTurnPosition(positions.Next(bits));
    record.part.to = DecodeTurnPosition(positions.Next(bits));
    record.kind = bits.ReadBit() ? SingleElementKind::kStart : SingleElementKind::kEnd;
    record.row = rows.Next(bits);
    record.count = counts.Next(bits);
  }
}

template <>
void CTurnsIndexBlock<ListRecord>::Decode(CCompStream& stream, const DirectoryEntry& entry,
                                          TurnsFileVersion version) {
  CNumLenDecompressor keys, extras, starts, counts;
  if (version == TurnsFileVersion::kOlder) {
    StartDecoding(stream, keys, starts, counts);
  } else {
    StartDecoding(stream, keys, extras, starts, counts);
  }
  records_.resize(CheckedArrayLength<ListRecord>(entry.record_count));
  {
    // The reader's scope ends before DecodeNumbers reads the row list from the same stream.
    LocalBitReader bits(stream.bits());
    for (ListRecord& record : records_) {
      record.key = keys.Next(bits);
      // Its value is not used, but it must be read to reach the list start behind it.
      if (version != TurnsFileVersion::kOlder) extras.Next(bits);
      record.list_start = starts.Next(bits);
      record.list_count = counts.Next(bits);
      // With a list of 10 rows, a start of 8 and a count of 3 throw, as 11 is more than 10; RowsOf
      // relies on this.
      ThrowIMExceptionIfFalse(uint64_t{record.list_start} + record.list_count <= entry.list_length);
    }
  }
  rows_ = DecodeNumbers<CNumLenDecompressor>(stream, entry.list_length);
}

// One section of a level's index, with the cache of its decoded blocks.
template <typename Record>
class CTurnsBlockSection {
 public:
  using Block = CTurnsIndexBlock<Record>;

  CTurnsBlockSection(CCompStream& stream, uint32_t slots, bool with_list_lengths) : cache_(slots) {
    const uint32_t count = ReadUInt32FromStream(stream);
    stream.RequireRoomFor(count, (with_list_lengths ? 5 : 4) * 32);
    directory_.resize(count);
    for (size_t i = 0; i < count; ++i) {
      DirectoryEntry& entry = directory_[i];
      entry.offset = ReadUInt32FromStream(stream);
      entry.record_count = ReadUInt32FromStream(stream);
      if (with_list_lengths) entry.list_length = ReadUInt32FromStream(stream);
      entry.first_key = ReadUInt32FromStream(stream);
      entry.last_key = ReadUInt32FromStream(stream);
      ThrowIMExceptionIfFalse(entry.first_key <= entry.last_key);
      ThrowIMExceptionIfFalse(i == 0 || directory_[i - 1].last_key <= entry.first_key);
    }
  }

  bool IsEmpty() const { return directory_.empty(); }
  void Flush() { cache_.Clear(); }

  // The records of the key. `remembered` is the block that the last search of its kind found; it
  // shortens the next. `block` keeps the records alive.
  std::span<const Record> Find(CTurnsFileI& file, DirectedEdge key, uint32_t& remembered,
                               Counted<Block>& block) {
    const uint32_t index = FindSectionBlock(key, remembered);
    if (index == kNoBlock) return {};
    // Set only on a hit, so a key without a block leaves the last good guess in place.
    remembered = index;
    block = EnsureSectionBlock(file, index);
    return block->RecordsOf(key);
  }

 private:
  uint32_t FindSectionBlock(DirectedEdge key, uint32_t remembered) const {
    if (remembered < directory_.size() && directory_[remembered].Holds(key)) return remembered;
    const auto after = std::upper_bound(
        directory_.begin(), directory_.end(), key,
        [](DirectedEdge wanted, const DirectoryEntry& entry) { return wanted < entry.first_key; });
    if (after == directory_.begin() || !after[-1].Holds(key)) return kNoBlock;
    return static_cast<uint32_t>(after - directory_.begin() - 1);
  }

  Counted<Block> EnsureSectionBlock(CTurnsFileI& file, uint32_t index) {
    if (Counted<Block> cached = cache_.Lookup<Block>(index)) return cached;
    CCompStream& stream = *file.stream();
    stream.SeekByte(directory_[index].offset);
    auto block = MakeCounted<Block>(stream, directory_[index], file.GetVersion());
    block->SetCache(&cache_, index);
    block->Load();
    return block;
  }

  std::vector<DirectoryEntry> directory_;
  CSlotMachine cache_;
};

// Remembered blocks, one for each flag or kind.
struct Remembered {
  uint32_t set = kNoBlock;
  uint32_t clear = kNoBlock;

  // Returns a reference, so that Find can write the block it found back into the slot. Callers
  // pass true for kExitFirst or kStart.
  uint32_t& For(bool flag) { return flag ? set : clear; }
};

}  // namespace

class CTurnsIndexIm final : public CTurnsIndexI {
 public:
  // Each section reads its directory from where the one before it stopped. Members are initialised
  // in the order of their declaration, not of this list, so the four fields must stay declared in
  // the file's order.
  CTurnsIndexIm(CCompStream& stream, uint32_t level, Counted<CTurnsFileI> file)
      : file_(std::move(file)),
        level_(level),
        pairs_(stream, 16, false),
        first_elements_(stream, 16, false),
        second_elements_(stream, 10, false),
        lists_(stream, 16, true) {}

  void SetNextLevel(CTurnsIndexIm* next) { next_ = next; }

  bool FindTurn(DirectedEdge key, TurnFlag flag, CTurnsCursor& cursor) override {
    Counted<CTurnsIndexBlock<PairRecord>> block;
    const bool set = flag == TurnFlag::kExitFirst;
    const auto records = pairs_.Find(*file_, key, remembered_pairs_.For(set), block);
    // Tested before the cursor is touched: on false it keeps what it held.
    if (std::none_of(records.begin(), records.end(),
                     [flag](const PairRecord& record) { return record.flag == flag; })) {
      return false;
    }
    cursor.file_ = file_;
    cursor.level_ = level_;
    cursor.key_ = key;
    cursor.entries_.clear();
    // The entries are copies, so the cursor does not need the block. Records flagged entry, exit,
    // entry give two entries for kEntryFirst.
    for (const PairRecord& record : records) {
      if (record.flag != flag) continue;
      cursor.entries_.push_back({record.partner, record.kind, record.row, record.count});
    }
    return true;
  }

  bool FindSingleElement(DirectedEdge key, float position, SingleElementKind kind,
                         CCTBrowserCollection& browsers) override;
  bool GetBrowsers(DirectedEdge key, SingleElementKind kind,
                   CCTBrowserCollection& browsers) override;

  bool FindFourth(DirectedEdge key, CCTBrowserCollection& browsers) override {
    browsers.clear();
    Counted<CTurnsIndexBlock<ListRecord>> block;
    const auto records = lists_.Find(*file_, key, remembered_list_, block);
    // Only the first record of the key is used. Its list may be empty, and then the answer is true
    // with no browsers.
    if (records.empty()) return false;
    for (const uint32_t row : block->RowsOf(records.front())) {
      browsers.push_back(pool_.Take(file_, level_, row, 1));
    }
    return true;
  }

  Counted<CCTBrowserI> GetElementBrowser(uint32_t row) override {
    if (row >= file_->GetRowCount(level_)) return nullptr;
    return pool_.Take(file_, level_, row, 1);
  }

  void ReleaseRows() override { pool_.ReleaseRows(); }

  const Counted<CTurnsFileI>& GetTurnsFile() const override { return file_; }

  void FlushSections() override {
    pairs_.Flush();
    second_elements_.Flush();
    lists_.Flush();
    // FindSingleElement on this level reads the element sections of the next, so they are flushed
    // here. This level's own first_elements_ is left to the level below, which is the one that
    // asks it.
    if (next_) {
      next_->first_elements_.Flush();
      next_->second_elements_.Flush();
    }
    file_->FlushBlocks(level_);
    pool_.ReleaseRows();  // so that the blocks go now
  }

 private:
  // The rows of the key and kind in a single-elements section whose part fits `keep`.
  template <typename Keep>
  void CollectSingleElements(CTurnsBlockSection<ElementRecord>& section, Remembered& remembered,
                             DirectedEdge key, SingleElementKind kind, Keep keep,
                             std::vector<RowRange>& rows) {
    if (section.IsEmpty()) return;
    Counted<CTurnsIndexBlock<ElementRecord>> block;
    const bool start = kind == SingleElementKind::kStart;
    for (const ElementRecord& record : section.Find(*file_, key, remembered.For(start), block)) {
      // A key can have records of both kinds; the kind passed to For only picks which remembered
      // block to start from.
      if (record.kind == kind && keep(record.part)) rows.push_back({record.row, record.count});
    }
  }

  Counted<CTurnsFileI> file_;
  uint32_t level_;
  CTurnsIndexIm* next_ = nullptr;  // of the level above; it belongs to the same database
  CTurnsBlockSection<PairRecord> pairs_;
  CTurnsBlockSection<ElementRecord> first_elements_;   // filled by the level below
  CTurnsBlockSection<ElementRecord> second_elements_;  // rows on one edge alone
  CTurnsBlockSection<ListRecord> lists_;
  Remembered remembered_pairs_;
  Remembered remembered_first_elements_;
  Remembered remembered_second_elements_;
  uint32_t remembered_list_ = kNoBlock;
  std::vector<RowRange> rows_;  // of one question, kept for its room
  CCTBrowserPool pool_;
};

bool CTurnsIndexIm::GetBrowsers(DirectedEdge key, SingleElementKind kind,
                                CCTBrowserCollection& browsers) {
  browsers.clear();
  rows_.clear();
  CollectSingleElements(
      second_elements_, remembered_second_elements_, key, kind, [](StretchF) { return true; },
      rows_);
  if (rows_.empty()) return false;
  for (const RowRange range : rows_) {
    Counted<CCTBrowserI> browser = pool_.TakeRewound(file_, level_, range.row, range.count);
    // These rows lie on one edge alone, so a single step with the key must complete them; others
    // are dropped.
    if (browser->Step(key) == BrowserStep::kComplete) browsers.push_back(std::move(browser));
  }
  return true;
}

bool CTurnsIndexIm::FindSingleElement(DirectedEdge key, float position, SingleElementKind kind,
                                      CCTBrowserCollection& browsers) {
  browsers.clear();
  if (!next_) return false;
  const float ahead = position + kTurnTolerance;
  const float behind = position - kTurnTolerance;
  const bool start = kind == SingleElementKind::kStart;
  rows_.clear();
  // Only the end of the part is tested here. With position 40 and, say, a tolerance of 1, a start
  // row needs a part that ends above 41, and an end row one that ends below 39.
  next_->CollectSingleElements(
      next_->second_elements_, next_->remembered_second_elements_, key, kind,
      [&](StretchF part) { return start ? part.to > ahead : behind > part.to; }, rows_);
  // Here the shifted position must lie strictly inside the part. With the same numbers a start
  // part from 20 to 60 fits, since 41 lies between. For an end row the test can hold only when
  // from is greater than to: 60 to 20 fits for 39, 20 to 60 does not.
  next_->CollectSingleElements(
      next_->first_elements_, next_->remembered_first_elements_, key, kind,
      [&](StretchF part) {
        return start ? ahead > part.from && part.to > ahead
                     : part.from > behind && behind > part.to;
      },
      rows_);

  for (const RowRange range : rows_) {
    Counted<CCTBrowserI> browser =
        pool_.TakeRewound(next_->file_, next_->level_, range.row, range.count);
    BrowserStep step = browser->Step(key);
    // After a partial step the key alone does not settle the match, so the position decides. Any
    // other step but kNoMatch is kept as it is.
    if (step == BrowserStep::kPartial) {
      step = browser->StepPosition(position) == BrowserStep::kMatched ? BrowserStep::kMatched
                                                                      : BrowserStep::kNoMatch;
    }
    if (step != BrowserStep::kNoMatch) browsers.push_back(std::move(browser));
  }
  // The browsers were taken on the next level, while the caller asked on this one. They go down
  // only after the misses are dropped, and one that cannot throws.
  for (const Counted<CCTBrowserI>& browser : browsers) ThrowIMExceptionIfFalse(browser->Down());
  return !browsers.empty();
}

CTurnsCursor::Found CTurnsCursor::GetBrowser(DirectedEdge edge) const {
  for (const Entry& entry : entries_) {
    if (entry.partner != edge) continue;
    if (entry.kind == Kind::kSimple) {
      return {entry.kind,
              ReuseSimpleBrowser(simple_browser_, file_, level_, entry.row, entry.count, key_)};
    }
    return {entry.kind, ReuseBrowser(browser_, file_, level_, entry.row, entry.count)};
  }
  return {};
}

void CTurnsCursor::ReleaseRows() const {
  // Qualified, since the member's own name hides the free function.
  jvx::ReleaseRows(simple_browser_);
  jvx::ReleaseRows(browser_);
}

std::vector<std::unique_ptr<CTurnsIndexI>> ReadTurnsIndexes(const Counted<CTurnsFileI>& file) {
  CCompStream& stream = file->SeekToIndexDirectories();
  std::vector<std::unique_ptr<CTurnsIndexIm>> indexes;
  // The directories of the levels follow one another in the stream, so nothing else may move it
  // during this loop.
  for (uint32_t level = 0; level < file->GetLevelCount(); ++level) {
    indexes.push_back(std::make_unique<CTurnsIndexIm>(stream, level, file));
    // The pointer stays good when the vectors move their elements, since the indexes themselves
    // stay where they are.
    if (level > 0) indexes[level - 1]->SetNextLevel(indexes[level].get());
  }
  return {std::make_move_iterator(indexes.begin()), std::make_move_iterator(indexes.end())};
}

}  // namespace jvx
