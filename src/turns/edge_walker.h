// Reads the edges of a stored turn in one of the ways that a TurnRecord names: its first edge on
// one level, its middle part on another, its last edge on a third.
//
// A turn is stored on its highest level and again on every level below, entry by entry aligned:
// entry i of each level's row is the same piece of the turn, on the edge of that level which
// carries it (kNoEdge where the level has none). The walker reads whole edges only, and changes
// level only where a piece ends at an edge's end.

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/counted.h"
#include "network/edge_cursor.h"
#include "network/network.h"
#include "turns/browser.h"

namespace jvx {

// Made for one question, and walked as often as it needs. What cannot be read throws
// ErrorCode::kCheckFailed; a way of reading that does not fit the turn is an answer, not an error.
class TurnEdgeWalker {
 public:
  struct Walked {
    uint32_t count = 0;  // of edges; a turn has at least two
    DirectedEdge last = kNoEdge;
    DirectedEdge second = kNoEdge;
    DirectedEdge first = kNoEdge;
  };

  static TurnEdgeWalker InitFromRow(CStreetsNetDataSourceI& network, uint32_t level, uint32_t row);
  // From a browser that has found the turn; its view is moved up to its own level.
  static TurnEdgeWalker InitFromBrowser(CStreetsNetDataSourceI& network,
                                        Counted<CCTBrowserI> browser);

  uint32_t GetTopLevel() const { return top_level_; }
  uint32_t GetEntryCount() const { return entry_count_; }

  // Hands each edge to `sink` when there is one, which it does not clear first.
  Walked Walk(uint32_t to_level, uint32_t via_level, uint32_t from_level, CEdgeCursor* sink);
  // Empty unless the walk finds at least two edges.
  std::optional<Walked> TryWalk(uint32_t to_level, uint32_t via_level, uint32_t from_level);
  // Replaces the sink's edges with the turn's, or with none.
  void WalkToSink(uint32_t to_level, uint32_t via_level, uint32_t from_level, CEdgeCursor& sink);

 private:
  struct Run {
    uint32_t level = 0;
    DirectedEdge edge = kNoEdge;
    double start = 0;
    double end = 100;
  };

  TurnEdgeWalker(CStreetsNetDataSourceI& network, uint32_t level, uint32_t row,
                 Counted<CComplexTurnI> top);

  const CComplexTurnI& LevelTurn(uint32_t level);
  // The whole edge that the entries from EntryIndex on lie on; empty, with the index where it was,
  // when there is none.
  std::optional<Run> ReadRun();
  bool CanReadRun();
  bool StepLevel(bool down);
  bool IsInterior(uint32_t level, DirectedEdge edge);
  void Add(CEdgeCursor* sink, const Run& run, TurnParticipation role);
  bool CheckBottomLevel();

  CStreetsNetDataSourceI* network_;
  uint32_t row_;
  uint32_t top_level_;
  std::array<Counted<CComplexTurnI>, 8> level_turns_;  // the first levels
  std::vector<Counted<CComplexTurnI>> more_level_turns_;
  Counted<CCTBrowserI> element_browser_;
  uint32_t entry_count_;
  bool exit_first_;  // the row's flag, which reverses the sense of its positions
  uint32_t current_level_;
  uint32_t entry_index_ = 0;
};

}  // namespace jvx
