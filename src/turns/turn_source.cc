/*
 * Answers questions about a network's turns in one of two ways, which OpenTurnSource picks by the
 * kind of turns file. The full source converts between ids and records with its EID evaluator,
 * reads rows through one turn service, and gathers the turns of an object id, edge or junction by
 * following a row's upper links. The legacy source reports no turns and throws where an id or a
 * weight's value would be needed. Both make recognizers through the same holder. The turn count,
 * the highest valid id and the last id checked are kept once found and not refreshed.
 */
#include "turns/turn_source.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/exception.h"
#include "network/level/queries.h"
#include "network/services/level_mapper.h"
#include "turns/browser_service.h"
#include "turns/edge_walker.h"
#include "turns/eid_evaluator.h"
#include "turns/network_levels.h"
#include "turns/recognizer.h"
#include "turns/turn_enum.h"
#include "turns/turn_service.h"

namespace jvx {
namespace {

constexpr int32_t kNoEID = -1;
// Also the exclusive upper bound for a row read from the turns table.
constexpr uint32_t kUnknown = 0xFFFFFFFF;
constexpr char16_t kHiddenIdField[] = u"_HID";

std::optional<CTurnSourceI::TurnWeight> FindTurnWeightOf(CStreetsNetDataSourceI& network,
                                                         uint32_t level, std::u16string_view name) {
  const CNetworkLevelI& source = RequireAskedLevel(network, level);
  const std::optional<uint32_t> weight = source.FindWeight(name);
  if (!weight) return std::nullopt;
  // A weight that exists but has no evaluator for turns is still returned, with the second member
  // false; only an unknown name gives an empty result.
  return CTurnSourceI::TurnWeight{*weight,
                                  RequireWeight(source, *weight).HasEvaluator(ElementKind::kTurn)};
}

std::vector<uint32_t> TurnRowCounts(CStreetsNetDataSourceI& network) {
  std::vector<uint32_t> rows(network.GetLevelCount());
  for (uint32_t level = 0; level < rows.size(); ++level) {
    rows[level] = RequireLevel(network, level).GetElementCount(ElementKind::kTurn);
  }
  return rows;
}

// Keeps one recognizer, and makes another while a caller still holds it.
class RecognizerHolder {
 public:
  template <typename Make>
  CTurnRecognizerI& Get(const TurnContext& context, Make make) {
    // The holder itself accounts for one reference, so a count above 1 means a caller kept the
    // recognizer from GetTurnRecognizer. Setting a new context on it would change that caller's
    // answers, so a fresh one takes its place here and the old one lives on with its owner.
    if (!recognizer_ || recognizer_.GetUnknown()->GetRefCount() > 1) recognizer_ = make();
    SetRecognizerContext(*recognizer_, context);
    return *recognizer_;
  }
  const Counted<CTurnRecognizerI>& held() const { return recognizer_; }

 private:
  Counted<CTurnRecognizerI> recognizer_;
};

class CTurnSource : public CTurnSourceI {
 public:
  CTurnSource(Counted<CLevelMapper> mapper, Counted<CTurnsTableI> table)
      : mapper_(std::move(mapper)),
        network_(mapper_->network()),
        eids_(TurnRowCounts(*network_)),
        turns_(MakeCounted<CTurnService>(network_)),
        has_turns_(turns_->HasTurnIndexes()),
        table_(std::move(table)) {
    // The table is optional, but one that is given must have the field that leads from an object
    // id to a row; otherwise construction throws.
    if (table_) {
      const std::optional<uint32_t> field = table_->FindField(kHiddenIdField);
      ThrowIMExceptionIfFalse(field.has_value());
      hidden_id_field_ = *field;
    }
  }

  TurnSourceState GetSourceState() const override { return TurnSourceState::kCurrent; }

  uint32_t GetTurnCount() override {
    if (!has_turns_) return 0;
    if (!turn_count_) {
      // The enumerator walks every exit-first row on every level, so the first call is costly and
      // later ones return the stored count.
      const Counted<CTurnEnumI> turns = GetTurnEnum();
      uint32_t count = 0;
      while (turns->Next()) ++count;
      turn_count_ = count;
    }
    return *turn_count_;
  }

