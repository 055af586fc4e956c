/*
 * Pieces the aligned entries of one turn together into whole edges, changing level on the way.
 * Walk reads the first edge, moves to the middle level, then takes edge after edge while it works
 * toward the level of the last one. ReadRun and StepLevel share the position in current_level_ and
 * entry_index_, and get their rows from LevelTurn, which loads a level when it is first needed. A
 * way of reading that does not fit gives a count of zero.
 */
#include "turns/edge_walker.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/exception.h"
#include "network/turn/participation.h"
#include "turns/network_levels.h"
#include "turns/positions.h"

namespace jvx {
namespace {

// Pieces of one edge join when the next begins where the run so far ends, or beyond it.
bool Joins(double run_end, double next_start) {
  // A gap is accepted but an overlap is not: after a run that ends at 40, a piece from 40 or from
  // 55 joins, and one from 30 does not.
  return next_start > run_end || std::fabs(next_start - run_end) < kTurnTolerance;
}

}  // namespace

// The count and the flag are read from `top` in the initializers, before the body moves it away.
TurnEdgeWalker::TurnEdgeWalker(CStreetsNetDataSourceI& network, uint32_t level, uint32_t row,
                               Counted<CComplexTurnI> top)
    : network_(&network),
      row_(row),
      top_level_(level),
      entry_count_(top->GetCount()),
      exit_first_(top->GetFlag() == TurnFlag::kExitFirst),
      current_level_(level) {
  // The vector is indexed by the level itself, so level 10 needs 11 slots. The sum is made in 64
  // bits so that it cannot wrap to zero.
  if (level >= level_turns_.size()) more_level_turns_.resize(uint64_t{level} + 1);
  (level < level_turns_.size() ? level_turns_[level] : more_level_turns_[level]) = std::move(top);
}

TurnEdgeWalker TurnEdgeWalker::InitFromRow(CStreetsNetDataSourceI& network, uint32_t level,
                                           uint32_t row) {
  Counted<CComplexTurnI> turn =
      RequireTurnsIndex(network, level).GetTurnsFile()->GetComplexTurn(level, row);
  ThrowIMExceptionIfFalse(static_cast<bool>(turn));
  return TurnEdgeWalker(network, level, row, std::move(turn));
}

TurnEdgeWalker TurnEdgeWalker::InitFromBrowser(CStreetsNetDataSourceI& network,
                                               Counted<CCTBrowserI> browser) {
  // The row and the turn are taken with the view on the browser's own level. The walker then keeps
  // this browser and moves its view down as it loads lower levels, so whoever else holds it must
  // set the view again.
  const uint32_t level = browser->GetLevel();
  while (browser->GetCurrentLevel() < level) ThrowIMExceptionIfFalse(browser->Up());
  const std::optional<uint32_t> row = browser->GetRow();
  Counted<CComplexTurnI> turn = browser->GetComplexTurn();
  ThrowIMExceptionIfFalse(row.has_value() && turn);
  TurnEdgeWalker walker(network, level, *row, std::move(turn));
  walker.element_browser_ = std::move(browser);
  return walker;
}

const CComplexTurnI& TurnEdgeWalker::LevelTurn(uint32_t level) {
  const auto held = [this](uint32_t k) -> Counted<CComplexTurnI>& {
    return k < level_turns_.size() ? level_turns_[k] : more_level_turns_[k];
  };
  ThrowIMExceptionIfFalse(level <= top_level_);
  if (held(level)) return *held(level);
  if (!element_browser_) {
    element_browser_ = RequireTurnsIndex(*network_, top_level_).GetElementBrowser(row_);
    ThrowIMExceptionIfFalse(static_cast<bool>(element_browser_));
  }
  uint32_t viewed = element_browser_->GetCurrentLevel();
  ThrowIMExceptionIfFalse(level <= viewed);
  // The view only goes down, and each level it passes is kept, so a later question about a higher
  // level is answered from there. With a top level of 3, asking for 1 loads 2 and 1; asking for 0
  // afterwards goes on from 1.
  for (;; --viewed) {
    if (!held(viewed)) {
      held(viewed) = element_browser_->GetComplexTurn();
      ThrowIMExceptionIfFalse(static_cast<bool>(held(viewed)));
    }
    if (viewed == level) return *held(level);
    ThrowIMExceptionIfFalse(element_browser_->Down());
  }
}

std::optional<TurnEdgeWalker::Run> TurnEdgeWalker::ReadRun() {
  const CComplexTurnI& turn = LevelTurn(current_level_);
  const uint32_t first = entry_index_;
  std::optional<Run> run;
  for (; entry_index_ < entry_count_; ++entry_index_) {
    const std::optional<DirectedEdge> edge = turn.GetEdge(entry_index_);
    const std::optional<StretchF> part = turn.GetPosition(entry_index_);
    ThrowIMExceptionIfFalse(edge.has_value() && part.has_value());
    if (*edge == kNoEdge) break;
    const double start = part->from;
    const double end = part->to;
    if (!run) {
      run = Run{current_level_, *edge, start, end};
      continue;
    }
    if (*edge != run->edge) break;
    // With the set flag the row runs against travel, and a run grows toward the edge's start.
    if (!(exit_first_ ? Joins(-run->start, -end) : Joins(run->end, start))) break;
    run->start = std::min(run->start, start);
    run->end = std::max(run->end, end);
  }

  bool whole = run.has_value();
  // The turn may begin within its first edge: without the flag, a piece from 60 to 100 passes
  // because it reaches the edge's end, and is then widened to 0 to 100. With the flag it must
  // reach 0 instead.
  if (whole && first == 0) {
    // The outer end of the first edge and of the last may lie inside the edge.
    whole = exit_first_ ? IsAtStart(run->start) : IsAtEnd(run->end);
    (exit_first_ ? run->end : run->start) = exit_first_ ? 100 : 0;
  } else if (whole && entry_index_ == entry_count_) {
    whole = exit_first_ ? IsAtEnd(run->end) : IsAtStart(run->start);
    (exit_first_ ? run->start : run->end) = exit_first_ ? 0 : 100;
  }
  // A middle edge has not been widened, so its own pieces must reach from 0 to 100. On failure the
  // index goes back, so that the same entries can be tried on another level.
  if (!whole || !IsAtStart(run->start) || !IsAtEnd(run->end)) {
    entry_index_ = first;
    return std::nullopt;
  }
  return run;
}

bool TurnEdgeWalker::CanReadRun() {
  const uint32_t index = entry_index_;
  const bool can = ReadRun().has_value();
  entry_index_ = index;
  return can;
}

bool TurnEdgeWalker::StepLevel(bool down) {
  const uint32_t i = entry_index_;
  // Both directions judge by the row of the higher of the two levels. A step down looks at entry i
  // - 1, so it needs at least one entry read before it; Walk ensures this by reading the first
  // edge before it changes level.
  const CComplexTurnI& turn = LevelTurn(down ? current_level_ : current_level_ + 1);
  uint32_t looked_at = down ? i - 1 : i;
  std::optional<DirectedEdge> edge = turn.GetEdge(looked_at);
  ThrowIMExceptionIfFalse(edge.has_value());
  if (*edge == kNoEdge) {
    if (!down) return false;
    // The higher level does not carry the piece just read, so the next piece decides instead, by
    // where it starts.
    looked_at = i;
    edge = turn.GetEdge(looked_at);
    ThrowIMExceptionIfFalse(edge.has_value());
    if (*edge == kNoEdge) return false;
  }
  const StretchF part = turn.GetPosition(looked_at).value();
  // Below, the piece just read must end at an edge's end; above, the next must start at one.
  const bool allowed = looked_at + 1 == i ? (exit_first_ ? IsAtStart(part.from) : IsAtEnd(part.to))
                                          : (exit_first_ ? IsAtEnd(part.to) : IsAtStart(part.from));
  if (!allowed) return false;
  current_level_ = down ? current_level_ - 1 : current_level_ + 1;
  return true;
}

bool TurnEdgeWalker::IsInterior(uint32_t level, DirectedEdge edge) {
  return QueryEdgeDirectionState(RequireLevel(*network_, level), edge) ==
         TurnParticipation::kInterior;
}

void TurnEdgeWalker::Add(CEdgeCursor* sink, const Run& run, TurnParticipation role) {
  if (!sink) return;
  const bool against = RequireLevel(*network_, run.level).IsReversed(run.edge);
  sink->push_back({run.level, {run.edge, against, {run.start, run.end}, role}});
}

TurnEdgeWalker::Walked TurnEdgeWalker::Walk(uint32_t to_level, uint32_t via_level,
                                            uint32_t from_level, CEdgeCursor* sink) {
  // The position is reset here, so one walker can be walked again with other levels.
  entry_index_ = 0;
  current_level_ = from_level;
  if (entry_count_ == 0) return {};
  const std::optional<Run> first = ReadRun();
  if (!first) return {};
  Add(sink, *first, TurnParticipation::kExterior);

  while (current_level_ > via_level) {
    if (current_level_ == 0 || entry_index_ == entry_count_ || !StepLevel(true)) return {};
  }
  while (current_level_ < via_level) {
    if (current_level_ == top_level_ || entry_index_ == entry_count_ || !StepLevel(false)) {
      return {};
    }
  }

  Walked walked = {.first = first->edge};
  const auto take_next = [&]() {
    if (entry_index_ == entry_count_) return false;
    const std::optional<Run> run = ReadRun();
    if (!run) return false;
    const bool at_end = entry_index_ == entry_count_;
    // The run that uses up the entries is the last edge and must lie on the wanted level. Any run
    // before it must be an edge that lies in the middle of turns.
    if (at_end ? current_level_ != to_level : !IsInterior(run->level, run->edge)) return false;
    Add(sink, *run, at_end ? TurnParticipation::kExterior : TurnParticipation::kInterior);
    if (walked.count == 0) walked.second = run->edge;
    walked.last = run->edge;
    // The first edge was read outside this lambda, so the first run taken here makes the count 2.
    walked.count = walked.count == 0 ? 2 : walked.count + 1;
    return true;
  };
  if (!take_next()) return {};

  while (entry_index_ < entry_count_) {
    while (current_level_ > to_level) {
      if (current_level_ == 0 || entry_index_ == entry_count_ || !StepLevel(true)) break;
    }
    // A step up is kept only if a whole edge can be read there. Going from level 0 toward 2, when
    // 1 can be read and 2 cannot, the walker steps back and takes the next edge on 1.
    while (current_level_ < to_level) {
      if (current_level_ == top_level_ || entry_index_ == entry_count_ || !StepLevel(false)) break;
      if (!CanReadRun()) {
        if (current_level_ != 0 && entry_index_ != entry_count_) StepLevel(true);
        break;
      }
    }
    // When no edge can be read here, lower levels are tried. This may lead away from the wanted
    // level, and the next round climbs again.
    while (!CanReadRun()) {
      if (current_level_ == 0 || entry_index_ == entry_count_ || !StepLevel(true)) break;
    }
    if (!take_next()) return {};
  }

  // This check moves the position as well, so it comes after the last read of the walk.
  if (top_level_ > 0 && !CheckBottomLevel()) return {};
  return walked;
}

// Every turn must also be readable on level 0, with its inner edges in the middle of turns.
bool TurnEdgeWalker::CheckBottomLevel() {
  entry_index_ = 0;
  current_level_ = 0;
  if (entry_count_ == 0) return false;
  for (bool first = true; entry_index_ < entry_count_; first = false) {
    const std::optional<Run> run = ReadRun();
    if (!run) return false;
    // Taken after the read: an index that has reached the count means that this run was the last,
    // which like the first need not be interior.
    const bool inner = !first && entry_index_ < entry_count_;
    if (inner && !IsInterior(0, run->edge)) return false;
  }
  return true;
}

std::optional<TurnEdgeWalker::Walked> TurnEdgeWalker::TryWalk(uint32_t to_level, uint32_t via_level,
                                                              uint32_t from_level) {
  const Walked walked = Walk(to_level, via_level, from_level, nullptr);
  return walked.count >= 2 ? std::optional(walked) : std::nullopt;
}

void TurnEdgeWalker::WalkToSink(uint32_t to_level, uint32_t via_level, uint32_t from_level,
                                CEdgeCursor& sink) {
  sink.clear();
  // Walk adds edges as it goes, so one that fails halfway has left some in the sink.
  if (Walk(to_level, via_level, from_level, &sink).count < 2) sink.clear();
}

}  // namespace jvx
