// The junction source of a network: its junctions on all levels, and the adjacencies of a star as
// stacks of steps, one for each level on which the adjacency exists.

#include <algorithm>
#include <span>
#include <utility>

#include "network/services/junction_source.h"
#include "network/services/level_mapper.h"
#include "network/turn/source.h"

namespace jvx {
namespace {

// All junctions of level 0, read from the junction service when asked.
class CJunctionCollectionAdapter : public CJVXJunctionCollI {
 public:
  explicit CJunctionCollectionAdapter(Counted<CLevelMapper> mapper) : mapper_(std::move(mapper)) {}

  uint32_t GetCount() const override { return mapper_->junction_service().GetJunctionCount(); }
  MacroJunction GetAt(uint32_t index) const override {
    return mapper_->junction_service().GetJunctionByIndex(index);
  }

 private:
  Counted<CLevelMapper> mapper_;
};

class CJunctionLevel : public CJunctionSourceI {
 public:
  CJunctionLevel(Counted<CLevelMapper> mapper, Counted<CTurnSourceI> turns, bool has_junction_table)
      : mapper_(std::move(mapper)),
        service_(mapper_->junction_service()),
        turns_(std::move(turns)),
        has_junction_table_(has_junction_table),
        level_count_(mapper_->GetLevelCount()) {}

  uint32_t GetBottomJunctionCount() const override { return service_.GetJunctionCount(); }
  uint32_t GetJunctionElementCount() const override { return service_.GetJunctionElementCount(); }

  uint32_t GetMaxJunctionEID() const override {
    ThrowIMExceptionIfFalse(service_.GetJunctionCount() != 0);
    return service_.eids().GetMaxEID();
  }
  bool IsValidEID(uint32_t eid) override { return service_.eids().IsValidEID(eid); }
  uint32_t GetJunctionEID(MacroJunction& junction) override {
    return service_.eids().MakeEID(junction);
  }
  MacroJunction GetJunctionFromEID(uint32_t eid) override {
    const std::optional<MacroJunction> junction = service_.eids().DecodeEID(eid);
    ThrowIMExceptionIfFalse(junction.has_value());
    return *junction;
  }

  JunctionId GetBottomJunction(MacroJunction& junction) override {
    if (!has_junction_table_) return MacroJunction::kUnknown;
    return service_.junctions().GetBottomJunction(junction);
  }
  MacroJunction GetJunctionByIndex(uint32_t index) override {
    if (!has_junction_table_) ThrowIMException(ErrorCode::kBadValue);
    return service_.GetJunctionByIndex(index);
  }
  Counted<CJVXJunctionCollI> CreateJunctionCollection() override {
    return MakeCounted<CJunctionCollectionAdapter>(mapper_);
  }

  Counted<const CAdjacenciesCollection> BuildAdjacencies(MacroJunction& junction,
                                                         AdjacencyQuery query) override {
    return BuildJunctionAdjacencies(junction, query, nullptr);
  }
  Counted<const CAdjacenciesCollection> BuildAdjacenciesAfterEdge(
      MacroJunction& junction, AdjacencyQuery query, const ArrivalPath& arrival) override {
    return BuildJunctionAdjacencies(junction, query, &arrival);
  }

  void CollectStarLevels(MacroJunction& junction, CEdgeCursor& edges) override;
  void GetTurnsAtJunction(MacroJunction& junction, CTurnColl& turns) override {
    turns.clear();
    turns_->GetTurnsAtJunction(junction, turns);
  }

  PointF64 GetJunctionPoint(const MacroJunction& junction) override {
    return service_.junctions().GetJunctionPoint(junction);
  }
  JunctionConnectivity GetJunctionConnectivity(MacroJunction& junction) override {
    return service_.junctions().GetJunctionConnectivity(junction);
  }
  bool HasTimeZones() const override { return service_.junctions().HasTimeZones(); }
  uint32_t GetJunctionTimeZone(const MacroJunction& junction) override {
    return service_.junctions().GetJunctionTimeZone(junction);
  }

 private:
  // How the steps of one adjacency are made.
  struct Fill {
    StarDirection direction;
    uint32_t start_level;
    bool climb;
    bool prohibited;  // the topology forbids the turn onto it
    bool turn_begun;  // the arrival names an edge at which a turn may have begun
    CTurnRecognizerI& recognizer;
  };