  int32_t GetMaxEID() override {
    if (!has_turns_) return 0;
    if (!last_valid_eid_) {
      // Tries ids downwards from the evaluator's highest until one passes IsValidEID. If 9 and 8
      // fail and 7 passes, 7 is stored, and from then on IsValidEID turns down 8 and 9 without
      // reading a row. When none passes, -1 is returned and nothing is stored, so the next call
      // searches again.
      int32_t eid = eids_.GetMaxEID();
      while (eid >= 0 && !IsValidEID(eid)) --eid;
      if (eid < 0) return kNoEID;
      last_valid_eid_ = eid;
    }
    return *last_valid_eid_;
  }

  bool IsValidEID(int32_t eid) override {
    if (!has_turns_) return false;
    // Remembers one id, which helps callers that ask for the same id repeatedly. The starting
    // pair, -1 and false, is itself a correct answer.
    if (eid == last_eid_) return last_eid_valid_;
    if (last_valid_eid_ && eid > *last_valid_eid_) return false;
    bool valid = eids_.IsValid(eid);
    if (valid) {
      // Decoding comes after the range check. The tests on the row are those of the enumerator:
      // the row must be exit-first and its edges must be walkable on the levels the id names, so
      // the twin row's ids are not valid.
      const TurnRecord turn = eids_.Decode(eid);
      valid = turns_->GetTurnFlag(turn.data_level, turn.row) == TurnFlag::kExitFirst &&
              turns_->IsWalkable(turn);
    }
    last_eid_ = eid;
    last_eid_valid_ = valid;
    return valid;
  }

  int32_t GetEID(const TurnRecord& turn) const override { return eids_.Encode(turn); }
  TurnRecord GetRecord(int32_t eid) const override { return eids_.Decode(eid); }

  uint32_t GetTurnOID(const TurnRecord& turn) override {
    if (!turn.HasRow()) return TurnRecord::kNone;
    return turns_->GetTurnOID(CheckedLevel(turn), turn.row);
  }
  TurnFlag GetTurnFlag(const TurnRecord& turn) override {
    if (!turn.HasRow()) return TurnFlag::kExitFirst;
    return turns_->GetTurnFlag(CheckedLevel(turn), turn.row);
  }
  bool IsWalkable(const TurnRecord& turn) override {
    if (turn.HasRow()) CheckedLevel(turn);
    return turns_->IsWalkable(turn);
  }
  void GetTurnEdges(const TurnRecord& turn, CEdgeCursor& edges) override {
    // Cleared here too, so a record without a row leaves no edges from an earlier call.
    edges.clear();
    if (turn.HasRow())
      turns_->WalkTurnEdges({.to_level = turn.to_level,
                             .via_level = turn.via_level,
                             .from_level = turn.from_level,
                             .data_level = CheckedLevel(turn),
                             .row = turn.row},
                            edges);
  }

  Counted<CTurnEnumI> GetTurnEnum() override {
    return has_turns_ ? MakeTurnEnum(turns_) : MakeEmptyTurnEnum();
  }
  Counted<CTurnEnumI> GetTurnsByOID(uint32_t oid, uint32_t source) override;
  void GetTurnsAtEdge(uint32_t level, DirectedEdge edge, CTurnColl& turns) override;
  void GetTurnsAtJunction(MacroJunction& junction, CTurnColl& turns) override;

  TurnRecord GetOrientedRecord(const TurnRecord& turn, TurnFlag wanted) override;
  TurnRecord GetRecordAtLevel(const TurnRecord& turn, uint32_t level) override;

  std::optional<TurnWeight> FindTurnWeight(uint32_t level, std::u16string_view name) override {
    return FindTurnWeightOf(*network_, level, name);
  }
  uint32_t GetTurnWeightKind(uint32_t level, uint32_t weight) override {
    return RequireWeight(RequireAskedLevel(*network_, level), weight)
        .GetTimeStep(ElementKind::kTurn);
  }
  // A record without a row gives false here, whereas GetTurnWeightValue throws for it.
  bool GetTurnWeightFlag(const TurnRecord& turn, uint32_t weight) override {
    if (!turn.HasRow()) return false;
    const uint32_t flags = RequireAskedLevel(*network_, turn.data_level)
                               .GetWeightFlags(turn.row, ElementKind::kTurn, weight);
    return (flags & kFileSource) != 0;
  }
  TimedValue GetTurnWeightValue(const TurnRecord& turn, uint32_t weight, TimeQuery when) override;

