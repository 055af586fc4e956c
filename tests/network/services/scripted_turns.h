// A turn source that knows no turns of its own: it finds those it is told of, and records what it
// is asked, so that a test sees what the junction level asks of its turns.

#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "base/exception.h"
#include "network/time/evaluator.h"
#include "network/turn/source.h"

namespace jvx {

class ScriptedTurns : public CTurnSourceI, public CTurnRecognizerI {
 public:
  explicit ScriptedTurns(TurnSourceState state = TurnSourceState::kCurrent) : state_(state) {}

  // What Recognize and RecognizeVariant answer for an edge of a level.
  std::map<std::pair<uint32_t, DirectedEdge>, TurnRecord> turns;
  std::map<std::pair<uint32_t, DirectedEdge>, CTurnColl> single_edge_turns;
  // What was asked, in order, unless `recording` is false.
  bool recording = true;
  std::vector<LevelEdge> recognized;
  std::vector<TurnContext> contexts;
  std::vector<std::pair<LevelEdge, Stretch>> variants;  // asked of RecognizeVariant

  TurnSourceState GetSourceState() const override { return state_; }
  uint32_t GetTurnCount() override { return static_cast<uint32_t>(turns.size()); }
  int32_t GetMaxEID() override { return 0; }
  bool IsValidEID(int32_t) override { return false; }
  int32_t GetEID(const TurnRecord&) const override { ThrowNotSupportedException(); }
  TurnRecord GetRecord(int32_t) const override { ThrowNotSupportedException(); }
  uint32_t GetTurnOID(const TurnRecord&) override { return TurnRecord::kNone; }
  TurnFlag GetTurnFlag(const TurnRecord&) override { return TurnFlag::kExitFirst; }
  bool IsWalkable(const TurnRecord&) override { return true; }
  void GetTurnEdges(const TurnRecord&, CEdgeCursor& edges) override { edges.clear(); }
  Counted<CTurnEnumI> GetTurnEnum() override { ThrowNotSupportedException(); }
  Counted<CTurnEnumI> GetTurnsByOID(uint32_t, uint32_t) override { ThrowNotSupportedException(); }
  void GetTurnsAtEdge(uint32_t, DirectedEdge, CTurnColl& turns_at) override { turns_at.clear(); }
  void GetTurnsAtJunction(MacroJunction&, CTurnColl& turns_at) override {
    turns_at.assign(1, TurnRecord{.row = 7});
  }
  TurnRecord GetOrientedRecord(const TurnRecord& turn, TurnFlag) override { return turn; }
  // Marks the record, so that a test sees that it was asked.
  TurnRecord GetRecordAtLevel(const TurnRecord& turn, uint32_t level) override {
    TurnRecord moved = turn;
    moved.from_level = level;
    return moved;
  }
  std::optional<TurnWeight> FindTurnWeight(uint32_t, std::u16string_view) override { return {}; }
  uint32_t GetTurnWeightKind(uint32_t, uint32_t) override { return kNoTimeStep; }
  bool GetTurnWeightFlag(const TurnRecord&, uint32_t) override { return false; }
  TimedValue GetTurnWeightValue(const TurnRecord&, uint32_t, TimeQuery) override {
    ThrowNotSupportedException();
  }
  bool HasTimeZones() const override { return false; }
  uint32_t GetTurnTimeZone(const TurnRecord&) override { ThrowNotSupportedException(); }

  Counted<CTurnRecognizerI> GetTurnRecognizer(const TurnContext&) override {
    ThrowNotSupportedException();
  }
  CTurnRecognizerI& BorrowTurnRecognizer(const TurnContext& context) override {
    if (recording) contexts.push_back(context);
    return *this;
  }

  std::optional<TurnRecord> Recognize(uint32_t level, DirectedEdge edge) override {
    if (recording) recognized.push_back({level, edge});
    const auto found = turns.find({level, edge});
    if (found == turns.end()) return std::nullopt;
    return found->second;
  }
  Counted<const CTurnColl> RecognizeVariant(uint32_t level, DirectedEdge edge,
                                            Stretch within) override {
    if (recording) variants.emplace_back(LevelEdge{level, edge}, within);
    const auto found = single_edge_turns.find({level, edge});
    if (found == single_edge_turns.end()) return nullptr;
    return MakeCounted<CTurnColl>(found->second);
  }

 private:
  TurnSourceState state_;
};

}  // namespace jvx