  bool IsForward(StarDirection direction) const { return direction == StarDirection::kForward; }
  Counted<const CAdjacenciesCollection> BuildJunctionAdjacencies(MacroJunction& junction,
                                                                 AdjacencyQuery query,
                                                                 const ArrivalPath* arrival);
  CAdjacenciesCollection& PrepareAdjacencies();
  // `entries` is the star cursor's stack of the adjacency.
  void FillEdgeStack(const Fill& fill, std::span<const StarEdge> entries, CEdgeStack& stack);
  void ClimbAdjacency(const Fill& fill, LevelEdge edge, uint32_t first_turn, CEdgeStack& stack);
  void AddSingleEdgeTurns(CTurnRecognizerI& recognizer, LevelEdge edge, Stretch within,
                          CEdgeStack& stack) {
    const Counted<const CTurnColl> single =
        recognizer.RecognizeVariant(edge.level, edge.edge, within);
    if (single) {
      stack.single_edge_turns.insert(stack.single_edge_turns.end(), single->begin(), single->end());
    }
  }

  Counted<CLevelMapper> mapper_;
  CJvxJunctionService& service_;
  Counted<CTurnSourceI> turns_;
  bool has_junction_table_;
  uint32_t level_count_;
  Counted<CAdjacenciesCollection> adjacencies_;  // the last one handed out
  CJvxEdgeStack cursor_stack_;
};

// A collection that a caller still holds, or a stack of it, stays as it is.
CAdjacenciesCollection& CJunctionLevel::PrepareAdjacencies() {
  if (!adjacencies_ || adjacencies_.GetUnknown()->GetRefCount() > 1) {
    adjacencies_ = MakeCounted<CAdjacenciesCollection>();
  }
  adjacencies_->Clear();
  return *adjacencies_;
}

Counted<const CAdjacenciesCollection> CJunctionLevel::BuildJunctionAdjacencies(
    MacroJunction& junction, AdjacencyQuery query, const ArrivalPath* arrival) {
  const bool legacy = turns_->GetSourceState() == TurnSourceState::kLegacy;
  // Over a legacy file the topology's forbidden pairs stand for turns of two edges, which a search
  // can only have made when the arrival is its last exterior edge as well.
  const bool check_cost =
      legacy && arrival && arrival->exterior_edge && *arrival->exterior_edge == arrival->edge;

  StarRequest request = {.direction = query.direction};
  if (query.hierarchy >= 1) {
    const auto hierarchy = static_cast<uint32_t>(query.hierarchy);
    request.level = hierarchy < level_count_ ? level_count_ - hierarchy : 0;
    request.climb = true;
  } else {
    request.level = arrival ? arrival->edge.level : 0;
  }

  CAdjacenciesCollection& collection = PrepareAdjacencies();
  CJvxStarCursor star = arrival ? service_.QueryStarAfterEdge(junction, request, arrival->edge)
                                : service_.QueryStar(junction, request);
  TurnContext context = {.wanted_flag = TurnFlagOf(query.direction)};
  if (arrival) {
    context.second = arrival->edge;
    context.last = arrival->exterior_edge;
  }
  CTurnRecognizerI& recognizer = turns_->BorrowTurnRecognizer(context);

  // On the top level the cursor's stack is its current edge alone, which need not be copied.
  const bool on_top = star.IsOnTopLevel();
  StarEdge top_edge;
  // A new cursor stands before the first edge.
  while (star.Next()) {
    std::span<const StarEdge> entries;
    if (on_top) {
      top_edge = star.GetEdge();
      entries = std::span(&top_edge, 1);
    } else {
      star.GetEdgeStack(cursor_stack_);
      entries = cursor_stack_;
    }
    bool prohibited = false;
    if (check_cost) {
      const std::optional<float> cost = star.GetCost();
      ThrowIMExceptionIfFalse(cost.has_value());
      prohibited = *cost < 0;
    }
    CEdgeStack& stack = collection.AddStack(star.IsBackEdge(), request.level);
    FillEdgeStack({query.direction, request.level, request.climb, prohibited,
                   arrival && arrival->exterior_edge.has_value(), recognizer},
                  entries, stack);
  }
  return adjacencies_;
}

// The cursor's stack starts on the level of the star, which lies below the start level when the
// junction, or the arrival edge, reaches no higher. Only its levels from the start level up become
// steps, so an adjacency that leaves the junction below the start level has none.
//
// A turn that has begun before the junction and goes on through an interior edge may end beyond
// the far end of an edge above it. The search arrives there on the edge above, which names neither
// the street nor the turn's first edge, so such an adjacency keeps to its start level.
void CJunctionLevel::FillEdgeStack(const Fill& fill, std::span<const StarEdge> entries,
                                   CEdgeStack& stack) {
  bool turn_lookups = !fill.prohibited;
  bool is_turn = fill.prohibited;
  TurnRecord turn;
  bool climb_more = fill.climb && entries.back().level + 1 < level_count_;
  bool turn_goes_on = false;

  for (const StarEdge& entry : entries) {
    const uint32_t level = entry.level;
    if (level < fill.start_level || (level != fill.start_level && !fill.climb)) continue;
    if (level > fill.start_level && turn_goes_on) break;

    const TurnParticipation participation =
        !is_turn || fill.prohibited ? QueryEdgeDirectionState(mapper_->GetLevel(level), entry.edge)
                                    : TurnParticipation::kExterior;
    const auto first_turn = static_cast<uint32_t>(stack.single_edge_turns.size());
    if (level == fill.start_level && participation == TurnParticipation::kInterior &&
        fill.turn_begun && turn_lookups) {
      turn_goes_on = true;
      climb_more = false;
    }
    if (participation == TurnParticipation::kNone) {
      turn_lookups = false;
    } else if (participation == TurnParticipation::kExterior && turn_lookups) {
      turn_lookups = false;
      if (const std::optional<TurnRecord> found = fill.recognizer.Recognize(level, entry.edge)) {
        is_turn = true;
        turn = turns_->GetRecordAtLevel(*found, level);
        climb_more = false;
      }
    }
    // An edge above is a way through the streets below it and the turns between them, whatever
    // the street at the junction takes part in.
    if (level > 0 && participation == TurnParticipation::kExterior) {
      AddSingleEdgeTurns(fill.recognizer, {level, entry.edge}, {}, stack);
    }
    const auto turn_count = static_cast<uint32_t>(stack.single_edge_turns.size()) - first_turn;

    stack.steps.push_back({.level = level,
                           .edge = {entry.edge, entry.against, {}, participation},
                           .junction = entry.junction,
                           .is_turn = is_turn,
                           .turn = turn,
                           .first_single_edge_turn = first_turn,
                           .single_edge_turn_count = turn_count});
    if (&entry == &entries.back() && climb_more) {
      ClimbAdjacency(fill, {level, entry.edge}, first_turn, stack);
    }
  }
}

// Beyond the levels on which the edge touches the junction, the adjacency runs on as a stretch of
// an upper edge, from the junction's place on it to that edge's far end. Each step has the turns of
// the step below it, which end the stack's turns from `first_turn` on, and those of its own
// stretch.
void CJunctionLevel::ClimbAdjacency(const Fill& fill, LevelEdge edge, uint32_t first_turn,
                                    CEdgeStack& stack) {
  if (edge.level >= level_count_) ThrowIMException(ErrorCode::kBadValue);
  const bool forward = IsForward(fill.direction);
  float position = forward ? kEdgeStart : kEdgeEnd;
  std::optional<MappedEdgeF> upper = mapper_->GetLevel(edge.level).MapToOtherLevelF(edge.edge);
  for (uint32_t level = edge.level + 1; upper; ++level) {
    if (level >= level_count_) ThrowIMException(ErrorCode::kBadValue);
    const MacroEdgeEnds ends = service_.GetEdgeEndsChecked({level, upper->edge});
    CNetworkLevelI& source = mapper_->GetLevel(level);
    const StretchF covered = upper->stretch;
    position = std::clamp(
        covered.from + (covered.to - covered.from) * position / static_cast<float>(kEdgeEnd),
        static_cast<float>(kEdgeStart), static_cast<float>(kEdgeEnd));
    const Stretch positions = forward ? Stretch{position, kEdgeEnd} : Stretch{kEdgeStart, position};
    AddSingleEdgeTurns(fill.recognizer, {level, upper->edge}, positions, stack);
    const auto turn_count = static_cast<uint32_t>(stack.single_edge_turns.size()) - first_turn;
    stack.steps.push_back({.level = level,
                           .edge = {upper->edge, source.IsReversed(upper->edge), positions, {}},
                           .junction = forward ? ends.to : ends.from,
                           .first_single_edge_turn = first_turn,
                           .single_edge_turn_count = turn_count});
    upper = source.MapToOtherLevelF(upper->edge);
  }
}

void CJunctionLevel::CollectStarLevels(MacroJunction& junction, CEdgeCursor& edges) {
  edges.clear();
  CJvxStarCursor star = service_.QueryStar(junction, {.climb = true});
  while (star.Next()) {
    star.GetEdgeStack(cursor_stack_);
    for (const StarEdge& entry : cursor_stack_) {
      edges.push_back({entry.level, {entry.edge, entry.against, {}, {}}});
    }
  }
}

}  // namespace

Counted<CJunctionSourceI> CreateJunctionLevel(Counted<CLevelMapper> mapper,
                                              Counted<CTurnSourceI> turns,
                                              bool has_junction_table) {
  return MakeCounted<CJunctionLevel>(std::move(mapper), std::move(turns), has_junction_table);
}

}  // namespace jvx