  bool HasTimeZones() const override { return turns_->AllTimeZones(); }
  uint32_t GetTurnTimeZone(const TurnRecord& turn) override {
    // There is no neutral zone index to return, so a record without a row is an error.
    if (!turn.HasRow()) ThrowIMException(ErrorCode::kBadValue);
    CheckedLevel(turn);
    return turns_->GetTurnTimeZone(turn);
  }

  Counted<CTurnRecognizerI> GetTurnRecognizer(const TurnContext& context) override {
    // Sets up the held recognizer first; the counted copy returned next raises its reference
    // count, which keeps later calls from changing its context.
    BorrowTurnRecognizer(context);
    return recognizer_.held();
  }
  // The reference adds no count, so the next call to either recognizer method may give the same
  // object another context or drop it. Use it before asking again, or take a counted one from
  // GetTurnRecognizer.
  CTurnRecognizerI& BorrowTurnRecognizer(const TurnContext& context) override {
    return recognizer_.Get(
        context, [this] { return MakeTurnRecognizer(network_, MakeBrowserService(turns_)); });
  }

 private:
  // Throws kBadValue for a data level the network lacks, before the level is used to look up a
  // row.
  uint32_t CheckedLevel(const TurnRecord& turn) const {
    if (turn.data_level >= network_->GetLevelCount()) ThrowIMException(ErrorCode::kBadValue);
    return turn.data_level;
  }
  // Appends the records of a turn on every level that has it, from its row on level 0 up.
  void AppendTurnsFromBottom(uint32_t row, CTurnColl& turns);

