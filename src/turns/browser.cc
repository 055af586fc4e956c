/*
 * Follows a walk along a run of candidate rows, keeping one current candidate and moving on only
 * when it stops agreeing. The full browser records the matched edges in path_, and
 * AdvanceCandidate replays them on each further row through Compare, so candidates are used up in
 * order. StartBrowser must run after construction and after each Reset, as it reads the first row.
 * The simple browser answers from its key and builds a full one on demand, while the reuse
 * functions and the pool set up again only browsers that nobody else holds.
 */
#include "turns/browser.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/exception.h"
#include "turns/positions.h"

namespace jvx {
namespace {

constexpr uint32_t kForward = 1;
constexpr uint32_t kBackward = 0xFFFFFFFF;  // added, it steps back

DirectedEdge EntryOf(const CComplexTurnI& turn, uint32_t i) { return turn.GetEdge(i).value(); }
StretchF PartOf(const CComplexTurnI& turn, uint32_t i) { return turn.GetPosition(i).value(); }

// Where the walk has been: the edges matched so far, each with the level that matched it.
struct PathEntry {
  DirectedEdge edge;
  uint32_t level;
};

class CCTBrowserIm final : public CCTBrowserI, public CountedObject {
 public:
  CCTBrowserIm(Counted<CTurnsFileI> file, uint32_t level, uint32_t row, uint32_t count)
      : file_(std::move(file)), level_(level), row_(row), remaining_(count), current_level_(level) {
    ThrowIMExceptionIfFalse(count > 0);
  }
  // The base is built afresh, not copied, so the clone does not take over a reference count. The
  // rows are shared with the original, but each walks on by itself.
  CCTBrowserIm(const CCTBrowserIm& other)
      : CountedObject(),
        file_(other.file_),
        level_(other.level_),
        row_(other.row_),
        remaining_(other.remaining_),
        current_level_(other.current_level_),
        stack_(other.stack_),
        view_(other.view_),
        position_(other.position_),
        step_(other.step_),
        path_(other.path_) {}

  // Sets the browser up as new over other rows, keeping the room of its vectors.
  void Reset(const Counted<CTurnsFileI>& file, uint32_t level, uint32_t row, uint32_t count) {
    ThrowIMExceptionIfFalse(count > 0);
    file_ = file;
    level_ = level;
    row_ = row;
    remaining_ = count;
    current_level_ = level;
    stack_.clear();
    view_ = 0xFFFFFFFF;
    position_ = 1;
    step_ = kForward;
    path_.clear();
  }

  // Leaves view_ as it was with no row behind it, so Reset and StartBrowser must come before the
  // next use of Viewed.
  void ReleaseRows() override { stack_.clear(); }

  void StartBrowser() {
    Counted<CComplexTurnI> turn = file_->ReadComplexTurn(level_, row_);
    // From here on remaining_ counts the rows after the current one: a count of 3 leaves 2.
    --remaining_;
    stack_.push_back(turn);
    view_ = 0;
    path_.clear();
    if (turn->GetCount() == 0) return;
    // The first edge counts as walked already. Entries that repeat it belong to the same run, so
    // for entries A, A, B the walk goes on at position 2.
    const DirectedEdge first = EntryOf(*turn, 0);
    path_.push_back({first, level_});
    while (position_ < turn->GetCount() && EntryOf(*turn, position_) == first) position_ += step_;
  }
  // The next Step then has to offer the first edge itself. Compare answers 0 for an empty path, so
  // later candidates start there too.
  void Rewind() {
    position_ = 0;
    path_.clear();
  }

  BrowserStep Step(DirectedEdge edge) override;
  BrowserStep StepPosition(float position) override;
  std::optional<StartPlace> SetStart(DirectedEdge edge, TurnFlag direction) override;
  bool Down() override;
  bool Up() override;
  std::optional<DirectedEdge> GetFirstEdge() override;
  std::optional<StretchF> GetEdgePart() override;
  void GetEndEdgeParts(CEdgePosCollection& parts) override;
  CEdgeCollection GetEndEdges() override;
  void Split(CCTBrowserCollection& browsers, CCTBrowserPool& pool) override;

