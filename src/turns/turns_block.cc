/*
 * Decodes one block of a level's turn data into flat arrays and lends out its rows as views into
 * them. The constructor does all the decoding, through one reader for level 0 and one for the
 * levels above, and AddRow turns the rows' counts into offsets as they arrive. TakeComplexTurn
 * afterwards only points an idle row object at its stretch of the arrays, which do not change
 * again.
 */
#include "turns/turns_block.h"

#include <algorithm>

#include "network/files/coded_values.h"
#include "storage/codec/num_len.h"
#include "storage/stream/comp_stream.h"
#include "turns/positions.h"

namespace jvx {

CComplexTurn::CComplexTurn(CTurnsDataBlock* block, Residence residence)
    : CountedObject(block, residence) {}

std::optional<StretchF> CComplexTurn::GetPosition(uint32_t i) const {
  if (i >= count_) return std::nullopt;
  return positions_ ? positions_[i] : StretchF{};
}

CTurnsDataBlock::CTurnsDataBlock(CCompStream& stream, uint32_t level, const TurnsBlockEntry& entry)
    : level_(level),
      first_row_(entry.first_row),
      spare_{{this, Residence::kEmbedded}, {this, Residence::kEmbedded}} {
  // Each row has at least its flag bit, while an entry may take no bits at all.
  stream.RequireRoomFor(entry.row_count, 1);
  CheckedArrayLength<uint32_t>(uint64_t{entry.row_count} + 1);
  CheckedArrayLength<StretchF>(entry.entry_count);
  flags_.resize(entry.row_count);
  offsets_.reserve(uint64_t{entry.row_count} + 1);
  // Row i spans offsets_[i] to offsets_[i + 1], so counts of 2, 0 and 3 give 0, 2, 2, 5.
  offsets_.push_back(0);
  // The entry count is the file's word and is not bounded by its length, so at most 65536 entries
  // are reserved ahead; more make the vector grow.
  edges_.reserve(std::min<uint32_t>(entry.entry_count, 1u << 16));
  if (level == 0) {
    DecodeTurnsBlock(stream, entry.entry_count);
  } else {
    DecodeTurnsBlockUpper(stream, entry.entry_count);
  }
}

uint32_t CTurnsDataBlock::AddRow(uint32_t count, uint32_t entry_count) {
  // Summed in 64 bits so that a huge count cannot wrap past the check.
  const uint64_t end = uint64_t{offsets_.back()} + count;
  ThrowIMExceptionIfFalse(end <= entry_count);
  offsets_.push_back(static_cast<uint32_t>(end));
  return static_cast<uint32_t>(end);
}

void CTurnsDataBlock::DecodeTurnsBlock(CCompStream& stream, uint32_t entry_count) {
  CNumLenDecompressor counts, edges;
  StartDecoding(stream, counts, edges);
  LocalBitReader bits(stream.bits());
  for (uint8_t& flag : flags_) {
    flag = bits.ReadBit();
    const uint32_t end = AddRow(counts.Next(bits), entry_count);
    while (edges_.size() < end) edges_.push_back(edges.Next(bits));
  }
}

void CTurnsDataBlock::DecodeTurnsBlockUpper(CCompStream& stream, uint32_t entry_count) {
  CNumLenDecompressor counts, links, edges, starts, ends;
  StartDecoding(stream, counts, links, edges, starts, ends);
  links_.reserve(flags_.size());
  positions_.reserve(edges_.capacity());
  LocalBitReader bits(stream.bits());
  for (uint8_t& flag : flags_) {
    flag = bits.ReadBit();
    const uint32_t end = AddRow(counts.Next(bits), entry_count);
    links_.push_back(links.Next(bits));
    while (edges_.size() < end) {
      const DirectedEdge edge = edges.Next(bits);
      edges_.push_back(edge);
      // Pushed before the test for kNoEdge, so that positions_ stays parallel to edges_. Such an
      // entry has no position codes in the stream, and reading some would shift all that follows.
      StretchF& stretch = positions_.emplace_back(StretchF{0, 0});
      if (edge == kNoEdge) continue;
      stretch.from = DecodeTurnPosition(starts.Next(bits));
      stretch.to = DecodeTurnPosition(ends.Next(bits));
    }
  }
}

Counted<CComplexTurnI> CTurnsDataBlock::TakeComplexTurn(uint32_t row) {
  const uint32_t i = row - first_row_;
  CComplexTurn* turn = nullptr;
  for (CComplexTurn& spare : spare_) {
    // A count of zero means that nobody holds the row, so its fields may be overwritten.
    if (spare.GetRefCount() == 0) {
      turn = &spare;
      break;
    }
  }
  for (size_t k = 0; !turn && k < more_spares_.size(); ++k) {
    if (more_spares_[k]->GetRefCount() == 0) turn = more_spares_[k].get();
  }
  if (!turn) {
    turn =
        more_spares_.emplace_back(std::make_unique<CComplexTurn>(this, Residence::kEmbedded)).get();
  }
  turn->level_ = level_;
  turn->row_ = row;
  turn->flag_ = flags_[i] ? TurnFlag::kExitFirst : TurnFlag::kEntryFirst;
  turn->count_ = offsets_[i + 1] - offsets_[i];
  turn->edges_ = edges_.data() + offsets_[i];
  turn->link_ = links_.empty() ? kNoTurnRow : links_[i];
  turn->positions_ = positions_.empty() ? nullptr : positions_.data() + offsets_[i];
  return turn->Share<CComplexTurnI>(turn);
}

}  // namespace jvx