  // The order of these first members matters, for they are initialised as declared: the network
  // comes from the mapper, the evaluator and the turn service from the network, and has_turns_
  // from the service.
  Counted<CLevelMapper> mapper_;
  Counted<CStreetsNetDataSourceI> network_;
  CEIDEvaluator eids_;
  Counted<CTurnService> turns_;
  bool has_turns_;
  Counted<CTurnsTableI> table_;  // may be empty
  uint32_t hidden_id_field_ = 0;
  std::optional<uint32_t> turn_count_;
  std::optional<int32_t> last_valid_eid_;
  int32_t last_eid_ = kNoEID;
  bool last_eid_valid_ = false;
  RecognizerHolder recognizer_;
  // Overwritten by AppendTurnsFromBottom and GetTurnsAtJunction, so it must not be passed to the
  // former as the collection to append to.
  CTurnColl records_;  // of one row, reused
  CEdgeCursor walked_;
};

void CTurnSource::AppendTurnsFromBottom(uint32_t row, CTurnColl& turns) {
  // Suppose row 5 on level 0 links up to row 2 on level 1, which has no upper row. The records of
  // row 5 are appended, then those of row 2, and the empty link ends the loop. The row given must
  // belong to level 0, or readings from lower levels are missed.
  std::optional<uint32_t> level_row = row;
  for (uint32_t level = 0; level_row && level < network_->GetLevelCount(); ++level) {
    // A row that no reading fits, as on a level where the turn leaves an edge in its middle, adds
    // nothing; the turn's other rows still count.
    turns_->CollectTurnRecords(level, *level_row, records_);
    turns.insert(turns.end(), records_.begin(), records_.end());
    level_row = turns_->GetUpperRow(level, *level_row);
  }
}

Counted<CTurnEnumI> CTurnSource::GetTurnsByOID(uint32_t oid, uint32_t source) {
  if (oid == kUnknown || source != kTurnTableSource) ThrowIMException(ErrorCode::kBadValue);
  ThrowNotSupportedIfFalse(static_cast<bool>(table_));
  const std::optional<int64_t> row = table_->GetIntegerValue(oid, hidden_id_field_);
  // An empty value fails as well as a negative one. The number is used as a row on level 0, where
  // the climb starts.
  ThrowIMExceptionIfFalse(row && *row >= 0 && *row < kUnknown);
  auto turns = MakeCounted<CTurnColl>();
  AppendTurnsFromBottom(static_cast<uint32_t>(*row), *turns);
  return MakeCounted<CTurnEnum>(Counted<const CTurnColl>(std::move(turns)));
}

void CTurnSource::GetTurnsAtEdge(uint32_t level, DirectedEdge edge, CTurnColl& turns) {
  turns.clear();
  CCTBrowserCollection listed;
  // An edge the index does not list has no turns, which is an empty result and not an error.
  if (!RequireTurnsIndex(RequireAskedLevel(*network_, level)).FindFourth(edge, listed)) return;
  CTurnColl candidates;
  for (const Counted<CCTBrowserI>& browser : listed) {
    const std::optional<uint32_t> row = browser->GetRow();
    ThrowIMExceptionIfFalse(row.has_value());
    candidates.clear();
    if (table_) {
      // Goes from the listed row to its object id and back through the table to the row on level
      // 0, so the readings of all levels are gathered and not just those of this one.
      AppendFromEnum(candidates, *GetTurnsByOID(turns_->GetTurnOID(level, *row), kTurnTableSource));
    } else {
      // Without the table the row of level 0 is reached down the links.
      std::optional<uint32_t> bottom = row;
      // From level 2 this takes two steps, with k at 2 and then 1, and ends on level 0. From level
      // 0 it takes none and the listed row is used as it is.
      for (uint32_t k = level; k > 0 && bottom; --k) bottom = turns_->GetLowerRow(k, *bottom);
      ThrowIMExceptionIfFalse(bottom.has_value());
      AppendTurnsFromBottom(*bottom, candidates);
    }
    for (const TurnRecord& turn : candidates) {
      // The candidates cover every level of the turn, and some readings run over other levels in
      // place of this edge. Each is therefore walked, and kept only if one of its parts has the
      // same level, edge and direction. A record that cannot be walked gives no parts and drops
      // out.
      turns_->WalkTurnEdges(turn, walked_);
      const bool uses_edge = std::any_of(
          walked_.begin(), walked_.end(),
          [&](const LevelEdgePart& part) { return part.level == level && part.part.edge == edge; });
      if (uses_edge) turns.push_back(turn);
    }
  }
}

void CTurnSource::GetTurnsAtJunction(MacroJunction& junction, CTurnColl& turns) {
  turns.clear();
  // Starts on level 0 and climbs, so one edge leaving the junction can come with a stack of edges
  // on several levels, each searched for turns by itself.
  CJvxStarCursor star = mapper_->junction_service().QueryStar(
      junction, {.direction = StarDirection::kForward, .level = 0, .climb = true});
  CJvxEdgeStack stack;
  CCTBrowserCollection listed;
  while (star.Next()) {
    star.GetEdgeStack(stack);
    for (const StarEdge& step : stack) {
      CNetworkLevelI& level = RequireAskedLevel(*network_, step.level);
      // A level without participation data cannot rule an edge out, so its edges are all looked up
      // in the index.
      const bool exterior =
          !level.HasTurnParticipation() || level.GetTurnParticipation(step.edge) ==
                                               static_cast<uint32_t>(TurnParticipation::kExterior);
      if (!exterior) continue;
      if (!RequireTurnsIndex(level).FindFourth(step.edge, listed)) continue;
      for (const Counted<CCTBrowserI>& browser : listed) {
        // The index also lists turns that use the edge later on. Only a turn that begins with this
        // edge, and at its very start, begins at the junction.
        if (browser->GetFirstEdge() != step.edge) continue;
        const std::optional<StretchF> part = browser->GetEdgePart();
        if (!part || part->from != 0.0f) continue;
        std::optional<uint32_t> row = browser->GetRow();
        ThrowIMExceptionIfFalse(row.has_value());
        // Climbing starts at the edge's own level because a reading never names a level above its
        // row's, so lower rows cannot have this from_level.
        for (uint32_t k = step.level; row && k < network_->GetLevelCount(); ++k) {
          turns_->CollectTurnRecords(k, *row, records_);
          for (const TurnRecord& turn : records_) {
            // Keeps the readings whose first edge is on the level being searched, so the stack's
            // other levels contribute their own. For step level 1, a row on level 1 has 7 possible
            // readings, of which 4 have from_level 1.
            if (turn.from_level == step.level) turns.push_back(turn);
          }
          row = turns_->GetUpperRow(k, *row);
        }
      }
    }
  }
}

TurnRecord CTurnSource::GetOrientedRecord(const TurnRecord& turn, TurnFlag wanted) {
  if (!turn.HasRow()) return turn;
  const uint32_t data_level = CheckedLevel(turn);
  const Counted<CComplexTurnI> row =
      RequireTurnsIndex(*network_, data_level).GetTurnsFile()->GetComplexTurn(data_level, turn.row);
  ThrowIMExceptionIfFalse(static_cast<bool>(row));
  // Already facing the wanted way, so the record is returned with its levels untouched.
  if (row->GetFlag() == wanted) return turn;

  const uint32_t twin = turns_->GetReverseRow(data_level, turn.row);
  uint32_t edges = row->GetCount();
  // On level 0 the row's own count is taken. Higher up, a count other than 2 is replaced by the
  // number of edges walked on the levels this record names; a failed walk gives 0 and ends in the
  // general case below.
  if (data_level != 0 && edges != 2) {
    TurnEdgeWalker walker = TurnEdgeWalker::InitFromRow(*network_, data_level, turn.row);
    const auto walked = walker.TryWalk(turn.to_level, turn.via_level, turn.from_level);
    edges = walked ? walked->count : 0;
  }
  // The twin lists the same edges the other way round.
  if (edges == 2) return {turn.from_level, turn.from_level, turn.to_level, data_level, twin};
  if (edges == 3) return {turn.from_level, turn.via_level, turn.to_level, data_level, twin};
  const uint32_t top = std::max(turn.from_level, turn.to_level);
  // The middle is read on level 0 from here on. The twin can keep its data level as long as the
  // first or last edge is at least as high as the old middle.
  if (top >= turn.via_level) return {turn.from_level, 0, turn.to_level, data_level, twin};
  // Here the middle alone was on top, and with it set to 0 the record's highest level drops, so
  // the row must move down too. With to 0, via 2, from 1 and data level 2, top is 1: one step down
  // from the twin gives to 1, via 0, from 0 on level 1. If a link is absent, the row is kNone.
  std::optional<uint32_t> lower = twin;
  for (uint32_t level = data_level; level > top && lower; --level) {
    lower = turns_->GetLowerRow(level, *lower);
  }
  return {turn.from_level, 0, turn.to_level, top, lower.value_or(TurnRecord::kNone)};
}

// Above both the last edge and the middle, the turn moves to its row on that level. Otherwise only
// its first edge's level changes, and the row stays where it is stored.
TurnRecord CTurnSource::GetRecordAtLevel(const TurnRecord& turn, uint32_t level) {
  if (!turn.HasRow()) return {};
  if (level > turn.to_level && level > turn.via_level) {
    std::optional<uint32_t> row = turn.row;
    // At most one of the two loops runs. Data level 1 and a wanted level of 3 take two links up;
    // data level 3 and a wanted level of 1 take two down. A missing link empties the row and ends
    // the loop, and the record then carries kNone.
    for (uint32_t k = turn.data_level; k < level && row; ++k) row = turns_->GetUpperRow(k, *row);
    for (uint32_t k = turn.data_level; k > level && row; --k) row = turns_->GetLowerRow(k, *row);
    return {turn.to_level, turn.via_level, level, level, row.value_or(TurnRecord::kNone)};
  }
  return {turn.to_level, turn.via_level, level, turn.data_level, turn.row};
}

TimedValue CTurnSource::GetTurnWeightValue(const TurnRecord& turn, uint32_t weight,
                                           TimeQuery when) {
  if (!turn.HasRow()) ThrowIMException(ErrorCode::kBadValue);
  CNetworkLevelI& level = RequireAskedLevel(*network_, CheckedLevel(turn));
  // With a time mode the level evaluates the weight at that moment, read as UTC. Without one the
  // stored value is taken, and a missing value is reported through no_value, with 0 as a filler
  // that callers must not take for a real weight.
  if (when.mode != TimeMode::kNoTime) {
    return level.EvaluateWeight(turn.row, ElementKind::kTurn, weight,
                                {QueryTimeKind::kUtc, when.time});
  }
  const std::optional<double> value = level.GetWeightValue(turn.row, ElementKind::kTurn, weight);
  return {.no_value = !value, .value = value.value_or(0), .sources = kStaticSource};
}

// Knows no turns with ids, yet still recognises those of a plain turns file.
class CTurnSourceLegacy : public CTurnSourceI {
 public:
  explicit CTurnSourceLegacy(Counted<CStreetsNetDataSourceI> network)
      : network_(std::move(network)) {}

