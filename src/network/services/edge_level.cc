// The edge source of one level: what the network dataset asks about its edges, answered from the
// engine level, the junction service, the turn source and the travel-time evaluators.

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/exception.h"
#include "host/api/errors.h"
#include "network/level/queries.h"
#include "network/services/adjusted_values.h"
#include "network/services/azimuths.h"
#include "network/services/edge_source.h"
#include "network/services/edge_time.h"
#include "network/services/level_mapper.h"
#include "network/time/zones.h"
#include "network/turn/source.h"
#include "platform/com/com_error.h"

namespace jvx {
namespace {

// The level of an EID, and the number of its edge plus 1: see MakeEdgeEID.
struct DecodedEID {
  // One less than the number of ones at the end of an odd EID; 0 for an even one.
  uint32_t level = 0;
  // 0 names no edge; DirectedEdgeFromEID tests for it before it uses the number.
  uint32_t edge_plus_one = 0;
};

// Undoes MakeEdgeEID. An even EID is halved: 10 gives level 0 and edge_plus_one 5. For an odd one
// the trailing ones are counted: 167, binary 10100111, gives level 2 and edge_plus_one 5. Nothing
// is rejected here, so the caller has to check both numbers.
DecodedEID DecodeEdgeEID(uint32_t eid) {
  if ((eid & 1) == 0) return {0, static_cast<uint32_t>(static_cast<int32_t>(eid) >> 1)};
  // This shift drops one of the level + 1 ones, so the loop counts just the level. x is unsigned,
  // so the loop's shifts bring in zeros and it ends even for an EID of all ones.
  uint32_t x = static_cast<uint32_t>(static_cast<int32_t>(eid) >> 1);
  uint32_t ones = 0;
  do {
    x >>= 1;
    ++ones;
  } while ((x & 1) != 0);
  // The two zero bits between the edge and the ones are still there and are shifted out: for 167,
  // x is 20 here and becomes 5.
  return {ones, x >> 2};
}

// Bound to one level for life. Plain reads go to level_, travel times go through time_weights_,
// and what crosses levels goes through mapper_. A travel time may edit lengths on the level below
// while it is computed, so sources over the same network must not compute side by side.
class CEdgeLevel : public CEdgeSourceI {
 public:
  explicit CEdgeLevel(const EdgeLevelParams& params);

  uint32_t GetLevel() const override { return EdgeSourceIdOf(level_number_); }
  // With 3 levels, level 1 answers 2: itself and level 2.
  uint32_t GetLevelsAbove() const override { return mapper_->GetLevelCount() - level_number_; }
  uint32_t GetDirectedEdgeCount() const override { return edge_count_; }
  // Directed edges come in pairs: 10 of them make 5 edges, the last has number 4, and its EID on
  // level 0 is 10. For a count of 0 the subtraction would wrap around, hence the check.
  uint32_t GetMaxEID() const override {
    ThrowIMExceptionIfFalse(edge_count_ != 0);
    return MakeEdgeEID(level_number_, edge_count_ / 2 - 1);
  }

  DirectedEdgeOfRecord GetDirectedEdgeOfRecord(uint32_t record_id, bool stored_order) override {
    return level_.GetDirectedEdgeOfRecord(record_id, stored_order);
  }
  EdgeTableRecord GetEdgeRecord(DirectedEdge edge) override { return level_.GetEdgeRecord(edge); }

  // Both directed edges of a pair share the EID, and the orientation tells them apart. `against`
  // is not looked up: unless it equals IsReversed(edge), DirectedEdgeFromEID leads back to the
  // other one of the pair.
  EdgeIdentity EIDFromDirectedEdge(DirectedEdge edge, bool against) const override {
    return {MakeEdgeEID(level_number_, EdgeOf(edge)),
            against ? EdgeDirection::kAgainst : EdgeDirection::kAlong};
  }
  DirectedEdge DirectedEdgeFromEID(uint32_t eid, EdgeDirection wanted) override;

  bool IsDirectedEdgeDrivable(DirectedEdge edge) override {
    return level_.IsDirectedEdgeDrivable(edge);
  }
  bool IsReversed(DirectedEdge edge) override { return level_.IsReversed(edge); }
  MacroEdgeEnds GetEdgeEnds(DirectedEdge edge) override {
    return mapper_->junction_service().GetEdgeEndsChecked({level_number_, edge});
  }
  MacroJunction GetEdgeEnd(DirectedEdge edge, EdgeEnd end) override {
    const EdgeJunctions ends = level_.GetEdgeEndsAnyway(edge);
    return mapper_->junction_service().junctions().MakeMacroJunction(
        level_number_, end == EdgeEnd::kFrom ? ends.from : ends.to);
  }
  bool IsEdgeEndJunction(DirectedEdge edge, EdgeEnd end, MacroJunction& junction) override {
    MacroJunction record = GetEdgeEnd(edge, end);
    return mapper_->junction_service().junctions().IsSameJunction(record, junction);
  }

