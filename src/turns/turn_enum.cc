/*
 * Walks the rows of a turn service one at a time and buffers the records of the current row, so a
 * caller gets single records while rows are read on demand. Next hands out the buffer and calls
 * FillFromNextRow when it is used up. Level, row and buffer position together form the cursor that
 * Reset puts back to the start.
 */
#include "turns/turn_enum.h"

#include <utility>

#include "turns/turn_service.h"

namespace jvx {
namespace {

class CEnumTurns : public CTurnEnumI {
 public:
  explicit CEnumTurns(Counted<CTurnService> turns) : turns_(std::move(turns)) { Reset(); }

  void Reset() override {
    level_ = 0;
    row_ = 0;
    row_count_ = turns_->GetLevelCount() > 0 ? turns_->GetRowCount(0) : 0;
    records_.clear();
    position_ = 0;
  }

  std::optional<TurnRecord> Next() override {
    while (position_ == records_.size()) {
      if (!FillFromNextRow()) return std::nullopt;
    }
    return records_[position_++];
  }

 private:
  bool FillFromNextRow() {
    records_.clear();
    position_ = 0;
    // Loops again after a level change, so levels without turns are passed over.
    while (level_ < turns_->GetLevelCount()) {
      if (row_ == row_count_) {
        if (++level_ < turns_->GetLevelCount()) row_count_ = turns_->GetRowCount(level_);
        row_ = 0;
        continue;
      }
      const uint32_t row = row_++;
      if (turns_->GetTurnFlag(level_, row) != TurnFlag::kExitFirst) continue;
      turns_->CollectTurnRecords(level_, row, records_);
      // True even when the row gave no records; the loop in Next then asks for another.
      return true;
    }
    return false;
  }

  Counted<CTurnService> turns_;
  uint32_t level_ = 0;
  uint32_t row_ = 0;
  uint32_t row_count_ = 0;
  CTurnColl records_;  // of the last row read
  size_t position_ = 0;
};

class CEmptyEnum : public CTurnEnumI {
 public:
  void Reset() override {}
  std::optional<TurnRecord> Next() override { return std::nullopt; }
};

}  // namespace

Counted<CTurnEnumI> MakeTurnEnum(Counted<CTurnService> turns) {
  return MakeCounted<CEnumTurns>(std::move(turns));
}

Counted<CTurnEnumI> MakeEmptyTurnEnum() { return MakeCounted<CEmptyEnum>(); }

}  // namespace jvx