  std::optional<uint32_t> GetRow() override {
    return IsDecided() ? std::optional(row_) : std::nullopt;
  }
  std::optional<uint32_t> GetCurrentRow() override {
    return IsDecided() ? std::optional(Viewed().GetRow()) : std::nullopt;
  }
  Counted<CComplexTurnI> GetComplexTurn() override { return IsDecided() ? stack_[view_] : nullptr; }
  std::optional<uint32_t> GetBaseRow() override;
  uint32_t GetLevel() const override { return level_; }
  uint32_t GetCurrentLevel() override { return current_level_; }
  Counted<CCTBrowserI> Clone() override { return MakeCounted<CCTBrowserIm>(*this); }

 private:
  const CComplexTurnI& Viewed() const { return *stack_[view_]; }
  // The last test holds at either end of a row: stepping back from entry 0 wraps to 0xFFFFFFFF,
  // which is past the count. With one row on the stack, the candidate counts as settled even while
  // others remain.
  bool IsDecided() const {
    return stack_.size() < 2 || remaining_ == 0 || position_ >= Viewed().GetCount();
  }
  // The flag as the walk meets it: set, it meets the turn's start positions.
  bool OrientedFlag(const CComplexTurnI& turn) const {
    // Walking a row backward swaps the ends of its parts, so the flag flips with the direction: a
    // kEntryFirst row walked backward reads as kExitFirst.
    const bool exit_first = turn.GetFlag() == TurnFlag::kExitFirst;
    return step_ == kForward ? exit_first : !exit_first;
  }
  // Moves on to the next candidate that agrees with the walk. False when none is left; the browser
  // then stays on the last one that agreed.
  bool AdvanceCandidate();
  // The stack of a candidate row, and the entry at which it goes on; empty when it disagrees.
  std::optional<uint32_t> Compare(std::vector<Counted<CComplexTurnI>>& stack) const;
  // Joins the entries of a run on one edge from `first` on, in steps of `step`.
  StretchF JoinRun(const CComplexTurnI& turn, uint32_t first, uint32_t step, bool toward_end) const;

