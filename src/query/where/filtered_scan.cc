#include "query/where/filtered_scan.h"

#include <exception>
#include <span>
#include <utility>
#include <vector>

#include "base/exception.h"
#include "query/browse/number_merge.h"
#include "query/keys/encoder_factory.h"
#include "storage/table.h"

namespace jvx {
namespace {

constexpr uint32_t kCachedBlocks = 4;

// Collects the fields that a record test asks for.
class CSMBinder final : public CFldName2PosI {
 public:
  CSMBinder(CSMLLDatabaseI& table, std::vector<uint32_t>& bound) : names_(table), bound_(bound) {}

  std::optional<uint32_t> PositionOf(std::u16string_view name) override {
    const std::optional<uint32_t> field = names_.BindField(name);
    if (!field) return std::nullopt;
    bound_.push_back(*field);
    return static_cast<uint32_t>(bound_.size() - 1);
  }

 private:
  CFldBinder names_;
  std::vector<uint32_t>& bound_;
};

// What a scan shares with its blocks.
struct Scan {
  // Runs a step of the walk, unless an earlier one has failed. Going on after a failure would make
  // a short answer look complete.
  template <typename Step>
  auto Guard(Step step) {
    if (failure) std::rethrow_exception(failure);
    try {
      return step();
    } catch (...) {
      failure = std::current_exception();
      throw;
    }
  }

  CRecTest test = {};
  std::vector<uint32_t> fields = {};
  Counted<CSMBlockSetI> blocks = {};
  std::exception_ptr failure = {};
};

// A candidate block, and its own object browser. It reads nothing until a position is asked for.
class CSMFltrBrowsedBlock final : public CSMBrowsedBlockI,
                                  public CObjInBlockBrowserI,
                                  public CountedObject {
 public:
  CSMFltrBrowsedBlock(CUnkParentI* browser, Scan& scan, CSMBrowsedBlockI& candidate)
      : CountedObject(browser),
        scan_(scan),
        block_(scan.blocks->GetBlock(candidate.GetBlockID())),
        records_(block_->OpenRecordSet(scan.fields)),
        record_count_(block_->GetRecordCount()),
        positions_(candidate.GetObjBrowser()) {
    Reset();
  }

  uint32_t GetBlockID() const override { return block_->GetBlockId(); }
  bool IsFullBlock() const override { return false; }
  Counted<CObjInBlockBrowserI> GetObjBrowser() override { return Share(this); }
  Counted<CSMBlockI> GetDataBlock() override { return block_; }

  void Reset() override {
    if (positions_) positions_->Reset();
    next_ = 0;
    match_ = kExhausted;
  }
  std::optional<uint32_t> Next() override {
    return IsEnd() ? std::nullopt : std::optional(std::exchange(match_, kExhausted));
  }
  bool IsEnd() override {
    if (match_ == kExhausted) match_ = scan_.Guard([this] { return FindMatch(); });
    return match_ == kExhausted;
  }

  // False when the block has no candidate.
  bool TryOneRecord() {
    const uint32_t position = NextCandidate();
    if (position != kExhausted) Passes(position);
    return position != kExhausted;
  }

 private:
  uint32_t NextCandidate() {
    if (positions_) return positions_->Next().value_or(kExhausted);
    return next_ < record_count_ ? next_++ : kExhausted;
  }
  bool Passes(uint32_t position) { return scan_.test.Test(records_->BorrowRecord(position)); }
  uint32_t FindMatch() {
    if (!positions_ && !run_tested_) TestRun();
    if (!passes_.empty()) {
      while (next_ < record_count_ && !passes_[next_]) ++next_;
      return next_ < record_count_ ? next_++ : kExhausted;
    }
    uint32_t position = NextCandidate();
    while (position != kExhausted && !Passes(position)) position = NextCandidate();
    return position;
  }
  // Tests a whole block at once where the condition allows it. A failure leaves the records to be
  // tested one by one, so that those before the one that fails are handed out first.
  void TestRun() {
    run_tested_ = true;
    if (record_count_ == 0) return;
    std::vector<uint8_t> passes(record_count_);
    try {
      if (scan_.test.TestRun(records_->BorrowRecord(0), passes)) passes_ = std::move(passes);
    } catch (...) {
      // Thrown again by the record that causes it.
    }
  }

  Scan& scan_;
  Counted<CSMBlockI> block_;
  Counted<CSMRecSetI> records_;
  uint32_t record_count_;
  Counted<CObjInBlockBrowserI> positions_;  // empty when the candidate is whole
  uint32_t next_ = 0;                       // of a whole candidate
  bool run_tested_ = false;
  std::vector<uint8_t> passes_;  // for each record of a whole candidate, once TestRun has found it
  uint32_t match_ = kExhausted;  // found by IsEnd, and not yet handed out
};

class CSMFltrBlockIDBrowser final : public CSMBlockIDBrowserI, public CountedObject {
 public:
  explicit CSMFltrBlockIDBrowser(Counted<CSMBlockIDBrowserI> candidates)
      : candidates_(std::move(candidates)) {}

  void Init(CSMLLDatabaseI& table, std::u16string_view condition, CRecTest::LetterCase letter_case,
            const CSMQueryParamsI* params) {
    CRecTest& test = scan_.test;
    ThrowNotSupportedIfFalse(params ? test.LoadWithParams(condition, letter_case, *params)
                                    : test.Load(condition, letter_case));
    CSMBinder binder(table, scan_.fields);
    ThrowNotSupportedIfFalse(test.BindFields(binder));
    scan_.blocks = table.CreateBlockSet(kCachedBlocks);

    // With no candidate at all, an empty answer would hide a condition that makes no sense.
    Reset();
    if (!TryOneRecord(*candidates_)) {
      const Counted<CSMBlockIDBrowserI> all_blocks = table.CreateBlockIdBrowser();
      all_blocks->Reset();
      TryOneRecord(*all_blocks);
    }
    Reset();
  }

  void Reset() override {
    scan_.failure = nullptr;
    scan_.Guard([this] { candidates_->Reset(); });
  }
  Counted<CSMBrowsedBlockI> Next() override {
    return scan_.Guard([this] { return Filter(candidates_->Next()); });
  }
  bool IsEnd() override {
    return scan_.Guard([this] { return candidates_->IsEnd(); });
  }
  Counted<CSMBrowsedBlockI> SkipTo(uint32_t block) override {
    return scan_.Guard([this, block] { return Filter(candidates_->SkipTo(block)); });
  }

 private:
  // Tests the first record that `blocks` holds. False when they hold none.
  bool TryOneRecord(CSMBlockIDBrowserI& blocks) {
    while (const Counted<CSMFltrBrowsedBlock> block = Filter(blocks.Next())) {
      if (block->TryOneRecord()) return true;
    }
    return false;
  }
  Counted<CSMFltrBrowsedBlock> Filter(const Counted<CSMBrowsedBlockI>& candidate) {
    return candidate ? MakeCounted<CSMFltrBrowsedBlock>(this, scan_, *candidate) : nullptr;
  }

  Counted<CSMBlockIDBrowserI> candidates_;
  Scan scan_;
};

}  // namespace

Counted<CSMBlockIDBrowserI> MakeFilteredBrowser(Counted<CSMBlockIDBrowserI> candidates,
                                                CSMLLDatabaseI& table,
                                                std::u16string_view condition,
                                                CRecTest::LetterCase letter_case,
                                                const CSMQueryParamsI* params) {
  auto browser = MakeCounted<CSMFltrBlockIDBrowser>(std::move(candidates));
  browser->Init(table, condition, letter_case, params);
  return browser;
}

}  // namespace jvx
