// The edges of one level as the network dataset sees them: ids, values over stretches and with
// adjustments, azimuths, and the way up and down.

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "base/error_matchers.h"
#include "host/api/errors.h"
#include "kit/network/drawing.h"
#include "network/adjustments/container.h"
#include "network/avenue.h"
#include "network/open_network.h"
#include "network/services/edge_source.h"
#include "network/services/level_mapper.h"
#include "network/services/scripted_turns.h"
#include "platform/com/com_error.h"

namespace jvx {
namespace {

using testing::DoubleNear;
using testing::FieldsAre;
using testing::FloatNear;
using testing::Optional;

// Builds one edge source for each level the mapper reports, so that the index into levels equals
// the level number. The sources share one mapper and one set of scripted turns, which a test can
// also reach directly.
struct EdgeLevels {
  explicit EdgeLevels(const WrittenNetwork& files) : EdgeLevels(files.Open()) {}
  // Taking a network that is already open lets a test read from it beforehand or name the weights
  // that depend on time.
  explicit EdgeLevels(Counted<CStreetsNetDataSourceI> network,
                      const std::vector<std::u16string>& time = {})
      : mapper(MakeCounted<CLevelMapper>(std::move(network))), turns(MakeCounted<ScriptedTurns>()) {
    for (uint32_t level = 0; level < mapper->GetLevelCount(); ++level) {
      levels.push_back(CreateEdgeLevel({.level = level,
                                        .mapper = mapper,
                                        .turns = turns,
                                        .shape_field = u"streets.SHAPE",
                                        .time_weights = time}));
    }
  }
  CEdgeSourceI& operator[](uint32_t level) const { return *levels[level]; }