  TurnSourceState GetSourceState() const override { return TurnSourceState::kLegacy; }
  uint32_t GetTurnCount() override { return 0; }
  // The same answer the full source gives when turn indexes are missing; IsValidEID still rejects
  // 0.
  int32_t GetMaxEID() override { return 0; }
  bool IsValidEID(int32_t) override { return false; }
  int32_t GetEID(const TurnRecord&) const override { ThrowNotSupportedException(); }
  TurnRecord GetRecord(int32_t) const override { ThrowNotSupportedException(); }
  uint32_t GetTurnOID(const TurnRecord&) override { ThrowNotSupportedException(); }
  TurnFlag GetTurnFlag(const TurnRecord&) override { return TurnFlag::kExitFirst; }
  bool IsWalkable(const TurnRecord&) override { return true; }
  void GetTurnEdges(const TurnRecord&, CEdgeCursor&) override { ThrowNotSupportedException(); }
  Counted<CTurnEnumI> GetTurnEnum() override { return MakeEmptyTurnEnum(); }
  Counted<CTurnEnumI> GetTurnsByOID(uint32_t, uint32_t) override { ThrowNotSupportedException(); }
  void GetTurnsAtEdge(uint32_t, DirectedEdge, CTurnColl& turns) override { turns.clear(); }
  void GetTurnsAtJunction(MacroJunction&, CTurnColl& turns) override { turns.clear(); }
  // With no stored twin or other levels to move to, records come back unchanged.
  TurnRecord GetOrientedRecord(const TurnRecord& turn, TurnFlag) override { return turn; }
  TurnRecord GetRecordAtLevel(const TurnRecord& turn, uint32_t) override { return turn; }
  // Works as in the full source, because it needs only the level's weights and no turn rows.
  std::optional<TurnWeight> FindTurnWeight(uint32_t level, std::u16string_view name) override {
    return FindTurnWeightOf(*network_, level, name);
  }
  uint32_t GetTurnWeightKind(uint32_t, uint32_t) override { ThrowNotSupportedException(); }
  bool GetTurnWeightFlag(const TurnRecord&, uint32_t) override { ThrowNotSupportedException(); }
  TimedValue GetTurnWeightValue(const TurnRecord&, uint32_t, TimeQuery) override {
    ThrowNotSupportedException();
  }
  bool HasTimeZones() const override { return false; }
  uint32_t GetTurnTimeZone(const TurnRecord&) override { ThrowNotSupportedException(); }