  uint32_t GetWeightCount() const override { return level_.GetWeightCount(); }
  WeightUsage GetWeightUsageType(uint32_t weight) const override {
    return RequireWeight(level_, weight).GetUsageType();
  }
  std::u16string_view GetWeightName(uint32_t weight) const override {
    return RequireWeight(level_, weight).GetName();
  }
  bool IsWeightTimeDependent(uint32_t weight) const override {
    return QueryElementRecordFlag(level_, weight, ElementKind::kEdge);
  }
  std::optional<uint32_t> FindWeight(std::u16string_view name) const override {
    return level_.FindWeight(name);
  }
  bool GetWeightFlag(DirectedEdge edge, uint32_t weight) override;

  StaticEdgeWeight FindStaticEdgeWeight(uint32_t weight) override {
    return level_.FindStaticEdgeWeight(weight);
  }
  TimedValue GetEdgeValue(DirectedEdge edge, uint32_t weight, TimeQuery when,
                          Stretch stretch) override;
  TimedValue GetAdjustedEdgeValue(DirectedEdge edge, uint32_t weight, TimeQuery when,
                                  Stretch stretch, const AdjustmentReference& adjustments) override;

  std::optional<float> GetFromAzimuth(DirectedEdge edge) override {
    return Azimuths().GetFromAzimuth(edge);
  }
  std::optional<float> GetToAzimuth(DirectedEdge edge) override {
    return Azimuths().GetToAzimuth(edge);
  }

  std::optional<LevelEdgePart> GetUpperLevelEdge(DirectedEdge edge) override;
  // Without level maps `parts` is left as the caller passed it, not emptied.
  bool GetLowerLevelParts(DirectedEdge edge, Stretch stretch, CEdgesCollection& parts) override {
    if (!level_.HasLevelMaps()) return false;
    level_.MapEdgePartInto(edge, stretch, parts);
    return true;
  }
  double MapPositionToLevel(DirectedEdge edge, bool against, double position) override {
    return mapper_->MapEdgePosition({level_number_, edge}, against, position);
  }

  // The constructor keeps just a converter that has zone names. One without names answers false
  // here, yet travel times still use it, since CEdgeTimeEvaluator takes the converter from the
  // level itself.
  bool HasTimeZones() const override { return static_cast<bool>(zones_); }
  uint32_t GetEdgeTimeZone(DirectedEdge edge) override {
    ThrowNotSupportedIfFalse(static_cast<bool>(zones_));
    return zones_->GetZoneIndex(edge, ElementKind::kEdge);
  }

  TurnParticipation GetTurnParticipationState(DirectedEdge edge) override {
    return QueryEdgeDirectionState(level_, edge);
  }
  // Cleared first, so a collection reused from another edge cannot keep that edge's turns.
  void GetTurnsOfEdge(DirectedEdge edge, CTurnColl& turns) override {
    turns.clear();
    turns_->GetTurnsAtEdge(level_number_, edge, turns);
  }

 private:
  // The two evaluators of one time weight.
  struct TimeWeight {
    // Walks the edge, and the lower levels if need be, asking the basic evaluator it is given for
    // the value of each piece.
    std::unique_ptr<CEdgeTimeEvaluator> edge_time;
    // Reads the weight. GetAdjustedEdgeValue wraps it in another evaluator and hands that to the
    // same edge_time.
    std::unique_ptr<CEdgeTimeBasicEvaluatorNetDS> basic;
  };

  // Runs in the initializer list before level_ is bound, so GetLevel is not asked for a number out
  // of range.
  static uint32_t CheckedLevel(const EdgeLevelParams& params) {
    if (params.level >= params.mapper->GetLevelCount()) ThrowIMException(ErrorCode::kBadValue);
    return params.level;
  }
  // Construction accepts a level without azimuths; it is the reader that gets the exception, here.
  CAzimuthEvaluatorI& Azimuths() const {
    ThrowIMExceptionIfFalse(azimuths_ != nullptr);
    return *azimuths_;
  }
  void MakeAzimuthEvaluator(std::u16string_view shape_field);
  void MakeTimeEvaluators(std::span<const std::u16string> names);
  TimeWeight* FindTimeWeight(uint32_t weight, TimeMode mode);
  TimedValue TravelTime(TimeWeight& time, CEdgeTimeBasicEvaluatorI& basic, DirectedEdge edge,
                        TimeQuery when, Stretch stretch);

