/*
 * Writes the turns of all levels as blocks of rows, pairs, elements and row lists. Three buffers
 * grow side by side: the blocks go straight to the output, while the directories and level tables
 * that hold their addresses are gathered apart. Both are appended once the last block is out, and
 * the header's two open addresses are patched to them. Addresses are taken from the output buffer
 * just before a block is written, so that order must stay.
 */
#include "kit/network/files/turns.h"

#include <cmath>
#include <span>

#include "kit/network/files/blocks.h"

namespace kit {
namespace {

constexpr uint32_t kMagic = 0x1234ABCD;
// These are the places of the two zero words that follow the magic number and the version.
constexpr uint32_t kIndexAddressAt = 8;
constexpr uint32_t kLevelTablesAddressAt = 12;

// Percent in steps of 1/100000, rounded to the nearest: 12.5 becomes 1250000.
int64_t StoredPosition(double percent) { return std::llround(percent * 100000); }

// Blocks of at least `size` records, which keep those of one key together.
template <typename Record>
std::vector<std::span<const Record>> InKeyBlocks(const std::vector<Record>& records, size_t size) {
  // A size of zero would leave `end` at `first`, and the loop would not advance.
  Require(size > 0, "a block size cannot be zero");
  std::vector<std::span<const Record>> blocks;
  for (size_t first = 0, end = 0; first < records.size(); first = end) {
    // The block is then extended while the key stays the same, so equal keys must be adjacent.
    // With a size of 2, the keys 1, 1, 1, 2 make a block of three and a block of one.
    end = std::min(first + size, records.size());
    while (end < records.size() && records[end].key == records[end - 1].key) ++end;
    blocks.emplace_back(records.data() + first, end - first);
  }
  return blocks;
}

class TurnsWriter {
 public:
  explicit TurnsWriter(const TurnsFile& file) : file_(file) {}

  std::string Write() {
    out_.U32(kMagic).U32(static_cast<uint32_t>(file_.version)).U32(0).U32(0);
    out_.Bits(file_.levels.size(), 32);
    for (const TurnsLevel& level : file_.levels) {
      // The first level is the bottom one, whose rows have neither links nor positions.
      WriteRows(level.rows, &level != file_.levels.data());
      // The directories carry no names for their sections, so this order is what identifies them.
      WriteSection(level.pairs);
      WriteSection(level.first_elements);
      WriteSection(level.second_elements);
      WriteSection(level.lists);
    }
    // From here on nothing may add to the two side buffers, as their contents are copied out.
    out_.PatchU32(kIndexAddressAt, out_.Align(4));
    out_.Append(directories_);
    out_.PatchU32(kLevelTablesAddressAt, out_.Align(4));
    return out_.Append(level_tables_).bytes();
  }

 private:
  // Each block's table entry holds its address, its rows, the entries of all those rows and the
  // number of its first row.
  void WriteRows(const std::vector<TurnRow>& rows, bool upper) {
    const auto blocks = InBlocks(rows, file_.rows_per_block);
    level_tables_.Bits(blocks.size(), 32);
    for (const auto block : blocks) {
      size_t entries = 0;
      for (const TurnRow& row : block) entries += row.entries.size();
      level_tables_.U32(out_.Align()).Bits(block.size(), 32).Bits(entries, 32);
      level_tables_.U32(static_cast<uint32_t>(block.data() - rows.data()));
      (upper ? UpperRows(block) : BottomRows(block)).Write(out_);
    }
  }

  Interleaver BottomRows(std::span<const TurnRow> rows) const {
    enum { kCounts, kEdges, kSequences };
    Interleaver block(kSequences, file_.rule);
    for (const TurnRow& row : rows) {
      block.Bit(row.flag).Number(kCounts, std::ssize(row.entries));
      for (const TurnRow::Entry& entry : row.entries) block.Number(kEdges, entry.edge);
    }
    return block;
  }