  Counted<CLevelMapper> mapper;
  Counted<ScriptedTurns> turns;
  std::vector<Counted<CEdgeSourceI>> levels;
};

// Matches a failure by the HRESULT that the ComError carries, where FailsWith compares an
// ErrorCode. The id test needs both to tell an id of the wrong level from one out of range on the
// right level.
auto FailsWithResult(HRESULT result) {
  return testing::Throws<ComError>(testing::Property(&ComError::result, result));
}

// An id encodes the level together with the edge's number. Between edges 0 and 5 the ids grow from
// 2 to 12 on level 0, which is 2 per edge, and from 19 to 99 on level 1, which is 16 per edge.
TEST(EdgeLevel, NumbersItsEdgesWithIdsOfTheirLevel) {
  EXPECT_EQ(MakeEdgeEID(0, 0), 2u);
  EXPECT_EQ(MakeEdgeEID(1, 0), 19u);
  EXPECT_EQ(MakeEdgeEID(2, 0), 39u);
  EXPECT_EQ(MakeEdgeEID(0, 5), 12u);
  EXPECT_EQ(MakeEdgeEID(1, 5), 99u);

  const WrittenNetwork files(Avenue());
  const EdgeLevels levels(files);
  for (uint32_t level = 0; level < 3; ++level) {
    CEdgeSourceI& edges = levels[level];
    EXPECT_EQ(edges.GetLevel(), level);
    // The count includes the level itself: of the three levels, the bottom one answers 3 and the
    // top one 1.
    EXPECT_EQ(edges.GetLevelsAbove(), 3 - level);
    EXPECT_EQ(edges.GetDirectedEdgeCount(), 2 * files.model.EdgeCount(level));
    EXPECT_EQ(edges.GetMaxEID(), MakeEdgeEID(level, files.model.EdgeCount(level) - 1));
    for (DirectedEdge edge = 0; edge < edges.GetDirectedEdgeCount(); ++edge) {
      const EdgeIdentity id = edges.GetEIDOfDirectedEdge(edge);
      ASSERT_EQ(id.eid, MakeEdgeEID(level, EdgeOf(edge)));
      // A directed edge may run against the direction in which its edge is stored, so the expected
      // orientation comes from the model and not from the lowest bit of the number.
      ASSERT_EQ(id.against(), !files.model.IsAlong(edge, level));
      // Id and orientation together must lead back to the same directed edge; the id alone names
      // both directions.
      ASSERT_EQ(edges.DirectedEdgeFromEID(id.eid, id.orientation), edge);
    }
  }

  // 39 is the first id of level 2 and, below, 2 is the first id of level 0. Level 1 rejects both
  // as bad values instead of mapping them to an edge of its own.
  CEdgeSourceI& middle = levels[1];
  EXPECT_THAT([&] { middle.DirectedEdgeFromEID(39, EdgeDirection::kAlong); },
              FailsWith(ErrorCode::kBadValue));
  EXPECT_THAT([&] { middle.DirectedEdgeFromEID(2, EdgeDirection::kAlong); },
              FailsWith(ErrorCode::kBadValue));
  // This id is well formed for level 1 but lies past its last edge, so the failure is a range
  // error and not a bad value.
  EXPECT_THAT([&] { middle.DirectedEdgeFromEID(MakeEdgeEID(1, 2), EdgeDirection::kAlong); },
              FailsWithResult(kErrorEidOutOfRange));
  // On level 0 the ids start at 2, so 0 falls before the first edge and is out of range too.
  EXPECT_THAT([&] { levels[0].DirectedEdgeFromEID(0, EdgeDirection::kAlong); },
              FailsWithResult(kErrorEidOutOfRange));
  EXPECT_THAT([&] { levels[0].DirectedEdgeFromEID(0xFFFFFFFF, EdgeDirection::kAlong); },
              FailsWith(ErrorCode::kBadValue));
  // 19 is a valid id here, so it is the missing direction alone that makes the call fail.
  EXPECT_THAT([&] { middle.DirectedEdgeFromEID(19, EdgeDirection::kNone); },
              FailsWith(ErrorCode::kNotSupported));
}

TEST(EdgeLevel, SharesOutAValueOverAStretch) {
  const WrittenNetwork files(Avenue());
  const EdgeLevels levels(files);
  CEdgeSourceI& edges = levels[0];
  const DirectedEdge ab = files.model.Edge("AB");
  const uint32_t length = edges.FindWeight(u"Length").value();
  // Lengths are stored in miles, hence the conversion before the comparison with the 400 metres of
  // AB.
  const double whole = edges.GetEdgeValueWhole(ab, length, {}).value;
  EXPECT_NEAR(whole * kit::kMetresPerMile, 400, 0.01);
  struct Case {
    Stretch stretch;
    double share;
  };
  // Stretches are in percent of the edge. 25 to 75 is half of it, a reversed stretch counts as
  // empty and gives 0, and -50 to 300 is clipped to the whole edge.
  for (const Case& c : {Case{{25, 75}, 0.5}, {{80, 20}, 0}, {{-50, 300}, 1}}) {
    // A length does not depend on time, so the value holds over an unbounded interval and names
    // the static source.
    EXPECT_THAT(edges.GetEdgeValue(ab, length, {}, c.stretch),
                FieldsAre(false, DoubleNear(whole * c.share, 1e-9), -kUnboundedTime, kUnboundedTime,
                          kStaticSource));
  }
  // With a time, the level's value at that time.
  EXPECT_EQ(edges.GetEdgeValue(ab, length, {TimeMode::kDeparture, 4}, {0, 50}).value, whole / 2);
}

TEST(EdgeLevel, AppliesTheAdjustmentsOfAStretch) {
  const WrittenNetwork files(Avenue());
  const EdgeLevels levels(files);
  CEdgeSourceI& edges = levels[0];
  const DirectedEdge ab = files.model.Edge("AB");
  const DirectedEdge bc = files.model.Edge("BC");
  const uint32_t length = edges.FindWeight(u"Length").value();
  const double whole = edges.GetEdgeValueWhole(ab, length, {}).value;

  // The adjustments are kept per directed edge, so the source is sized by the directed edges of
  // level 0. Their ranges are fractions from 0 to 1, while the stretches passed to the edge source
  // are percentages.
  EdgeAdjustmentsContainer container(1, AdjustmentSource{0, edges.GetDirectedEdgeCount()});
  CEdgeAdjustments& adjusted = container.FindSource(0)->AddAdjustmentEntry(0, ab);
  // The order of these calls matters to the result: a scale acts on the replacement entered before
  // it over the same range, but leaves an added amount as it is.
  adjusted.AddRangeAdjustment(AdjustmentCode::kScale, {0, 0.5}, 3);       // base times 3
  adjusted.AddRangeAdjustment(AdjustmentCode::kReplace, {0.5, 0.75}, 8);  // 8 per edge
  adjusted.AddRangeAdjustment(AdjustmentCode::kScale, {0.5, 0.75}, 2);    // times 2
  adjusted.AddRangeAdjustment(AdjustmentCode::kAdd, {0.75, 1}, 5);        // 5, never scaled
  adjusted.AddRangeAdjustment(AdjustmentCode::kScale, {0.75, 1}, 10);
  // The last number divides the amounts that adjustments bring in themselves. The scaled base
  // value is not divided by it.
  const AdjustmentReference reference = {&container, 0, 2};

  // The first half gives whole * 0.5 * 3. The third quarter gives 8 * 0.25 * 2 = 4 and the last
  // quarter a flat 5 with no base share, because an addition over a range stands in for the base
  // there. Together 9, halved to 4.5.
  const double expected = whole * 0.5 * 3 + (8 * 0.25 * 2 + 5) / 2;
  EXPECT_NEAR(edges.GetAdjustedEdgeValue(ab, length, {}, {}, reference).value, expected, 1e-9);
  // The first quarter lies inside the range that is scaled by 3, so none of the later adjustments
  // may show up.
  EXPECT_NEAR(edges.GetAdjustedEdgeValue(ab, length, {}, {0, 25}, reference).value,
              whole * 0.25 * 3, 1e-9);
  // Without adjustments of its own, an edge has its plain share.
  EXPECT_EQ(edges.GetAdjustedEdgeValue(bc, length, {}, {0, 50}, reference).value,
            edges.GetEdgeValue(bc, length, {}, {0, 50}).value);
  // An empty reference means no adjustments at all, and an empty stretch argument means the whole
  // edge.
  EXPECT_EQ(edges.GetAdjustedEdgeValue(bc, length, {}, {}, {}).value,
            edges.GetEdgeValueWhole(bc, length, {}).value);
  // The reference belongs to level 0. Using it on level 1 has to fail a check, not quietly yield
  // the plain value.
  EXPECT_THAT([&] { levels[1].GetAdjustedEdgeValue(0, length, {}, {}, reference); },
              FailsWith(ErrorCode::kCheckFailed));
}

TEST(EdgeLevel, AdjustsTravelTimesAsTheClockRuns) {
  const WrittenNetwork files(Avenue());
  const std::vector<std::u16string> time_weights = {u"Time"};
  // Naming Time as a time weight sends queries that carry a time through the evaluation of travel
  // times instead of a plain read of the stored value.
  const EdgeLevels levels(files.Open(), time_weights);
  CEdgeSourceI& edges = levels[0];
  const DirectedEdge ab = files.model.Edge("AB");
  const uint32_t time = edges.FindWeight(u"Time").value();
  const double seconds = edges.GetEdgeValueWhole(ab, time, {}).value;
  // With a travel time of zero the scaled shares below would agree whatever the factors were.
  ASSERT_GT(seconds, 0);

  EdgeAdjustmentsContainer container(1, AdjustmentSource{0, edges.GetDirectedEdgeCount()});
  CEdgeAdjustments& adjusted = container.FindSource(0)->AddAdjustmentEntry(0, ab);
  adjusted.AddRangeAdjustment(AdjustmentCode::kScale, {0, 0.5}, 2);
  // A range of no length is a point on the edge: its 30 is charged once, in full, and displaces no
  // base value.
  adjusted.AddRangeAdjustment(AdjustmentCode::kAdd, {0.75, 0.75}, 30);
  const AdjustmentReference reference = {&container, 0, 1};
  for (const TimeMode mode : {TimeMode::kDeparture, TimeMode::kArrival}) {
    EXPECT_NEAR(edges.GetEdgeValueWhole(ab, time, {mode, 3}).value, seconds, 1e-6);
    // The first half counts double and the second once, so 1.0 + 0.5 of the plain time, plus the
    // 30 at the point.
    EXPECT_NEAR(edges.GetAdjustedEdgeValue(ab, time, {mode, 3}, {}, reference).value,
                seconds * 1.5 + 30, 1e-6);
    // This stretch leaves out the doubled half but still contains the point at 0.75.
    EXPECT_NEAR(edges.GetAdjustedEdgeValue(ab, time, {mode, 3}, {50, 100}, reference).value,
                seconds * 0.5 + 30, 1e-6);
    EXPECT_NEAR(edges.GetEdgeValue(ab, time, {mode, 3}, {-50, 300}).value, seconds, 1e-6);
    // Clipping and reversed stretches work with a time as they do without one.
    EXPECT_EQ(edges.GetEdgeValue(ab, time, {mode, 3}, {80, 20}).value, 0);
  }
}

TEST(EdgeLevel, FindsTheAzimuthsOfAShapeInBothDirections) {
  // AB runs north from A, and then east to B. Stored azimuths are whole multiples of 30 degrees.
  const kit::NetworkModel model = kit::DrawNetwork(R"(
      +---B
      |
      A     )");
  for (const bool stored : {false, true}) {
    const WrittenNetwork files(model, {.stored_azimuths = stored});
    const auto network = files.Open();
    CNetworkLevelI& level = *network->BorrowLevel(0);
    // What has been read already stays in the caches while weights are added.
    for (const char16_t* name : {u"Length", u"FromX", u"FromAzimuth"}) {
      // Reading edge 0 here fills the caches before EdgeLevels is built on the same open network,
      // so weights added at that stage must cope with data already read.
      level.GetWeightValue(0, ElementKind::kEdge, level.FindWeight(name).value());
    }
    const EdgeLevels levels(network);
    CEdgeSourceI& edges = levels[0];
    const DirectedEdge ab = files.model.Edge("AB");
    EXPECT_THAT(edges.GetFromAzimuth(ab), Optional(FloatNear(0, 1e-3)));
    EXPECT_THAT(edges.GetToAzimuth(ab), Optional(FloatNear(90, 1e-3)));
    // The lowest bit of a directed edge selects its direction. Travelled backwards, the edge
    // leaves B to the west at 270 degrees and reaches A heading south at 180.
    EXPECT_THAT(edges.GetFromAzimuth(ab ^ 1), Optional(FloatNear(270, 1e-3)));
    EXPECT_THAT(edges.GetToAzimuth(ab ^ 1), Optional(FloatNear(180, 1e-3)));
  }
}

TEST(EdgeLevel, OpensWithoutAzimuthsAndFailsOnlyTheirReads) {
  // The stored azimuths are too coarse, and the shape field that the formulas would read does
  // not exist.
  const WrittenNetwork files(kit::DrawNetwork("A---B"), {.stored_azimuths = true});
  // Built by hand because EdgeLevels passes a shape field that exists. Creating the source must
  // succeed; the missing field may surface only when an azimuth is read.
  const auto mapper = MakeCounted<CLevelMapper>(files.Open());
  const auto edges = CreateEdgeLevel({.level = 0,
                                      .mapper = mapper,
                                      .turns = MakeCounted<ScriptedTurns>(),
                                      .shape_field = u"NoShape"});
  EXPECT_THAT([&] { edges->GetFromAzimuth(0); }, FailsWith(ErrorCode::kCheckFailed));
  EXPECT_THAT([&] { edges->GetToAzimuth(1); }, FailsWith(ErrorCode::kCheckFailed));
  // The source still answers other questions after the failed reads. The drawing has one edge,
  // hence two directed ones.
  EXPECT_EQ(edges->GetDirectedEdgeCount(), 2u);
}

// At 60 degrees north a degree of longitude is half as long as one of latitude. The street runs
// east, and then as far north, in `steps` pieces each.
kit::NetworkModel EastThenNorth(int32_t steps) {
  constexpr int32_t kNorth = 6000000;  // in 1e-5 degrees
  kit::NetworkModel model = {.junctions = {{0, kNorth}, {300, kNorth + 300}}};
  kit::Street& street = model.streets.emplace_back(kit::Street{.from = 0, .to = 1});
  // The first loop ends on the corner itself, while the second stops short of the end, which is
  // already a junction. With 3 steps the bends lie at 100, 200 and 300 east, then 100 and 200
  // north.
  for (int32_t i = 1; i <= steps; ++i) street.bends.push_back({300 * i / steps, kNorth});
  for (int32_t i = 1; i < steps; ++i) street.bends.push_back({300, kNorth + 300 * i / steps});
  return model;
}

TEST(EdgeLevel, MapsMeasuredPositionsToPositionsInThePlane) {
  // Half way is a quarter up the northern part, and 70 percent is 55 percent up it.
  for (const int32_t steps : {1, 3, 150}) {
    SCOPED_TRACE(steps);
    const WrittenNetwork files(EastThenNorth(steps), {.geographic = true});
    const EdgeLevels levels(files);
    CEdgeSourceI& edges = levels[0];
    for (const DirectedEdge edge : {0u, 1u}) {
      // In the plane both parts are equally long, but measured on the ground the eastern part is a
      // third of the way. Half way is then 1/6 into the northern 2/3, a quarter of that part,
      // which gives 50 + 12.5.
      EXPECT_NEAR(edges.MapPositionToLevel(edge, false, 50), 62.5, 0.05);
      // With true the given position counts from the far end of the shape, while the answer counts
      // from its start: 30 becomes 70, and 50 + 0.55 * 50 = 77.5. Both directed edges agree, since
      // the flag alone decides.
      EXPECT_NEAR(edges.MapPositionToLevel(edge, true, 30), 77.5, 0.05);
      EXPECT_EQ(edges.MapPositionToLevel(edge, true, 100), 0);
    }
    // The directed edge against the shape counts from its own start.
    EXPECT_NEAR(edges.MapPositionWithOrientation(1, 30), 77.5, 0.05);
  }
  // A straight edge, and a level that does not exist, need no shape.
  const WrittenNetwork straight(kit::DrawNetwork("A---B"), {.geographic = true});
  const EdgeLevels levels(straight);
  EXPECT_EQ(levels[0].MapPositionToLevel(0, false, 37), 37);
  // Level 5 does not exist, yet the end of an edge maps to itself without any lookup.
  EXPECT_EQ(levels.mapper->MapEdgePosition({5, 0}, false, 100), 100);
  // Segments of no length take no part: a shape that is one point keeps every position.
  kit::NetworkModel point = EastThenNorth(1);
  // Putting both junctions and the bends on one spot makes the total length zero, so there is no
  // length to take a share of.
  point.junctions[1] = point.junctions[0];
  point.streets[0].bends = {point.junctions[0], point.junctions[0]};
  const WrittenNetwork stacked(point, {.geographic = true});
  EXPECT_EQ(EdgeLevels(stacked)[0].MapPositionToLevel(0, false, 37), 37);
  EXPECT_THAT(
      [&] {
        // A position inside the edge does need the shape, so the same missing level now fails.
        levels.mapper->MapEdgePosition({5, 0}, false, 37);
      },
      FailsWith(ErrorCode::kNotSupported));
}

TEST(EdgeLevel, LeadsUpAndDownTheLevels) {
  const WrittenNetwork files(Avenue());
  const kit::Network& model = files.model;
  const EdgeLevels levels(files);
  const DirectedEdge bc = model.Edge("BC");
  // AD on level 1 consists of AB, BC and CD with 400, 300 and 300 metres, so BC covers 40 to 70
  // percent of it.
  EXPECT_THAT(
      levels[0].GetUpperLevelEdge(bc),
      Optional(FieldsAre(
          1, FieldsAre(model.Edge("AD", 1), !model.IsAlong(model.Edge("AD", 1), 1),
                       FieldsAre(DoubleNear(40, 1e-3), DoubleNear(70, 1e-3)), std::nullopt))));
  // An edge without a counterpart above gives an empty result, as does the top level; neither is
  // an error.
  EXPECT_FALSE(levels[0].GetUpperLevelEdge(model.Edge("BF")));
  EXPECT_FALSE(levels[2].GetUpperLevelEdge(0));

  CEdgesCollection parts;
  // The bottom level has no parts to offer and says so by returning false.
  EXPECT_FALSE(levels[0].GetLowerLevelParts(bc, {}, parts));
  // AB ends at 40 percent of AD, so the stretch from 30 to 50 touches AB and BC but not CD.
  ASSERT_TRUE(levels[1].GetLowerLevelParts(model.Edge("AD", 1), {30, 50}, parts));
  EXPECT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[1].edge, bc);

