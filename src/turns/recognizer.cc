/*
 * Finds the stored turn that starts on a given edge and fits the context set before. Recognize
 * hands the wanted turn to the browser service, collects candidate browsers by one of three
 * searches, and makes a record of the first one that the service accepts. RecognizeVariant lists
 * the rows of a single edge instead. The searches work in collections that are members and are
 * reused, so each question ends by releasing the rows they hold. The pairs found for the second
 * edge outlast a question, until the context changes.
 */
#include "turns/recognizer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/exception.h"
#include "turns/network_levels.h"
#include "turns/positions.h"
#include "turns/turns_index.h"

namespace jvx {
namespace {

class CTurnRecognizer : public CTurnRecognizerI {
 public:
  CTurnRecognizer(Counted<CStreetsNetDataSourceI> network, Counted<CCTBrowserServiceI> browsers)
      : network_(std::move(network)), browsers_(std::move(browsers)) {
    const uint32_t count = network_->GetLevelCount();
    for (uint32_t level = 0; level < count; ++level) {
      indexes_.push_back(RequireLevel(*network_, level).GetTurnsIndex());
      // One level without a turns index makes both questions answer with nothing. Index relies on
      // that: it checks the range but not for null.
      if (!indexes_.back()) ready_ = false;
    }
  }

  void SetContext(const TurnContext& context) {
    // The same context set again keeps the pairs already found. A change of any of the three drops
    // them, even of the last edge, which the pair search does not use.
    if (context.second == context_.second && context.last == context_.last &&
        context.wanted_flag == context_.wanted_flag) {
      return;
    }
    context_ = context;
    pairs_known_ = false;
  }

  std::optional<TurnRecord> Recognize(uint32_t level, DirectedEdge edge) override;
  Counted<const CTurnColl> RecognizeVariant(uint32_t level, DirectedEdge edge,
                                            Stretch within) override;

 private:
  bool WantsStart() const { return context_.wanted_flag == TurnFlag::kExitFirst; }
  CTurnsIndexI& Index(uint32_t level) const {
    ThrowIMExceptionIfFalse(level < indexes_.size());
    return *indexes_[level];
  }
  // The candidates of the turn pairs that join the second edge, which are searched once for each
  // context. Null when there are none.
  const CTurnsCursor* FindPairs();

  // Whether the browser's edge on `level` is left at its end in the wanted direction.
  bool IsAtTurnEnd(bool wants_start, uint32_t level, CCTBrowserI& browser) const;
  // The single rows of the browser whose last edge, raised to `level`, is `edge`. They are left
  // in `matching_`, which the next call refills.
  CCTBrowserCollection& SplitMatching(bool wants_start, uint32_t level, DirectedEdge edge,
                                      CCTBrowserI& browser);
  void CollectCandidates(uint32_t level, DirectedEdge edge, CCTBrowserCollection& candidates);
  void CollectBelowTop(uint32_t level, DirectedEdge edge, CCTBrowserCollection& candidates);
  void CollectOnBottom(DirectedEdge edge, CCTBrowserCollection& candidates);
  void ReleaseRows();
  void AddIfWanted(Counted<CCTBrowserI> browser, CCTBrowserCollection& candidates) {
    if (Counted<CCTBrowserI> match = browsers_->Browse(std::move(browser))) {
      candidates.push_back(std::move(match));
    }
  }