  Counted<CTurnsFileI> file_;
  uint32_t level_;
  uint32_t row_;
  uint32_t remaining_;
  // Equals level_ - view_; Down, Up and SetStart change the two together.
  uint32_t current_level_;
  std::vector<Counted<CComplexTurnI>> stack_;  // the candidate's row, then the rows below it
  uint32_t view_ = 0xFFFFFFFF;
  uint32_t position_ = 1;  // of the next entry of the viewed row
  uint32_t step_ = kForward;
  std::vector<PathEntry> path_;
};

// On kNoMatch the edge is not added to the path, but the candidates passed over are gone, and the
// browser stands on the last one that agreed with the walk before this edge.
BrowserStep CCTBrowserIm::Step(DirectedEdge edge) {
  for (;;) {
    // Fetched anew each round, as AdvanceCandidate replaces the stack that holds the row.
    const CComplexTurnI& turn = Viewed();
    if (position_ >= turn.GetCount()) return BrowserStep::kComplete;
    if (EntryOf(turn, position_) == edge) break;
    if (!AdvanceCandidate()) return BrowserStep::kNoMatch;
  }
  const CComplexTurnI& turn = Viewed();
  path_.push_back({edge, turn.GetLevel()});
  const uint32_t count = turn.GetCount();
  position_ += step_;
  while (position_ < count && EntryOf(turn, position_) == edge) position_ += step_;
  if (position_ >= count) return BrowserStep::kComplete;
  if (turn.GetLevel() == 0) return BrowserStep::kMatched;
  // This is the last entry of the run just walked, and its far end in walking direction decides.
  // Forward on a kEntryFirst row, a part of 0 to 60 ends short of 100 and gives kPartial.
  const StretchF part = PartOf(turn, position_ - step_);
  const bool partial =
      OrientedFlag(turn) ? part.from > kTurnTolerance : part.to < kTurnEdgeEnd - kTurnTolerance;
  return partial ? BrowserStep::kPartial : BrowserStep::kMatched;
}

// Replays the path against a candidate. Entry 0 is not compared, so the rows of a run have to
// share their first edge. For the path A, B and the entries A, A, B, C, m passes the second A,
// then B, and the result is 3, the place of C.
std::optional<uint32_t> CCTBrowserIm::Compare(std::vector<Counted<CComplexTurnI>>& stack) const {
  if (path_.empty()) return 0;
  const CComplexTurnI* turn = stack.back().get();
  uint32_t m = 1;
  for (size_t j = 0; m < turn->GetCount();) {
    if (EntryOf(*turn, m) == path_[j].edge) {
      ++m;
      continue;
    }
    if (++j == path_.size()) break;
    // The walk went down a level between these two edges, so the replay goes on in the linked row.
    // turn points at the row itself, not into the vector, so it survives the growth of stack.
    if (path_[j - 1].level - path_[j].level == 1) {
      stack.push_back(file_->ReadComplexTurn(path_[j].level, turn->GetLink()));
      turn = stack.back().get();
      for (m = 0; m < turn->GetCount() && EntryOf(*turn, m) != path_[j].edge;) ++m;
      if (m == turn->GetCount()) return std::nullopt;
    }
    if (EntryOf(*turn, m) != path_[j].edge) return std::nullopt;
  }
  return m;
}

// Only remaining_ runs down with every try; the other members change once a candidate agrees. With
// row_ at 10 and 3 remaining, if 11 and 12 disagree and 13 agrees, row_ becomes 13; had 13 failed
// too, it would stay 10.
bool CCTBrowserIm::AdvanceCandidate() {
  uint32_t row = row_;
  while (remaining_ > 0) {
    ++row;
    --remaining_;
    std::vector<Counted<CComplexTurnI>> stack = {file_->ReadComplexTurn(level_, row)};
    const std::optional<uint32_t> position = Compare(stack);
    if (!position) continue;
    // The view may lie deeper than the matched edges after a Down without a Step. The rows still
    // lacking are read so that view_ names a row in the new stack.
    while (stack.size() < stack_.size()) {
      const uint32_t level = stack_[stack.size()]->GetLevel();
      stack.push_back(file_->ReadComplexTurn(level, stack.back()->GetLink()));
    }
    stack_ = std::move(stack);
    row_ = row;
    position_ = *position;
    return true;
  }
  return false;
}

BrowserStep CCTBrowserIm::StepPosition(float position) {
  // Written as a negation so that NaN, which fails both comparisons, is rejected as well.
  if (!(position >= 0 && position <= kTurnEdgeEnd)) ThrowIMException(ErrorCode::kBadValue);
  if (current_level_ == 0) return BrowserStep::kNoMatch;
  for (;;) {
    const CComplexTurnI& turn = Viewed();
    const bool oriented = OrientedFlag(turn);
    // Searches the run just walked from its last entry back. With A 0 to 50, A 50 to 100 and B on
    // a kEntryFirst row walked forward, position 50 meets the end of entry 0, so position_ goes
    // back to 1 and the next Step has to offer A again.
    uint32_t i = position_ - step_;
    if (i < turn.GetCount()) {
      const DirectedEdge edge = EntryOf(turn, i);
      for (; i < turn.GetCount() && EntryOf(turn, i) == edge; i -= step_) {
        const StretchF part = PartOf(turn, i);
        if (IsNearPosition(position, oriented ? part.from : part.to)) {
          position_ = i + step_;
          return BrowserStep::kMatched;
        }
      }
    }
    if (!AdvanceCandidate()) return BrowserStep::kNoMatch;
  }
}

std::optional<StartPlace> CCTBrowserIm::SetStart(DirectedEdge edge, TurnFlag direction) {
  if (stack_.empty()) return std::nullopt;
  const CComplexTurnI& turn = *stack_[0];
  const uint32_t count = turn.GetCount();
  // A row A, B, C whose flag differs from the direction is searched from C down; for the edge B
  // the walk then stands on entry 1 and goes on toward A. Nothing is changed until the edge is
  // found.
  const uint32_t step = turn.GetFlag() == direction ? kForward : kBackward;
  uint32_t i = step == kForward ? 0 : count - 1;
  while (i < count && EntryOf(turn, i) != edge) i += step;
  if (i >= count) return std::nullopt;
  view_ = 0;
  current_level_ = turn.GetLevel();
  step_ = step;
  path_.clear();
  // The start entry is still to be walked, so the next Step has to offer this same edge.
  position_ = i;
  const bool last = step == kForward ? i + 1 == count : i == 0;
  return last ? StartPlace::kLast : StartPlace::kInside;
}

bool CCTBrowserIm::Down() {
  if (stack_.empty() || level_ == 0 || Viewed().GetLink() == kNoTurnRow) return false;
  // The row may be there already from an earlier Down that Up went back over; it is then not read
  // again.
  if (view_ + 1 == stack_.size()) {
    stack_.push_back(file_->ReadComplexTurn(Viewed().GetLevel() - 1, Viewed().GetLink()));
  }
  ++view_;
  --current_level_;
  return true;
}

bool CCTBrowserIm::Up() {
  // At the browser's own level view_ is 0, and taking one off would wrap it.
  if (stack_.empty() || level_ == 0 || current_level_ == level_) return false;
  --view_;
  ++current_level_;
  return true;
}

std::optional<DirectedEdge> CCTBrowserIm::GetFirstEdge() {
  const CComplexTurnI& turn = Viewed();
  if (turn.GetCount() == 0) return std::nullopt;
  return EntryOf(turn, step_ == kForward ? 0 : turn.GetCount() - 1);
}

// Widens the part while each entry lies further on in the given direction, bridging gaps. Toward
// the end, 0 to 40 and then 60 to 100 join to 0 to 100, while 40 to 100 followed by 0 to 40 stays
// 40 to 100, since the second goes back.
StretchF CCTBrowserIm::JoinRun(const CComplexTurnI& turn, uint32_t first, uint32_t step,
                               bool toward_end) const {
  const DirectedEdge edge = EntryOf(turn, first);
  StretchF part = PartOf(turn, first);
  for (uint32_t j = first + step; j < turn.GetCount() && EntryOf(turn, j) == edge; j += step) {
    const StretchF next = PartOf(turn, j);
    const bool joins = toward_end ? next.from > part.to || IsNearPosition(next.from, part.to)
                                  : part.from > next.to || IsNearPosition(next.to, part.from);
    if (!joins) break;
    part = {std::min(part.from, next.from), std::max(part.to, next.to)};
  }
  return part;
}

std::optional<StretchF> CCTBrowserIm::GetEdgePart() {
  const CComplexTurnI& turn = Viewed();
  if (turn.GetCount() == 0) return std::nullopt;
  const uint32_t first = step_ == kForward ? 0 : turn.GetCount() - 1;
  if (EntryOf(turn, first) == kNoEdge) return StretchF{0, 0};
  return JoinRun(turn, first, step_, !OrientedFlag(turn));
}

void CCTBrowserIm::GetEndEdgeParts(CEdgePosCollection& parts) {
  parts.clear();
  do {
    const CComplexTurnI& turn = Viewed();
    // In a do loop, continue jumps to the condition, so an empty row is skipped and
    // AdvanceCandidate still moves on.
    if (turn.GetCount() == 0) continue;
    const uint32_t last = step_ == kForward ? turn.GetCount() - 1 : 0;
    const DirectedEdge edge = EntryOf(turn, last);
    if (edge == kNoEdge) continue;
    // The run is walked from its end inward, against step_, so the direction of joining is the
    // opposite of the one in GetEdgePart.
    parts.push_back({edge, JoinRun(turn, last, 0 - step_, OrientedFlag(turn))});
  } while (AdvanceCandidate());
}

CEdgeCollection CCTBrowserIm::GetEndEdges() {
  CEdgeCollection edges;
  do {
    const CComplexTurnI& turn = Viewed();
    if (turn.GetCount() == 0) continue;
    const DirectedEdge edge = EntryOf(turn, step_ == kForward ? turn.GetCount() - 1 : 0);
    if (edge != kNoEdge && std::find(edges.begin(), edges.end(), edge) == edges.end()) {
      edges.push_back(edge);
    }
  } while (AdvanceCandidate());
  return edges;
}

void CCTBrowserIm::Split(CCTBrowserCollection& browsers, CCTBrowserPool& pool) {
  browsers.clear();
  if (remaining_ == 0) {
    browsers.push_back(Share<CCTBrowserI>(this));
    return;
  }
  do {
    const CComplexTurnI& turn = Viewed();
    // The cast holds because the pool makes nothing but CCTBrowserIm. While taken or the
    // collection holds this browser, the pool does not hand it out again.
    Counted<CCTBrowserI> taken = pool.Take(file_, level_, row_, 1);
    auto& single = static_cast<CCTBrowserIm&>(*taken);
    const CComplexTurnI& own = *single.stack_[0];
    uint32_t first = 0;
    while (first < own.GetCount() && EntryOf(own, first) == kNoEdge) ++first;
    ThrowIMExceptionIfFalse(first < own.GetCount());
    // Hands the orientation on: if this browser walks a kEntryFirst row backward, OrientedFlag is
    // true, the direction is kExitFirst, and SetStart chooses the backward step again.
    const TurnFlag direction = OrientedFlag(turn) ? TurnFlag::kExitFirst : TurnFlag::kEntryFirst;
    ThrowIMExceptionIfFalse(single.SetStart(EntryOf(own, first), direction).has_value());
    while (single.current_level_ > turn.GetLevel()) ThrowIMExceptionIfFalse(single.Down());
    ThrowIMExceptionIfFalse(single.GetCurrentRow() == turn.GetRow());
    browsers.push_back(std::move(taken));
  } while (AdvanceCandidate());
}

std::optional<uint32_t> CCTBrowserIm::GetBaseRow() {
  if (!IsDecided()) return std::nullopt;
  Counted<CComplexTurnI> turn = stack_[view_];
  if (turn->GetLevel() == 0) return turn->GetRow();
  // Each link names a row one level lower, so from level 3 the rows of levels 2 and 1 are read,
  // and the link of the last is the answer without a read of level 0.
  while (turn->GetLevel() >= 2)
    turn = file_->ReadComplexTurn(turn->GetLevel() - 1, turn->GetLink());
  return turn->GetLink();
}

// Knows its row and the edge that completes it, and reads the row when it must.
class CCTSimpleBrowserIm final : public CCTBrowserI, public CountedObject {
 public:
  CCTSimpleBrowserIm(Counted<CTurnsFileI> file, uint32_t level, uint32_t row, uint32_t count,
                     DirectedEdge key)
      : file_(std::move(file)), level_(level), row_(row), count_(count), key_(key) {}