  // The initializers run in the order of these declarations, and each of the first four needs the
  // one before it: the mapper gives the level count and the level, and the level gives the edge
  // count. Keep that order when adding members.
  Counted<CLevelMapper> mapper_;
  uint32_t level_number_;
  CNetworkLevelI& level_;
  uint32_t edge_count_;
  Counted<CTurnSourceI> turns_;
  Counted<CTimeZoneConverterI> zones_;  // empty for a level without time zones
  // Null when the level neither stores fine enough azimuths nor accepts the formulas.
  std::unique_ptr<CAzimuthEvaluatorI> azimuths_;
  // Grows during construction alone, so the pointers that FindTimeWeight returns stay valid
  // afterwards.
  std::vector<TimeWeight> time_weights_;
  std::unordered_map<uint32_t, size_t> time_weight_of_;  // by weight index
  // A time in days divided by this is in seconds.
  double days_per_second_;
};

CEdgeLevel::CEdgeLevel(const EdgeLevelParams& params)
    : mapper_(params.mapper),
      level_number_(CheckedLevel(params)),
      level_(mapper_->GetLevel(level_number_)),
      edge_count_(level_.GetElementCount(ElementKind::kEdge)),
      turns_(params.turns),
      days_per_second_(DaysPerSecond()) {
  MakeAzimuthEvaluator(params.shape_field);
  MakeTimeEvaluators(params.time_weights);
  Counted<CTimeZoneConverterI> zones = level_.GetTimeZoneConverter();
  if (zones && zones->HasZoneNames()) zones_ = std::move(zones);
}

// Without stored azimuths they are computed from the shapes. A level that can do neither has no
// azimuths, which only their readers notice.
void CEdgeLevel::MakeAzimuthEvaluator(std::u16string_view shape_field) {
  auto stored = std::make_unique<CStaticAzimuthEvaluator>();
  // On false the evaluator is unusable and is dropped when the function returns.
  if (stored->Initialize(level_)) {
    azimuths_ = std::move(stored);
    return;
  }
  try {
    auto computed = std::make_unique<CFormulaAzimuthEvaluator>();
    computed->Initialize(level_, shape_field);
    // Assigned after Initialize has succeeded, so a refused weight leaves azimuths_ null, the
    // state that Azimuths() tests for.
    azimuths_ = std::move(computed);
  } catch (const CException&) {
  }
}

void CEdgeLevel::MakeTimeEvaluators(std::span<const std::u16string> names) {
  CStreetsNetDataSourceI& network = *mapper_->network();
  for (const std::u16string& name : names) {
    const std::optional<uint32_t> weight = level_.FindWeight(name);
    // Two names for the same weight, or one name given twice, make one entry, and the first wins.
    // A name missing on this level is skipped, but one found here must exist on the levels below
    // too, or the basic evaluator's constructor throws.
    if (!weight || time_weight_of_.contains(*weight)) continue;
    // The size before the push is the index that the new entry gets, so this must precede
    // push_back.
    time_weight_of_.emplace(*weight, time_weights_.size());
    time_weights_.push_back(
        {std::make_unique<CEdgeTimeEvaluator>(network, level_number_),
         std::make_unique<CEdgeTimeBasicEvaluatorNetDS>(network, level_number_, name)});
  }
}

DirectedEdge CEdgeLevel::DirectedEdgeFromEID(uint32_t eid, EdgeDirection wanted) {
  ThrowNotSupportedIfFalse(IsEdgeDirection(wanted));
  const DecodedEID decoded = DecodeEdgeEID(eid);
  // An EID of another level may hold an edge number that would fit here, so the level is compared
  // before the number is used.
  if (decoded.level != level_number_) ThrowIMException(ErrorCode::kBadValue);
  // For edge_plus_one 5 the pair is 8 and 9, so the level needs at least 10 directed edges. For 0
  // this wraps around, which the test for 0 below catches.
  const uint32_t even = 2 * decoded.edge_plus_one - 2;
  if (decoded.edge_plus_one == 0 || even >= edge_count_ || even + 1 >= edge_count_) {
    throw ComError(kErrorEidOutOfRange);
  }
  const bool against = wanted == EdgeDirection::kAgainst;
  // Parity does not tell which of the two runs against the shape, so the even one is asked. If it
  // is reversed, kAgainst gives the even one and kAlong the odd one.
  return level_.IsReversed(even) == against ? even : even + 1;
}

bool CEdgeLevel::GetWeightFlag(DirectedEdge edge, uint32_t weight) {
  try {
    return (level_.GetWeightFlags(edge, ElementKind::kEdge, weight) & kFileSource) != 0;
  } catch (const CException&) {
    return false;
  }
}

// Null sends the caller to the plain level value. That holds for a time weight too when no time is
// given, as there is then no clock to run.
CEdgeLevel::TimeWeight* CEdgeLevel::FindTimeWeight(uint32_t weight, TimeMode mode) {
  if (mode == TimeMode::kNoTime) return nullptr;
  const auto found = time_weight_of_.find(weight);
  return found == time_weight_of_.end() ? nullptr : &time_weights_[found->second];
}

// In seconds, for the stretch; without a value it carries the edge's length. As with static values,
// positions beyond the edge count as its ends.
TimedValue CEdgeLevel::TravelTime(TimeWeight& time, CEdgeTimeBasicEvaluatorI& basic,
                                  DirectedEdge edge, TimeQuery when, Stretch stretch) {
  stretch = {std::clamp(stretch.from, kEdgeStart, kEdgeEnd),
             std::clamp(stretch.to, kEdgeStart, kEdgeEnd)};
  // Must come before GetEdgeTime, whose evaluations turn UTC into local time in this zone. The
  // zone of this edge also serves for the parts on lower levels, since the descent does not set
  // another.
  basic.SetZone(time.edge_time->GetZone(level_number_, edge));
  const double length = time.edge_time->GetLength(level_number_, edge);
  const TimedValue days =
      time.edge_time->GetEdgeTime({level_number_, edge}, basic, length, when, stretch);
  if (days.no_value) return {.no_value = true, .value = length, .sources = kStaticSource};
  // The walk counts in days: half a day divided by 1/86400 gives 43200 seconds.
  return {.value = days.value / days_per_second_, .sources = kStaticSource};
}

TimedValue CEdgeLevel::GetEdgeValue(DirectedEdge edge, uint32_t weight, TimeQuery when,
                                    Stretch stretch) {
  if (TimeWeight* time = FindTimeWeight(weight, when.mode)) {
    return TravelTime(*time, *time->basic, edge, when, stretch);
  }
  // Here the time, if there is one, just selects the value; the clock does not run along the edge.
  // A value of 40 over half the edge gives 20.
  TimedValue value = ReadLevelValue(level_, edge, weight, when);
  value.value *= StretchShare(stretch);
  return value;
}

TimedValue CEdgeLevel::GetAdjustedEdgeValue(DirectedEdge edge, uint32_t weight, TimeQuery when,
                                            Stretch stretch,
                                            const AdjustmentReference& adjustments) {
  if (TimeWeight* time = FindTimeWeight(weight, when.mode)) {
    // Lives for this call alone. The adjustments apply within the walk, piece by piece, because a
    // changed speed also changes the moment at which the rest of the edge is reached.
    CEdgeTimeAdjustedEvaluator adjusted(*time->basic, adjustments, days_per_second_);
    return TravelTime(*time, adjusted, edge, when, stretch);
  }
  const CEdgeAdjustments* found = FindEdgeAdjustments(adjustments, level_number_, edge);
  // FindTimeWeight has already answered null, so this ends in the plain branch of GetEdgeValue.
  if (!found) return GetEdgeValue(edge, weight, when, stretch);

  const FractionRange range = {PercentToFraction(stretch.from), PercentToFraction(stretch.to)};
  const AdjustedWalk walk = {.unit_factor = adjustments.unit_factor};
  // Without a time one read serves the whole walk. With a time the evaluator gets the level, edge
  // and weight instead of a finished value.
  if (when.mode == TimeMode::kNoTime) {
    CValueEvaluatorConst base(ReadLevelValue(level_, edge, weight, when));
    return WalkAdjustments(*found, range, base, when, walk).value;
  }
  CValueEvaluatorLowLevel base(level_, edge, weight);
  return WalkAdjustments(*found, range, base, when, walk).value;
}

std::optional<LevelEdgePart> CEdgeLevel::GetUpperLevelEdge(DirectedEdge edge) {
  const std::optional<MappedEdge> upper = level_.MapToOtherLevel(edge);
  if (!upper) return std::nullopt;
  const uint32_t above = level_number_ + 1;
  // Checked before GetLevel(above) below. An edge that maps upward from the top level is an error,
  // not an empty answer.
  if (above >= mapper_->GetLevelCount()) ThrowIMException(ErrorCode::kBadValue);
  return LevelEdgePart{
      EdgeSourceIdOf(above),
      {upper->edge, mapper_->GetLevel(above).IsReversed(upper->edge), upper->stretch, {}}};
}

}  // namespace

std::optional<DirectedEdgeOfRecord> FindDirectedEdgeOfRecord(CEdgeSourceI& edges,
                                                             uint32_t record_id,
                                                             bool stored_order) {
  try {
    return edges.GetDirectedEdgeOfRecord(record_id, stored_order);
  } catch (const CIMExceptionEx& error) {
    // Only a record without an edge is an answer; a level that cannot be read is a failure.
    if (error.code() != ErrorCode::kBadValue) throw;
    return std::nullopt;
  }
}

Counted<CEdgeSourceI> CreateEdgeLevel(const EdgeLevelParams& params) {
  return MakeCounted<CEdgeLevel>(params);
}

}  // namespace jvx
