// The turns of a network, as its junction level and the network dataset see them. The turns layer
// implements these interfaces (turns/turn_source.h).
//
// What cannot be read is thrown. So is a level that the network lacks (ErrorCode::kBadValue).

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/counted.h"
#include "network/edge_cursor.h"
#include "network/elements.h"
#include "network/time/timed_value.h"
#include "network/turn/participation.h"
#include "network/turn/record.h"

namespace jvx {

struct MacroJunction;

// How a search came to a junction. The rows that it meets list the edges against its direction, so
// the edge that it takes next is their first.
struct TurnContext {
  std::optional<LevelEdge> second = {};  // the arrival edge
  std::optional<LevelEdge> last = {};    // the last exterior edge; may be the arrival edge
  TurnFlag wanted_flag = TurnFlag::kExitFirst;
};

constexpr TurnFlag TurnFlagOf(StarDirection direction) {
  return direction == StarDirection::kForward ? TurnFlag::kExitFirst : TurnFlag::kEntryFirst;
}

// Tells which turn a search completes with its next edge.
class CTurnRecognizerI {
 public:
  virtual ~CTurnRecognizerI() = default;

  // The first turn that fits the context and has this first edge. Over a legacy turns file the
  // record of a turn that is found has no row.
  virtual std::optional<TurnRecord> Recognize(uint32_t level, DirectedEdge edge) = 0;
  // The turns that lie on this edge alone, within the stretch of it (Stretch{} for all of it).
  // Empty when there are none; a collection that is held never changes.
  virtual Counted<const CTurnColl> RecognizeVariant(uint32_t level, DirectedEdge edge,
                                                    Stretch within) = 0;
};

enum class TurnSourceState : uint32_t { kCurrent = 0, kLegacy = 1 };

// The legacy source has no turns to count or list. It throws kNotSupported wherever an element id,
// an object id, a turn's edges, a weight's flags or value, or a time zone is asked for.
class CTurnSourceI {
 public:
  static constexpr uint32_t kMaxTurnEdges = 1024;
  // The only source number that GetTurnsByOID takes.
  static constexpr uint32_t kTurnTableSource = 1;

  virtual ~CTurnSourceI() = default;

  virtual TurnSourceState GetSourceState() const = 0;
  static uint32_t GetMaxTurnEdges() { return kMaxTurnEdges; }

  // Walks all turns, once.
  virtual uint32_t GetTurnCount() = 0;
  // The largest valid id, found once. 0 without turn data, -1 when that has no valid turn.
  virtual int32_t GetMaxEID() = 0;
  virtual bool IsValidEID(int32_t eid) = 0;
  // Neither checks its argument.
  virtual int32_t GetEID(const TurnRecord& turn) const = 0;
  virtual TurnRecord GetRecord(int32_t eid) const = 0;

  // TurnRecord::kNone for a record without a row.
  virtual uint32_t GetTurnOID(const TurnRecord& turn) = 0;
  // kExitFirst for a record without a row.
  virtual TurnFlag GetTurnFlag(const TurnRecord& turn) = 0;
  // Whether the record's levels are a way to read its row. True for a record without one.
  virtual bool IsWalkable(const TurnRecord& turn) = 0;
  // Replaces `edges` with the turn's, in the order of its row; with none unless it is walkable.
  virtual void GetTurnEdges(const TurnRecord& turn, CEdgeCursor& edges) = 0;

  virtual Counted<CTurnEnumI> GetTurnEnum() = 0;
  // All records of one row of the turn table. Throws kNotSupported without that table.
  virtual Counted<CTurnEnumI> GetTurnsByOID(uint32_t oid, uint32_t source) = 0;
  // Both replace `turns`: with those that use the edge, and with those whose exit edge leaves the
  // junction. The junction is completed with what is learned about it.
  virtual void GetTurnsAtEdge(uint32_t level, DirectedEdge edge, CTurnColl& turns) = 0;
  virtual void GetTurnsAtJunction(MacroJunction& junction, CTurnColl& turns) = 0;

  // The same turn as a row with the wanted flag.
  virtual TurnRecord GetOrientedRecord(const TurnRecord& turn, TurnFlag wanted) = 0;
  // The same turn with its first edge taken on `level`.
  virtual TurnRecord GetRecordAtLevel(const TurnRecord& turn, uint32_t level) = 0;

  struct TurnWeight {
    uint32_t index = 0;
    bool has_turn_values = false;
  };
  virtual std::optional<TurnWeight> FindTurnWeight(uint32_t level, std::u16string_view name) = 0;
  // The weight's time step for turns: seconds, or kNoTimeStep.
  virtual uint32_t GetTurnWeightKind(uint32_t level, uint32_t weight) = 0;
  // Whether the turn's values may come from a time-dependent file. False without a row.
  virtual bool GetTurnWeightFlag(const TurnRecord& turn, uint32_t weight) = 0;
  // A record without a row throws kBadValue, here and in GetTurnTimeZone.
  virtual TimedValue GetTurnWeightValue(const TurnRecord& turn, uint32_t weight,
                                        TimeQuery when) = 0;

  virtual bool HasTimeZones() const = 0;
  // A zone index. Throws kNotSupported unless HasTimeZones.
  virtual uint32_t GetTurnTimeZone(const TurnRecord& turn) = 0;

  // Allocates only while the recognizer of an earlier call is held, which keeps its context.
  virtual Counted<CTurnRecognizerI> GetTurnRecognizer(const TurnContext& context) = 0;
  // The same without a count: valid until the next request for a recognizer.
  virtual CTurnRecognizerI& BorrowTurnRecognizer(const TurnContext& context) = 0;
};

}  // namespace jvx