  BrowserStep Step(DirectedEdge edge) override {
    if (has_full_) return full_->Step(edge);
    return edge == key_ ? BrowserStep::kComplete : BrowserStep::kNoMatch;
  }
  BrowserStep StepPosition(float position) override { return Full().StepPosition(position); }
  std::optional<StartPlace> SetStart(DirectedEdge edge, TurnFlag direction) override {
    return Full().SetStart(edge, direction);
  }
  bool Down() override { return Full().Down(); }
  bool Up() override { return Full().Up(); }
  std::optional<DirectedEdge> GetFirstEdge() override { return Full().GetFirstEdge(); }
  std::optional<StretchF> GetEdgePart() override {
    // Level 0 is answered from a plain read of the row, so has_full_ stays false and later steps
    // still compare with the key.
    if (has_full_ || level_ != 0) return Full().GetEdgePart();
    // Rows of level 0 carry no positions, so the part is the whole edge, or none where the row
    // starts without an edge.
    const Counted<CComplexTurnI> turn = file_->ReadComplexTurn(level_, row_);
    if (turn->GetCount() == 0) return std::nullopt;
    if (EntryOf(*turn, 0) == kNoEdge) return StretchF{0, 0};
    return StretchF{};
  }
  void GetEndEdgeParts(CEdgePosCollection& parts) override { Full().GetEndEdgeParts(parts); }
  CEdgeCollection GetEndEdges() override { return Full().GetEndEdges(); }
  void Split(CCTBrowserCollection& browsers, CCTBrowserPool& pool) override {
    Full().Split(browsers, pool);
  }
  std::optional<uint32_t> GetRow() override { return has_full_ ? full_->GetRow() : row_; }
  std::optional<uint32_t> GetCurrentRow() override { return Full().GetCurrentRow(); }
  Counted<CComplexTurnI> GetComplexTurn() override { return Full().GetComplexTurn(); }
  std::optional<uint32_t> GetBaseRow() override { return Full().GetBaseRow(); }
  uint32_t GetLevel() const override { return level_; }
  // Until the row is read the view has not moved from the browser's level.
  uint32_t GetCurrentLevel() override { return has_full_ ? full_->GetCurrentLevel() : level_; }
  Counted<CCTBrowserI> Clone() override {
    auto copy = MakeCounted<CCTSimpleBrowserIm>(file_, level_, row_, count_, key_);
    // Full reads the row into this browser too if that had not happened yet; the copy gets a walk
    // of its own.
    copy->full_ = Full().Clone();
    copy->has_full_ = true;
    return copy;
  }