  Interleaver UpperRows(std::span<const TurnRow> rows) const {
    enum { kCounts, kLinks, kEdges, kStarts, kEnds, kSequences };
    Interleaver block(kSequences, file_.rule);
    for (const TurnRow& row : rows) {
      block.Bit(row.flag).Number(kCounts, std::ssize(row.entries)).Number(kLinks, row.link);
      for (const TurnRow::Entry& entry : row.entries) {
        block.Number(kEdges, entry.edge);
        // An entry without an edge has no positions, so the sequences of starts and ends can be
        // shorter than that of the edges.
        if (entry.edge == kNoEdge) continue;
        block.Number(kStarts, StoredPosition(entry.start)).Number(kEnds, StoredPosition(entry.end));
      }
    }
    return block;
  }

  // The record type selects the WriteBlock overload. An entry holds address, record count, first
  // key and last key; the overload for lists adds its field before the keys, which is why they are
  // written after the call.
  template <typename Record>
  void WriteSection(const std::vector<Record>& records) {
    const auto blocks = InKeyBlocks(records, file_.records_per_block);
    directories_.Bits(blocks.size(), 32);
    for (const auto block : blocks) {
      directories_.U32(out_.Align()).Bits(block.size(), 32);
      WriteBlock(block);
      directories_.U32(block.front().key).U32(block.back().key);
    }
  }

  void WriteBlock(std::span<const TurnPair> pairs) {
    enum { kKeys, kRows, kCounts, kSequences };
    Interleaver block(kSequences, file_.rule);
    for (const TurnPair& pair : pairs) {
      // Key and partner alternate in one sequence, so it has two numbers for each pair.
      block.Number(kKeys, pair.key).Number(kKeys, pair.partner).Bit(pair.flag).Bit(pair.simple);
      block.Number(kRows, pair.row).Number(kCounts, pair.count);
    }
    block.Write(out_);
  }

  void WriteBlock(std::span<const TurnElement> elements) {
    enum { kKeys, kPositions, kRows, kCounts, kSequences };
    Interleaver block(kSequences, file_.rule);
    for (const TurnElement& element : elements) {
      block.Number(kKeys, element.key).Number(kPositions, StoredPosition(element.start));
      block.Number(kPositions, StoredPosition(element.end)).Bit(element.kind);
      block.Number(kRows, element.row).Number(kCounts, element.count);
    }
    block.Write(out_);
  }

  // Its directory entry has a field more than the others: the length of the row list.
  void WriteBlock(std::span<const TurnList> lists) {
    // The older version lacks one sequence, which moves those behind it down by one; hence the
    // running index below.
    const bool has_extra = file_.version != TurnsVersion::kOlder;
    Interleaver block(has_extra ? 4 : 3, file_.rule);
    Numbers rows;
    for (const TurnList& list : lists) {
      int sequence = 0;
      block.Number(sequence++, list.key);
      if (has_extra) block.Number(sequence++, list.key % 7);  // never used
      // The rows of all lists are pooled, and each record names where its own begin. Lists of 2
      // and 3 rows start at 0 and 2, and the pool's length is 5.
      block.Number(sequence++, std::ssize(rows));
      // A declared count changes only this number, not the pooled rows or the next list's start.
      block.Number(sequence, list.declared_count.value_or(list.rows.size()));
      rows.insert(rows.end(), list.rows.begin(), list.rows.end());
    }
    block.Write(out_);
    // The pool follows the records without an address of its own.
    NumLenEncoder(Format::k1, rows, file_.rule).WriteAll(out_);
    directories_.Bits(rows.size(), 32);
  }

  // Only referred to, so the file must outlive the writer.
  const TurnsFile& file_;
  BitWriter out_;
  BitWriter directories_;
  BitWriter level_tables_;
};

}  // namespace

std::string Encode(const TurnsFile& file) { return TurnsWriter(file).Write(); }

}  // namespace kit