  // The junction is given by its number on level 1. The check on level 0 also fills in
  // bottom_junction, which is why d is not const.
  MacroJunction d = {.junction = model.Junction('D', 1), .level = 1};
  EXPECT_TRUE(levels[0].IsEdgeEndJunction(model.Edge("CD"), EdgeEnd::kTo, d));
  EXPECT_EQ(d.bottom_junction, model.Junction('D'));
  EXPECT_FALSE(levels[0].IsEdgeEndJunction(model.Edge("CD"), EdgeEnd::kFrom, d));
  EXPECT_EQ(levels[2].GetEdgeEnds(model.Edge("AE", 2)).to.junction, model.Junction('E', 2));

  EXPECT_EQ(levels[0].GetTurnParticipationState(bc), TurnParticipation::kExterior);
  EXPECT_FALSE(levels[0].HasTimeZones());
  EXPECT_THAT([&] { levels[0].GetEdgeTimeZone(bc); }, FailsWith(ErrorCode::kNotSupported));
  EXPECT_THAT(
      [&] {
        // Levels 0 to 2 exist, so 3 is the first number that has to be refused.
        CreateEdgeLevel({3, levels.mapper, levels.turns});
      },
      FailsWith(ErrorCode::kBadValue));
}

}  // namespace
}  // namespace jvx