  void Reset(const Counted<CTurnsFileI>& file, uint32_t level, uint32_t row, uint32_t count,
             DirectedEdge key) {
    file_ = file;
    level_ = level;
    row_ = row;
    count_ = count;
    key_ = key;
    // full_ may still hold the previous row; the cleared flag keeps it from answering until Full
    // has set it up again.
    has_full_ = false;
  }

  void ReleaseRows() override {
    has_full_ = false;
    // Qualified, as the member of the same name hides the free function, which accepts an empty
    // slot.
    jvx::ReleaseRows(full_);
  }

 private:
  CCTBrowserI& Full() {
    if (!has_full_) {
      // Covers this one row whatever count_ says, so the full browser has no further candidate to
      // move on to.
      ReuseBrowser(full_, file_, level_, row_, 1);
      has_full_ = true;
    }
    return *full_;
  }

  Counted<CTurnsFileI> file_;
  uint32_t level_;
  uint32_t row_;
  uint32_t count_;  // kept for clones
  DirectedEdge key_;
  // The full browser once the row has been read. A browser that was set up again keeps its last
  // one for reuse.
  Counted<CCTBrowserI> full_;
  bool has_full_ = false;
};

}  // namespace

// At most one of the loops does work. A level above the browser's own makes Up refuse, and when a
// move throws, the view stays where it had got to.
void MoveViewToLevel(CCTBrowserI& browser, uint32_t level) {
  while (browser.GetCurrentLevel() < level) ThrowIMExceptionIfFalse(browser.Up());
  while (browser.GetCurrentLevel() > level) ThrowIMExceptionIfFalse(browser.Down());
}

Counted<CCTBrowserI> MakeBrowser(Counted<CTurnsFileI> file, uint32_t level, uint32_t row,
                                 uint32_t count) {
  auto browser = MakeCounted<CCTBrowserIm>(std::move(file), level, row, count);
  browser->StartBrowser();
  return browser;
}

Counted<CCTBrowserI> MakeRewoundBrowser(Counted<CTurnsFileI> file, uint32_t level, uint32_t row,
                                        uint32_t count) {
  auto browser = MakeCounted<CCTBrowserIm>(std::move(file), level, row, count);
  // Must come before Rewind: it reads the row and sets the view, while Rewind only moves the walk
  // back in front of the first entry.
  browser->StartBrowser();
  browser->Rewind();
  return browser;
}

const Counted<CCTBrowserI>& ReuseBrowser(Counted<CCTBrowserI>& slot,
                                         const Counted<CTurnsFileI>& file, uint32_t level,
                                         uint32_t row, uint32_t count) {
  auto* browser = dynamic_cast<CCTBrowserIm*>(slot.get());
  // The cast gives null for an empty slot too. At a count of 1 the slot is the sole holder;
  // resetting a shared browser would change the walk under its other holders.
  if (browser && slot.GetUnknown()->GetRefCount() == 1) {
    browser->Reset(file, level, row, count);
    browser->StartBrowser();
  } else {
    slot = MakeBrowser(file, level, row, count);
  }
  return slot;
}

const Counted<CCTBrowserI>& ReuseSimpleBrowser(Counted<CCTBrowserI>& slot,
                                               const Counted<CTurnsFileI>& file, uint32_t level,
                                               uint32_t row, uint32_t count, DirectedEdge key) {
  auto* browser = dynamic_cast<CCTSimpleBrowserIm*>(slot.get());
  if (browser && slot.GetUnknown()->GetRefCount() == 1) {
    browser->Reset(file, level, row, count, key);
  } else {
    slot = MakeSimpleBrowser(file, level, row, count, key);
  }
  return slot;
}

void ReleaseRows(Counted<CCTBrowserI>& slot) {
  if (!slot || slot.GetUnknown()->GetRefCount() > 1) return;
  slot->ReleaseRows();
}

Counted<CCTBrowserI> CCTBrowserPool::Take(const Counted<CTurnsFileI>& file, uint32_t level,
                                          uint32_t row, uint32_t count) {
  taken_ = true;
  // Looks at each slot at most once, going round from next_. With a capacity of 2 and both
  // browsers held, a third is made below and left to its holder alone.
  for (size_t tried = 0; tried < browsers_.size(); ++tried) {
    const Counted<CCTBrowserI>& slot = browsers_[next_];
    next_ = (next_ + 1) % browsers_.size();
    if (slot.GetUnknown()->GetRefCount() > 1) continue;
    auto& browser = static_cast<CCTBrowserIm&>(*slot);
    browser.Reset(file, level, row, count);
    browser.StartBrowser();
    return slot;
  }
  Counted<CCTBrowserI> browser = MakeBrowser(file, level, row, count);
  if (browsers_.size() < capacity_) browsers_.push_back(browser);
  return browser;
}

Counted<CCTBrowserI> CCTBrowserPool::TakeRewound(const Counted<CTurnsFileI>& file, uint32_t level,
                                                 uint32_t row, uint32_t count) {
  Counted<CCTBrowserI> browser = Take(file, level, row, count);
  static_cast<CCTBrowserIm&>(*browser).Rewind();
  return browser;
}

void CCTBrowserPool::ReleaseRows() {
  if (!taken_) return;
  taken_ = false;
  // A browser that is still held elsewhere is passed over and keeps its rows.
  for (Counted<CCTBrowserI>& browser : browsers_) jvx::ReleaseRows(browser);
}

Counted<CCTBrowserI> MakeSimpleBrowser(Counted<CTurnsFileI> file, uint32_t level, uint32_t row,
                                       uint32_t count, DirectedEdge key) {
  return MakeCounted<CCTSimpleBrowserIm>(std::move(file), level, row, count, key);
}

}  // namespace jvx