  Counted<CTurnRecognizerI> GetTurnRecognizer(const TurnContext& context) override {
    BorrowTurnRecognizer(context);
    return recognizer_.held();
  }
  CTurnRecognizerI& BorrowTurnRecognizer(const TurnContext& context) override {
    // Differs from the full source only in the browser service, which here is made without a turn
    // service.
    return recognizer_.Get(
        context, [this] { return MakeTurnRecognizer(network_, MakeLegacyBrowserService()); });
  }

 private:
  Counted<CStreetsNetDataSourceI> network_;
  RecognizerHolder recognizer_;
};

}  // namespace

Counted<CTurnSourceI> CreateTurnSource(Counted<CLevelMapper> mapper,
                                       Counted<CTurnsTableI> turns_table) {
  return MakeCounted<CTurnSource>(std::move(mapper), std::move(turns_table));
}

Counted<CTurnSourceI> CreateLegacyTurnSource(Counted<CStreetsNetDataSourceI> network) {
  return MakeCounted<CTurnSourceLegacy>(std::move(network));
}

Counted<CTurnSourceI> OpenTurnSource(Counted<CLevelMapper> mapper,
                                     Counted<CTurnsTableI> turns_table) {
  // The full source takes over the mapper and table. The legacy one needs only the network, so the
  // table is let go.
  if (mapper->network()->GetTurnsFileKind() == TurnsFileKind::kCurrent) {
    return CreateTurnSource(std::move(mapper), std::move(turns_table));
  }
  return CreateLegacyTurnSource(mapper->network());
}

}  // namespace jvx
