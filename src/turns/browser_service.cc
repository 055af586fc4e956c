/*
 * Checks a candidate browser against the turn given to SetOptions and turns a match into a record.
 * Browse brings the candidate to the highest of the three wanted levels, has a TurnEdgeWalker read
 * the turn on those levels, and compares the edges that come back. GetRecord uses the same stored
 * options, so SetOptions has to come before both. The legacy class answers without looking at any
 * turn data.
 */
#include "turns/browser_service.h"

#include <algorithm>
#include <utility>

#include "base/exception.h"
#include "turns/edge_walker.h"
#include "turns/network_levels.h"
#include "turns/turn_service.h"

namespace jvx {
namespace {

bool Fits(DirectedEdge wanted, DirectedEdge edge) { return wanted == kNoEdge || wanted == edge; }

class CCTBrowserService : public CCTBrowserServiceI {
 public:
  explicit CCTBrowserService(Counted<CTurnService> turns) : turns_(std::move(turns)) {}

  void SetOptions(const WantedTurn& wanted) override {
    wanted_ = wanted;
    // With levels 0, 2 and 1 for the last edge, the middle part and the first edge, the data level
    // is 2.
    data_level_ = std::max({wanted.to_level, wanted.via_level, wanted.from_level});
  }

  Counted<CCTBrowserI> Browse(Counted<CCTBrowserI> browser) override {
    if (browser->GetLevel() >= data_level_) {
      MoveViewToLevel(*browser, data_level_);
    } else {
      std::optional<uint32_t> row = browser->GetRow();
      ThrowIMExceptionIfFalse(row.has_value());
      if (*row == kNoTurnRow) return nullptr;
      // The row is followed up one level at a time. A level that has no upper row for it ends the
      // climb, and the candidate is then not the wanted turn.
      for (uint32_t level = browser->GetLevel(); level < data_level_ && row; ++level) {
        row = turns_->GetUpperRow(level, *row);
      }
      if (!row) return nullptr;
      browser = RequireTurnsIndex(turns_->network(), data_level_).GetElementBrowser(*row);
      ThrowIMExceptionIfFalse(static_cast<bool>(browser));
    }
    TurnEdgeWalker walker = TurnEdgeWalker::InitFromBrowser(turns_->network(), browser);
    const std::optional<TurnEdgeWalker::Walked> walked =
        walker.TryWalk(wanted_.to_level, wanted_.via_level, wanted_.from_level);
    // The first edge must be equal, so kNoEdge is no wildcard there; the other two may be left
    // open.
    const bool matches = walked && walked->first == wanted_.first_edge &&
                         Fits(wanted_.second_edge, walked->second) &&
                         Fits(wanted_.last_edge, walked->last);
    return matches ? browser : nullptr;
  }

  Counted<CCTBrowserI> GetReverseBrowser(Counted<CCTBrowserI> browser) override {
    const uint32_t level = browser->GetLevel();
    const std::optional<uint32_t> row = browser->GetRow();
    ThrowIMExceptionIfFalse(row.has_value());
    Counted<CCTBrowserI> reverse = RequireTurnsIndex(turns_->network(), level)
                                       .GetElementBrowser(turns_->GetReverseRow(level, *row));
    ThrowIMExceptionIfFalse(static_cast<bool>(reverse));
    return reverse;
  }

  TurnRecord GetRecord(CCTBrowserI& browser) override {
    // The walk in Browse may leave the view on a lower level, so it is moved back before the row
    // is read.
    MoveViewToLevel(browser, data_level_);
    const std::optional<uint32_t> row = browser.GetCurrentRow();
    ThrowIMExceptionIfFalse(row.has_value());
    return {wanted_.to_level, wanted_.via_level, wanted_.from_level, data_level_, *row};
  }

 private:
  Counted<CTurnService> turns_;
  WantedTurn wanted_;
  uint32_t data_level_ = 0;
};

class CCTBrowserServiceLegacy : public CCTBrowserServiceI {
 public:
  void SetOptions(const WantedTurn&) override {}
  Counted<CCTBrowserI> Browse(Counted<CCTBrowserI> browser) override { return browser; }
  Counted<CCTBrowserI> GetReverseBrowser(Counted<CCTBrowserI> browser) override { return browser; }
  TurnRecord GetRecord(CCTBrowserI&) override { return {}; }
};

}  // namespace

Counted<CCTBrowserServiceI> MakeBrowserService(Counted<CTurnService> turns) {
  return MakeCounted<CCTBrowserService>(std::move(turns));
}

Counted<CCTBrowserServiceI> MakeLegacyBrowserService() {
  return MakeCounted<CCTBrowserServiceLegacy>();
}

}  // namespace jvx
