// Complex-turn browsers: they follow a walk edge by edge along a run of candidate rows of one
// level, and can move their view down to the rows that those refine and back up.
//
// What cannot be read is thrown; a row that the file names but lacks is ErrorCode::kCheckFailed.

#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/counted.h"
#include "network/elements.h"
#include "turns/turns_file.h"

namespace jvx {

class CCTBrowserI;
class CCTBrowserPool;

using CCTBrowserCollection = std::vector<Counted<CCTBrowserI>>;
using CEdgeCollection = std::vector<DirectedEdge>;

struct TurnEdgePart {
  DirectedEdge edge = 0;
  StretchF part = {};

  bool operator==(const TurnEdgePart&) const = default;
};
using CEdgePosCollection = std::vector<TurnEdgePart>;

enum class BrowserStep : uint32_t {
  kNoMatch = 0,   // no candidate agrees with the walk
  kComplete = 1,  // all entries of the viewed row have been walked
  kMatched = 2,   // and the row goes on
  kPartial = 3,   // the row goes on, and covers only a part of the matched edge
};

enum class StartPlace : uint32_t { kLast = 1, kInside = 2 };

class CCTBrowserI {
 public:
  virtual ~CCTBrowserI() = default;

  // Offers the next edge of the walk. Moves on to the next candidate that agrees where needed.
  virtual BrowserStep Step(DirectedEdge edge) = 0;
  // Offers a position on the last matched edge: kMatched where the viewed row meets it there.
  // Throws ErrorCode::kBadValue for a position outside 0 to 100.
  virtual BrowserStep StepPosition(float position) = 0;
  // Restarts the walk of the current candidate at an edge, walking the row in its stored order when
  // its flag is `direction`, else backward. Empty when the row lacks the edge.
  virtual std::optional<StartPlace> SetStart(DirectedEdge edge, TurnFlag direction) = 0;

  // Move the view to the row that it refines, or back. False when that cannot be done.
  virtual bool Down() = 0;
  virtual bool Up() = 0;

  // The first edge of the viewed row in walking direction, and the part of it that the turn covers.
  // Empty for a row without entries.
  virtual std::optional<DirectedEdge> GetFirstEdge() = 0;
  virtual std::optional<StretchF> GetEdgePart() = 0;

  // These use the candidates up: afterwards the browser stands on the last one that agreed with the
  // walk. The last edges of the agreeing candidates, with their parts; the same edges once each;
  // and one browser for each, standing at its first edge (this one alone when none remain), which
  // `pool` gives. The collections that the caller passes are emptied first, and keep their room.
  virtual void GetEndEdgeParts(CEdgePosCollection& parts) = 0;
  virtual CEdgeCollection GetEndEdges() = 0;
  virtual void Split(CCTBrowserCollection& browsers, CCTBrowserPool& pool) = 0;

  // The four are empty while the answer is still open: with candidates left, a view below the
  // browser's level and the viewed row not yet complete.
  virtual std::optional<uint32_t> GetRow() = 0;
  virtual std::optional<uint32_t> GetCurrentRow() = 0;
  virtual Counted<CComplexTurnI> GetComplexTurn() = 0;
  // The row of level 0 that the viewed row refines.
  virtual std::optional<uint32_t> GetBaseRow() = 0;

  virtual uint32_t GetLevel() const = 0;
  virtual uint32_t GetCurrentLevel() = 0;

  virtual Counted<CCTBrowserI> Clone() = 0;
  // Lets go of the rows that the walk read, keeping the browser's room for its next use.
  virtual void ReleaseRows() = 0;
};

// Moves the view one level at a time. A step that is refused throws ErrorCode::kCheckFailed.
void MoveViewToLevel(CCTBrowserI& browser, uint32_t level);

// A browser over the rows `row` to `row + count - 1` of a level, started at the first entry of
// the first. A count of 0 throws ErrorCode::kCheckFailed.
Counted<CCTBrowserI> MakeBrowser(Counted<CTurnsFileI> file, uint32_t level, uint32_t row,
                                 uint32_t count);
// The same, standing before the first entry with an empty walk.
Counted<CCTBrowserI> MakeRewoundBrowser(Counted<CTurnsFileI> file, uint32_t level, uint32_t row,
                                        uint32_t count);
// A browser over a row of two edges that ends with `key`. It reads the row only when it must.
Counted<CCTBrowserI> MakeSimpleBrowser(Counted<CTurnsFileI> file, uint32_t level, uint32_t row,
                                       uint32_t count, DirectedEdge key);

// The same as MakeBrowser and MakeSimpleBrowser, into a slot that the caller keeps: the browser
// that the slot holds is set up again, with the room that it has, while nobody else holds it;
// otherwise a new one takes its place.
const Counted<CCTBrowserI>& ReuseBrowser(Counted<CCTBrowserI>& slot,
                                         const Counted<CTurnsFileI>& file, uint32_t level,
                                         uint32_t row, uint32_t count);
const Counted<CCTBrowserI>& ReuseSimpleBrowser(Counted<CCTBrowserI>& slot,
                                               const Counted<CTurnsFileI>& file, uint32_t level,
                                               uint32_t row, uint32_t count, DirectedEdge key);
// Lets the browser of a slot that nobody else holds drop the rows that it has read, and so their
// blocks, while it keeps its room.
void ReleaseRows(Counted<CCTBrowserI>& slot);

// Browsers for reuse, as MakeBrowser and MakeRewoundBrowser make them: one that nobody but the
// pool holds any more is set up again, with the room that it has. A browser that is handed out
// stays as it is while its holder keeps it. Beyond `capacity` browsers held at once, each further
// one is made anew and not kept.
class CCTBrowserPool {
 public:
  static constexpr size_t kDefaultCapacity = 32;

  explicit CCTBrowserPool(size_t capacity = kDefaultCapacity) : capacity_(capacity) {}

  Counted<CCTBrowserI> Take(const Counted<CTurnsFileI>& file, uint32_t level, uint32_t row,
                            uint32_t count);
  Counted<CCTBrowserI> TakeRewound(const Counted<CTurnsFileI>& file, uint32_t level, uint32_t row,
                                   uint32_t count);
  // Lets the browsers that nobody else holds drop the rows that they have read, and so their
  // blocks. Cheap when nothing was taken since the last call.
  void ReleaseRows();

 private:
  std::vector<Counted<CCTBrowserI>> browsers_;
  size_t capacity_;
  size_t next_ = 0;     // where the search for a free browser begins
  bool taken_ = false;  // since the last ReleaseRows
};

}  // namespace jvx
