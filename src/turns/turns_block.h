// One decoded block of a level's turn data, and the rows that it hands out.

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/counted.h"
#include "storage/cache/slot_cache.h"
#include "turns/turns_file.h"

namespace jvx {

class CCompStream;

// Where a block lies and which rows it holds, as the level table says.
struct TurnsBlockEntry {
  uint32_t offset = 0;
  uint32_t row_count = 0;
  uint32_t entry_count = 0;
  uint32_t first_row = 0;

  bool Covers(uint32_t row) const { return row - first_row < row_count; }
};

class CTurnsDataBlock;

// A row as a view into its block, which it keeps alive through the parent link.
class CComplexTurn final : public CComplexTurnI, public CountedObject {
 public:
  CComplexTurn(CTurnsDataBlock* block, Residence residence);

  uint32_t GetLevel() const override { return level_; }
  uint32_t GetRow() const override { return row_; }
  uint32_t GetLink() const override { return link_; }
  TurnFlag GetFlag() const override { return flag_; }
  uint32_t GetCount() const override { return count_; }
  std::optional<DirectedEdge> GetEdge(uint32_t i) const override {
    return i < count_ ? std::optional(edges_[i]) : std::nullopt;
  }
  std::optional<StretchF> GetPosition(uint32_t i) const override;

 private:
  friend class CTurnsDataBlock;

  uint32_t level_ = 0;
  uint32_t row_ = 0;
  uint32_t link_ = kNoTurnRow;
  TurnFlag flag_ = TurnFlag::kEntryFirst;
  uint32_t count_ = 0;
  const DirectedEdge* edges_ = nullptr;
  const StretchF* positions_ = nullptr;  // null on level 0
};

// Decodes itself when it is made: a block that fails to decode is never cached or handed out.
class CTurnsDataBlock final : public CCacheableObject {
 public:
  // Reads from where the stream stands. Throws ErrorCode::kCheckFailed when the rows hold more
  // entries than the level table gives the block, and CArchiveException when the file ends first.
  CTurnsDataBlock(CCompStream& stream, uint32_t level, const TurnsBlockEntry& entry);

  uint32_t GetFirstRow() const { return first_row_; }
  uint32_t GetRowCount() const { return static_cast<uint32_t>(flags_.size()); }
  // `row` must lie in the block. Uses a row object that nobody holds: one of two embedded ones, or
  // one that the block made when more of its rows were held at once and keeps for the next time.
  Counted<CComplexTurnI> TakeComplexTurn(uint32_t row);

 private:
  void DecodeTurnsBlock(CCompStream& stream, uint32_t entry_count);
  void DecodeTurnsBlockUpper(CCompStream& stream, uint32_t entry_count);
  // The end of the entries of the next row, which has `count` of them.
  uint32_t AddRow(uint32_t count, uint32_t entry_count);

  uint32_t level_;
  uint32_t first_row_;
  std::vector<uint8_t> flags_;
  std::vector<uint32_t> offsets_;  // of each row's first entry, and then the end
  std::vector<DirectedEdge> edges_;
  std::vector<uint32_t> links_;      // above level 0
  std::vector<StretchF> positions_;  // above level 0
  CComplexTurn spare_[2];
  std::vector<std::unique_ptr<CComplexTurn>> more_spares_;
};

}  // namespace jvx