  Counted<CStreetsNetDataSourceI> network_;
  Counted<CCTBrowserServiceI> browsers_;
  std::vector<CTurnsIndexI*> indexes_;  // of each level; they live as long as the network
  bool ready_ = true;
  TurnContext context_;
  bool pairs_known_ = false;
  bool has_pairs_ = false;
  CTurnsCursor pairs_;
  CCTBrowserCollection candidates_;  // of one question, kept for its room
  CCTBrowserCollection split_;       // these three too
  CCTBrowserCollection matching_;
  CCTBrowserCollection listed_;
  CEdgePosCollection ends_;
  CCTBrowserPool split_pool_;
  Counted<CTurnColl> results_;
};

const CTurnsCursor* CTurnRecognizer::FindPairs() {
  if (!pairs_known_) {
    // The caller must have checked that the context has a second edge. A search that finds nothing
    // is remembered too, and is not repeated for this context.
    has_pairs_ =
        Index(context_.second->level).FindTurn(context_.second->edge, context_.wanted_flag, pairs_);
    pairs_known_ = true;
  }
  return has_pairs_ ? &pairs_ : nullptr;
}

// The view stays on `level` afterwards, so a caller that needs another level has to move it again.
bool CTurnRecognizer::IsAtTurnEnd(bool wants_start, uint32_t level, CCTBrowserI& browser) const {
  MoveViewToLevel(browser, level);
  const std::optional<StretchF> part = browser.GetEdgePart();
  ThrowIMExceptionIfFalse(part.has_value());
  return wants_start ? IsAtStart(part->from) : IsAtEnd(part->to);
}

CCTBrowserCollection& CTurnRecognizer::SplitMatching(bool wants_start, uint32_t level,
                                                     DirectedEdge edge, CCTBrowserI& browser) {
  while (browser.GetCurrentLevel() > level) ThrowIMExceptionIfFalse(browser.Down());
  // A browser may be stored below the wanted level, and then its view stops at its own highest
  // level. For a wanted level of 3 and a browser of level 1, the split is made on 1 and each last
  // edge is mapped from 1 to 2 to 3 below.
  while (browser.GetCurrentLevel() < std::min(level, browser.GetLevel())) {
    ThrowIMExceptionIfFalse(browser.Up());
  }
  matching_.clear();
  browser.Split(split_, split_pool_);
  for (Counted<CCTBrowserI>& single : split_) {
    single->GetEndEdgeParts(ends_);
    if (ends_.empty()) continue;
    const TurnEdgePart& end = ends_.front();
    // The last edge is tested at the opposite end from the one IsAtTurnEnd tests on the first
    // edge: with the set flag the first must touch 0 and the last 100.
    if (!(wants_start ? IsAtEnd(end.part.to) : IsAtStart(end.part.from))) continue;
    uint32_t raised_level = single->GetCurrentLevel();
    DirectedEdge raised = end.edge;
    for (; raised_level < level; ++raised_level) {
      const std::optional<MappedEdge> upper =
          RequireLevel(*network_, raised_level).MapToOtherLevel(raised);
      // An edge with no counterpart above leaves raised_level short of `level`, which fails the
      // test after the loop.
      if (!upper) break;
      raised = upper->edge;
    }
    if (raised_level == level && raised == edge) matching_.push_back(std::move(single));
  }
  split_.clear();
  return matching_;
}

void CTurnRecognizer::CollectCandidates(uint32_t level, DirectedEdge edge,
                                        CCTBrowserCollection& candidates) {
  const bool wants_start = WantsStart();
  // The pair search needs the second edge on the same level as the first. If it lies on another
  // level, the search goes by the last edge alone, and Browse still compares the second.
  const bool uses_pairs = context_.second && context_.last && context_.second->level == level;
  if (uses_pairs) {
    const CTurnsCursor* pairs = FindPairs();
    if (!pairs) return;
    CTurnsCursor::Found found = pairs->GetBrowser(edge);
    // A simple find is not split or compared with the last edge here; Browse does that comparison.
    // A complex one is split first, to keep the rows that end on the wanted edge.
    if (found.kind == CTurnsCursor::Kind::kSimple) {
      if (IsAtTurnEnd(wants_start, level, *found.browser)) {
        AddIfWanted(std::move(found.browser), candidates);
      }
    } else if (found.kind == CTurnsCursor::Kind::kComplex) {
      for (Counted<CCTBrowserI>& single :
           SplitMatching(wants_start, context_.last->level, context_.last->edge, *found.browser)) {
        if (IsAtTurnEnd(wants_start, level, *single)) AddIfWanted(std::move(single), candidates);
      }
    }
    return;
  }
  // Without a last edge there is nothing to search by, so Recognize answers with nothing.
  if (!context_.last) return;
  // The search below asks the index of `level - 1`, which level 0 does not have.
  if (level >= 1) {
    CollectBelowTop(level, edge, candidates);
  } else {
    CollectOnBottom(edge, candidates);
  }
}

void CTurnRecognizer::CollectBelowTop(uint32_t level, DirectedEdge edge,
                                      CCTBrowserCollection& candidates) {
  const bool wants_start = WantsStart();
  // The flag picks the end of the edge at which the turn leaves it: position 0 with the flag, 100
  // without.
  const SingleElementKind kind = wants_start ? SingleElementKind::kStart : SingleElementKind::kEnd;
  if (!Index(level - 1).FindSingleElement(edge, wants_start ? 0.0f : 100.0f, kind, listed_)) {
    return;
  }
  for (const Counted<CCTBrowserI>& browser : listed_) {
    for (Counted<CCTBrowserI>& single :
         SplitMatching(wants_start, context_.last->level, context_.last->edge, *browser)) {
      if (IsAtTurnEnd(wants_start, level, *single)) AddIfWanted(std::move(single), candidates);
    }
  }
}

// Without the flag the turn is searched from its last edge back, and its twin is the answer.
void CTurnRecognizer::CollectOnBottom(DirectedEdge edge, CCTBrowserCollection& candidates) {
  // One of the two levels is 0, and the key is the edge on the higher one. With the last edge on
  // level 2, the key is that edge in either direction. With both on level 0, the key is the end
  // edge: the asked edge when searching backward, the context's last edge otherwise.
  const bool backward = !WantsStart();
  const uint32_t end_level = backward ? 0 : context_.last->level;
  const DirectedEdge end_edge = backward ? edge : context_.last->edge;
  const uint32_t start_level = backward ? context_.last->level : 0;
  const DirectedEdge start_edge = backward ? context_.last->edge : edge;
  const uint32_t key_level = std::max(end_level, start_level);
  const DirectedEdge key = start_level > end_level ? start_edge : end_edge;
  if (!Index(key_level).FindFourth(key, listed_)) return;
  for (const Counted<CCTBrowserI>& browser : listed_) {
    while (browser->GetCurrentLevel() > start_level) ThrowIMExceptionIfFalse(browser->Down());
    // The first edge is read before SplitMatching, which moves the view of this same browser to
    // the end level.
    const std::optional<DirectedEdge> first = browser->GetFirstEdge();
    ThrowIMExceptionIfFalse(first.has_value());
    if (*first != start_edge) continue;
    // The flag is passed as true in both cases, because a backward search has already swapped the
    // two ends.
    for (Counted<CCTBrowserI>& single : SplitMatching(true, end_level, end_edge, *browser)) {
      if (!IsAtTurnEnd(true, start_level, *single)) continue;
      // Browse compares with the turn as it was asked for, so a twin found backward has to be
      // reversed before it goes there.
      AddIfWanted(backward ? browsers_->GetReverseBrowser(std::move(single)) : std::move(single),
                  candidates);
    }
  }
}

std::optional<TurnRecord> CTurnRecognizer::Recognize(uint32_t level, DirectedEdge edge) {
  if (!ready_) return std::nullopt;
  // What the context lacks stays at its default: level 0 and kNoEdge, which Browse accepts as any
  // edge for the second and the last.
  WantedTurn wanted = {.from_level = level, .first_edge = edge};
  if (context_.last) {
    wanted.to_level = context_.last->level;
    wanted.last_edge = context_.last->edge;
  }
  if (context_.second) {
    wanted.via_level = context_.second->level;
    wanted.second_edge = context_.second->edge;
  }
  // This must come before the search, since each candidate is checked against these options as it
  // is found.
  browsers_->SetOptions(wanted);
  candidates_.clear();
  CollectCandidates(level, edge, candidates_);
  std::optional<TurnRecord> record;
  // The first match wins. The record is made before ReleaseRows, which lets the browsers go.
  if (!candidates_.empty()) record = browsers_->GetRecord(*candidates_.front());
  ReleaseRows();
  return record;
}

Counted<const CTurnColl> CTurnRecognizer::RecognizeVariant(uint32_t level, DirectedEdge edge,
                                                           Stretch within) {
  if (!ready_) return nullptr;
  const SingleElementKind kind = WantsStart() ? SingleElementKind::kStart : SingleElementKind::kEnd;
  if (!Index(level).GetBrowsers(edge, kind, listed_) || listed_.empty()) {
    ReleaseRows();
    return nullptr;
  }
  // A caller may still hold the previous answer. The collection is refilled only when nobody else
  // does; otherwise the old one is left to its holder and a new one is made.
  if (!results_ || results_.GetUnknown()->GetRefCount() > 1) results_ = MakeCounted<CTurnColl>();
  results_->clear();
  // All three levels are the same, so GetRecord reads the row on `level` and names it for each
  // part.
  browsers_->SetOptions({level, edge, level, edge, level, edge});
  for (const Counted<CCTBrowserI>& browser : listed_) {
    // A row of one edge covers the part of it that the turn takes.
    const std::optional<StretchF> part = browser->GetEdgePart();
    // The part must lie inside the asked stretch, give or take the tolerance. Within 20 to 80, a
    // row from 20 to 60 is kept and one from 10 to 60 is skipped. If all rows are skipped the
    // answer is an empty collection, not null.
    if (part && (part->from < within.from - kPositionTolerance ||
                 part->to > within.to + kPositionTolerance)) {
      continue;
    }
    results_->push_back(browsers_->GetRecord(*browser));
  }
  ReleaseRows();
  return results_;
}

// What a question has left in the recognizer's collections, and the browsers kept for reuse, hold
// rows and so their blocks: a block whose rows are all held makes a new row object for the next.
void CTurnRecognizer::ReleaseRows() {
  candidates_.clear();  // the browsers go, the room stays
  matching_.clear();
  listed_.clear();
  // The pairs lose their rows but has_pairs_ stays set, so the next question with this context
  // uses the same cursor without a new search.
  pairs_.ReleaseRows();
  split_pool_.ReleaseRows();
  for (CTurnsIndexI* index : indexes_) {
    if (index) index->ReleaseRows();
  }
}

}  // namespace

Counted<CTurnRecognizerI> MakeTurnRecognizer(Counted<CStreetsNetDataSourceI> network,
                                             Counted<CCTBrowserServiceI> browsers) {
  return MakeCounted<CTurnRecognizer>(std::move(network), std::move(browsers));
}

// The cast is unchecked, so the recognizer must be one that MakeTurnRecognizer made.
void SetRecognizerContext(CTurnRecognizerI& recognizer, const TurnContext& context) {
  static_cast<CTurnRecognizer&>(recognizer).SetContext(context);
}

}  // namespace jvx
