// The weights of a level: stored, computed, paired by direction, edited and time-dependent.

#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/error_matchers.h"
#include "kit/network/drawing.h"
#include "kit/network/generator.h"
#include "kit/profile.h"
#include "network/open_network.h"
#include "network/road_groups/road_groups.h"
#include "network/time/evaluator.h"
#include "network/time/zones.h"
#include "network/weights/manager.h"
#include "network/weights/wrappers.h"
#include "tables/table.h"

namespace jvx {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;
using FieldDef = kit::NetworkDescription::FieldDef;

// Builds small networks, writes them out, opens them through the library and compares the weights
// read back with values worked out by hand. Corner makes the two-street model, WithFields adds
// formula fields to its description, and Level keeps the written files and the open network
// together while a test reads and edits weights by name. Two wrappers are tested alone, over
// CountingWeight. For values that change with time, TimedWeights hands the library a FakeFactory,
// whose FakeTimed evaluators answer from the Periods that a test sets before opening.
constexpr auto kEdge = ElementKind::kEdge;
constexpr auto kTurn = ElementKind::kTurn;
constexpr auto kProfile = kit::DescriptionKind::kProfile;

// AB is a mile long and runs as its shape does. BC is a one-way street that runs against its shape.
constexpr DirectedEdge kAB = 0, kBA = 1, kBC = 2, kCB = 3;

// The legend's reversed shapes are overwritten here, so a caller cannot choose them. An attribute
// carries one value per street, AB first and BC second.
kit::NetworkModel Corner(std::vector<kit::Attribute> attributes = {}, kit::Legend legend = {}) {
  legend.reversed_shapes = {"BC"};
  kit::NetworkModel model = kit::DrawNetwork(R"(
          C
          ^
          |
      A---B   )",
                                             legend);
  // Only the length changes: the ends of AB stay 400 apart, so coordinates show 400 while Length
  // shows 1.
  model.street("AB").length = kit::kMetresPerMile;
  model.attributes = std::move(attributes);
  return model;
}

// Appends in the order given, which decides the weights that a formula can build on. The lambda
// holds its own copy of the fields because it runs after this function has returned.
kit::NetworkLayout WithFields(std::vector<FieldDef> fields) {
  return {.edit_description = [fields](kit::NetworkDescription& description) {
    for (const FieldDef& field : fields) description.levels[0].fields.push_back(field);
  }};
}

// The first level of a network, with its weights by name.
struct Level {
  explicit Level(kit::NetworkModel model, const kit::NetworkLayout& layout = {},
                 const OpenOptions& options = {})
      : files(std::move(model), layout), network(files.Open(options)) {}

  // Gives a mutable level even from a const Level, which is why tests can edit weights through a
  // const object.
  CNetworkLevelI* operator->() const { return network->BorrowLevel(0); }
  // An unknown name throws std::bad_optional_access, so a misspelt weight ends the test.
  uint32_t Index(std::u16string_view name) const { return (*this)->FindWeight(name).value(); }
  const CNetWeightInfoI& Info(std::u16string_view name) const {
    return *(*this)->GetWeight(Index(name));
  }
  std::optional<double> Value(std::u16string_view name, uint32_t element,
                              ElementKind kind = kEdge) const {
    return (*this)->GetWeightValue(element, kind, Index(name));
  }
  // The order is AB, BA, BC, CB. Each optional is dereferenced unchecked, so use this only for
  // weights with a value on all four edges.
  std::vector<double> Values(std::u16string_view name) const {
    return {*Value(name, kAB), *Value(name, kBA), *Value(name, kBC), *Value(name, kCB)};
  }
  TimedValue At(double time, std::u16string_view name, uint32_t element,
                ElementKind kind = kEdge) const {
    return (*this)->EvaluateWeightAt(element, kind, Index(name), time);
  }

  // Must stay above network: members are built in this order, so the files exist before they are
  // opened, and the network is released before they go.
  WrittenNetwork files;
  Counted<CStreetsNetDataSourceI> network;
};

// BC runs against its shape and so reads 20, the second of the values against, while CB reads 2.
// AB reads 1 and BA 10.
const kit::Attribute kToll = {.name = "Toll",
                              .usage = kit::Usage::kCost,
                              .values = {1, 2},
                              .against = {10, 20},
                              .units = "seconds",
                              .stored = true};

TEST(Weights, OfTheEndsChangePlacesAgainstTheShape) {
  const Level level(Corner());
  EXPECT_THAT(level.Values(u"fromx"), ElementsAre(0, 400, 400, 400));
  EXPECT_THAT(level.Values(u"ToY"), ElementsAre(0, 0, 300, 0));
  EXPECT_THAT(level.Values(u"FromAzimuth"), ElementsAre(90, 270, 0, 180));
  // This azimuth looks back from the far end: AB heads east at 90, so it gives 270 here.
  EXPECT_THAT(level.Values(u"ToAzimuth"), ElementsAre(270, 90, 180, 0));
}

TEST(Weights, AreDescribedAndReadOnlyForTheirKindOfElement) {
  const Level level(Corner({kToll}));
  EXPECT_THAT(level.Values(u"Toll"), ElementsAre(1, 10, 20, 2));
  EXPECT_EQ(level.Info(u"Toll").GetUsageType(), WeightUsage::kCost);
  EXPECT_EQ(level.Info(u"StreetName").GetUsageType(), WeightUsage::kUnspecified);
  EXPECT_FALSE(level->FindWeight(u"Shape") || level->FindWeight(u"Time2"));

  const CNetWeightInfoI& restriction = level.Info(u"TurnRestriction");
  EXPECT_EQ(restriction.GetUsageType(), WeightUsage::kRestriction);
  EXPECT_TRUE(restriction.GetFlag() && restriction.HasEvaluator(kTurn));
  EXPECT_EQ(restriction.GetTimeStep(kTurn), kNoTimeStep);
  // The drawing has no turns, so the static restriction answers 1 even for a number that names
  // none.
  EXPECT_EQ(level.Value(u"TurnRestriction", 0xFFFFFFFF, kTurn), 1);
  // The kind of element decides the outcome. Length on a junction gives 0, and so do the flags of
  // a turn weight on an edge, but reading that turn weight's value on an edge is an error, as is
  // evaluating Length on a turn.
  EXPECT_EQ(level.Value(u"Length", 1, ElementKind::kJunction), 0);
  EXPECT_EQ(level->GetWeightFlags(kAB, kEdge, level.Index(u"TurnRestriction")), 0u);
  EXPECT_THAT([&] { level.Value(u"TurnRestriction", kAB); }, FailsWith(ErrorCode::kBadValue));
  EXPECT_THAT([&] { level.At(0, u"Length", 0, kTurn); }, FailsWith(ErrorCode::kCheckFailed));
  EXPECT_THAT([&] { level->GetWeightValue(kAB, kEdge, level->GetWeightCount()); },
              FailsWith(ErrorCode::kUnspecified));
}

TEST(Weights, FoundOnceReadAsTheLevelReadsThemAndFollowEdits) {
  const Level level(Corner({kToll}));
  for (const std::u16string_view name : {u"Toll", u"OneWay", u"Length", u"fromx"}) {
    const StaticEdgeWeight weight = level->FindStaticEdgeWeight(level.Index(name));
    ASSERT_TRUE(weight);
    for (const DirectedEdge edge : {kAB, kBA, kBC, kCB}) {
      EXPECT_EQ(weight.Read(edge), level.Value(name, edge)) << edge;
    }
  }
  // A turn weight or an index past the end gives an empty result here, where GetWeightValue
  // throws.
  EXPECT_FALSE(level->FindStaticEdgeWeight(level.Index(u"TurnRestriction")));
  EXPECT_FALSE(level->FindStaticEdgeWeight(level->GetWeightCount()));

  // Found before the edit, so the held weight must see the change without a new lookup. The edit
  // names CB and is read on BC, since the two edges of a street share one length.
  const StaticEdgeWeight length = level->FindStaticEdgeWeight(level.Index(u"Length"));
  level->SetEdgeWeight(kCB, level.Index(u"Length"), std::nullopt);
  EXPECT_EQ(length.Read(kBC), std::nullopt);
  level->ClearEdgeWeightEdits(level.Index(u"Length"));
  EXPECT_EQ(length.Read(kBC), level.Value(u"Length", kBC));
}

// As a star reads them: many edges at once, in no order, over blocks of weights of a few edges,
// with the weights that differ by direction. Length, from the table, has no value for some edges.
TEST(Weights, FoundOnceReadManyAtOnceAsOneByOne) {
  kit::NetworkModel town = kit::GenerateNetwork({.seed = 3, .columns = 7, .rows = 7});
  const size_t streets = town.streets.size();
  kit::Attribute toll = kToll;
  toll.values.resize(streets);
  toll.against.resize(streets);
  // From street 3 on, the two directions differ, so a mix-up of edges or directions shows. Street
  // 5 reads 5 along its shape and 5 % 3 = 2 against it.
  for (size_t street = 0; street < streets; ++street) {
    toll.values[street] = static_cast<double>(street);
    toll.against[street] = static_cast<double>(street % 3);
  }
  town.attributes = {toll};
  const Level level(std::move(town), {.block_size = 8});
  std::vector<DirectedEdge> edges(2 * streets);
  ASSERT_GT(edges.size(), 64u);
  for (DirectedEdge edge = 0; edge < edges.size(); ++edge) edges[edge] = edge;
  // Another standard library may shuffle differently with the same seed. That does no harm, as the
  // checks compare edge by edge.
  std::shuffle(edges.begin(), edges.end(), std::mt19937(7));

  for (const char* ascii : {"OneWay", "Toll", "Direction"}) {
    SCOPED_TRACE(ascii);
    const std::u16string name(ascii, ascii + std::char_traits<char>::length(ascii));
    const StaticEdgeWeight weight = level->FindStaticEdgeWeight(level.Index(name));
    std::vector<double> values(edges.size());
    ASSERT_TRUE(weight.ReadAll(edges, values));
    for (size_t i = 0; i < edges.size(); ++i) {
      // An edge without a value would fail here too, because a double never equals an empty
      // optional.
      EXPECT_EQ(values[i], weight.Read(edges[i])) << edges[i];
    }
  }
  // Starting from -1 shows what a refused read leaves behind: ReadAll returns false and the first
  // slot is untouched.
  std::vector<double> lengths(edges.size(), -1);
  EXPECT_FALSE(level->FindStaticEdgeWeight(level.Index(u"Length")).ReadAll(edges, lengths));
  EXPECT_EQ(lengths[0], -1);
}

TEST(Weights, OfRestrictionsFollowTheTopologysFlags) {
  EXPECT_TRUE(Level(Corner()).Info(u"OneWay").GetFlag());
  // With flags of 4 the weight is still found but its flag is off; with 3 neither restriction is
  // there at all, so FindWeight must be used, as Index would throw.
  EXPECT_FALSE(Level(Corner(), {.topology_flags = 4}).Info(u"OneWay").GetFlag());
  const Level bare(Corner(), {.topology_flags = 3});
  EXPECT_FALSE(bare->FindWeight(u"OneWay") || bare->FindWeight(u"TurnRestriction"));
}

TEST(Weights, GiveEachDirectionItsTurnParticipation) {
  // One value per street holds the codes of both directions, two bits each, with the low bits for
  // the even edge. 0b1101 gives 1 for AB and 3 for BA. 0b0010 gives 2 for BC and 0 for CB, even
  // though BC runs against its shape.
  const Level level(Corner({{.name = "TurnParticipationType", .values = {0b1101, 0b0010}}}));
  std::vector<uint32_t> codes;
  for (DirectedEdge edge = 0; edge < 4; ++edge) codes.push_back(level->GetTurnParticipation(edge));
  EXPECT_THAT(codes, ElementsAre(1, 3, 2, 0));
  // Read together, in an order that leaves the edge last read each time.
  std::vector<std::pair<uint32_t, uint32_t>> both;
  for (const DirectedEdge edge : {kCB, kAB, kBA, kBC}) {
    const TurnParticipationCodes read = level->GetTurnParticipationOfBoth(edge);
    both.emplace_back(read.edge, read.opposite);
  }
  EXPECT_THAT(both,
              ElementsAre(FieldsAre(0, 2), FieldsAre(1, 3), FieldsAre(3, 1), FieldsAre(2, 0)));
  // Without the attribute there is no default code: the read fails a check.
  EXPECT_THAT([] { Level(Corner())->GetTurnParticipation(kAB); },
              FailsWith(ErrorCode::kCheckFailed));
}

// The participation once read is kept, and given up whenever the values it came from may change.
TEST(Weights, ReadTurnParticipationAgainAfterAnEditOrAFlush) {
  // The formula uses both Length, which edits change, and Speed, which the road groups change, so
  // one value tests both ways of going stale. For AB it starts as 1 + 36 / 36 - 1 = 1.
  const Level level(Corner(), {.speeds_table = true, .edit_description = [](auto& description) {
                                 description.levels[0].fields.push_back(
                                     {"TurnParticipationType", "Float", "Length + Speed / 36 - 1"});
                               }});
  const auto codes = [&] {
    const TurnParticipationCodes read = level->GetTurnParticipationOfBoth(kAB);
    return std::pair(read.edge, read.opposite);
  };
  EXPECT_EQ(codes(), std::pair(1u, 0u));
  // The value becomes 6 + 1 - 1 = 6, or 0b0110: 2 in the low bits for AB and 1 in the high bits
  // for BA.
  level->SetEdgeWeight(kAB, level.Index(u"Length"), 6);
  EXPECT_EQ(codes(), std::pair(2u, 1u));
  level->ClearEdgeWeightEdits(level.Index(u"Length"));
  EXPECT_EQ(codes(), std::pair(1u, 0u));
  // A speed of 72 makes the value 1 + 2 - 1 = 2. This change is followed by a flush before the
  // read, while the edit above showed without one.
  ASSERT_TRUE(
      level->GetWorkingRoadGroups()->SetValue(static_cast<uint32_t>(kit::RoadKind::kStreet), 72));
  level.network->FlushCaches();
  EXPECT_EQ(codes(), std::pair(2u, 0u));
}

// Counts its reads; without every value, edge 1 has none.
class CountingWeight : public CWeightsEvalI {
 public:
  explicit CountingWeight(bool every_value) : every_value_(every_value) {}

  std::optional<double> GetWeight(uint32_t edge) override {
    ++reads;
    return edge == 1 && !every_value_ ? std::nullopt : std::optional<double>(edge * 10.0);
  }
  // Goes through GetWeight, so either kind of read counts once. The -1 cannot be mistaken for a
  // value, as those given are never negative.
  double GetWeightSimple(uint32_t edge) override { return GetWeight(edge).value_or(-1); }
  bool HasEveryValue() const override { return every_value_; }

  int reads = 0;

 private:
  bool every_value_;
};

TEST(OneEdgeCache, KnowsThatAValueIsThereOnlyWhenItsInnerWeightSaysSo) {
  for (const bool every_value : {true, false}) {
    SCOPED_TRACE(every_value);
    const Counted<CountingWeight> inner = MakeCounted<CountingWeight>(every_value);
    C1ElementCacheWeightEvaluator cache(inner);
    EXPECT_EQ(cache.GetWeightSimple(1), every_value ? 10 : -1);
    EXPECT_EQ(cache.GetWeight(1), every_value ? std::optional(10.0) : std::nullopt);
    // GetWeightSimple does not say whether a value is there. The cache can answer GetWeight from
    // the number it kept only if the inner weight has every value; otherwise it reads again, which
    // makes 2 reads instead of 1.
    EXPECT_EQ(inner->reads, every_value ? 1 : 2);
    EXPECT_EQ(cache.GetWeight(2), 20);
    EXPECT_EQ(cache.GetWeightSimple(2), 20);
    EXPECT_EQ(cache.GetWeight(2), 20);
    // Edge 2 was first read by GetWeight, which does tell whether a value is there, so the two
    // calls after it add no read in either case.
    EXPECT_EQ(inner->reads, every_value ? 2 : 3);
  }
}

TEST(OneWayWeight, HasEveryValueWhereItsDirectionHasAndGivesItEitherWay) {
  for (const bool every_value : {true, false}) {
    for (const bool reversed : {false, true}) {
      SCOPED_TRACE(testing::Message() << every_value << reversed);
      COneWayWeightsEval one_way(MakeCounted<CountingWeight>(every_value), reversed);
      EXPECT_EQ(one_way.HasEveryValue(), every_value);
      for (const uint32_t edge : {0u, 1u, 2u}) {
        const std::optional<double> value = one_way.GetWeight(edge);
        EXPECT_EQ(value.has_value(), every_value || edge != 1) << edge;
        if (value) {
          // The number itself is not fixed here, only that both ways of reading agree on it.
          EXPECT_EQ(one_way.GetWeightSimple(edge), *value) << edge;
        }
      }
    }
  }
}

TEST(FormulaWeights, HideTheirFieldOnlyWhenAllOperandsAreEarlierWeights) {
  // A table formula groups to the right, and a weight formula to the left.
  const Level level(Corner({kToll}), WithFields({{"Early", "Float", "Eight / 4 / 2"},
                                                 {"Eight", "Float", "8"},
                                                 {"Late", "Float", "Eight / 4 / 2"},
                                                 {"Tenth", "Float", "Eight / 80"},
                                                 {"Fare", "Float", "Toll + Eight"}}));
  // Eight comes after Early, so Early is read from the table: 8 / (4 / 2) = 4. Late follows Eight
  // and is worked out as a weight: (8 / 4) / 2 = 1. The grouping thus reveals where each value
  // came from.
  EXPECT_EQ(level.Value(u"Early", kAB), 4);
  EXPECT_EQ(level.Value(u"Late", kAB), 1);
  // The result is rounded to float, so it equals 0.1f widened to double and not the double 0.1.
  EXPECT_EQ(level.Value(u"Tenth", kAB), double{0.1f});
  // The formula takes the toll of each direction: 1 + 8, 10 + 8, 20 + 8 and 2 + 8.
  EXPECT_THAT(level.Values(u"Fare"), ElementsAre(9, 18, 28, 10));
}

TEST(FormulaWeights, HaveNoValueWhereAnOperandHasNone) {
  kit::NetworkModel model = Corner();
  // A bend on A's own point gives AB a first segment without length, and so without an azimuth.
  model.street("AB").bends = {{0, 0}};
  const Level level(
      model, WithFields({{"FromAzimuth", "Float", "0"}, {"Half", "Float", "FromAzimuth / 2"}}));
  // The table has a field of this name holding 0, yet the result is a missing value, not 0.
  EXPECT_EQ(level.Value(u"FromAzimuth", kAB), std::nullopt);
  EXPECT_EQ(level.Value(u"Half", kAB), std::nullopt);
  EXPECT_TRUE(level.At(0, u"Half", kAB).no_value);
  EXPECT_EQ(level.Value(u"Half", kCB), 90);
}

TEST(FormulaWeights, FollowEditsOfLengthAndForgetThem) {
  const Level level(Corner(), WithFields({{"Twice", "Float", "Length * 2"}}));
  const uint32_t length = level.Index(u"Length");
  const double other = *level.Value(u"Length", kBC);
  EXPECT_EQ(level.Value(u"Twice", kAB), 2);

  level->SetEdgeWeight(kBC, length, std::nullopt);
  level->SetEdgeWeight(kBA, length, 7);
  // The later edit replaces the 7, and it reaches AB although BA was named: 0.25 * 2 = 0.5.
  level->SetEdgeWeight(kBA, length, 0.25);
  EXPECT_EQ(level.Value(u"Twice", kAB), 0.5);
  EXPECT_EQ(level.Value(u"Length", kCB), std::nullopt);
  // The simple read cannot report a missing value; here it still gives the length from before the
  // edit.
  EXPECT_EQ(level->GetWeightValueSimple(kCB, kEdge, length), other);

  level->ClearEdgeWeightEdits(length);
  EXPECT_EQ(level.Value(u"Length", kAB), 1);
  EXPECT_EQ(level.Value(u"Twice", kAB), 2);
  EXPECT_THAT([&] { level->SetEdgeWeight(kAB, level.Index(u"Twice"), 1); },
              FailsWith(ErrorCode::kBadValue));
}

TEST(FormulaWeights, CanBeAddedAfterValuesWereRead) {
  const Level level(Corner({kToll}));
  EXPECT_EQ(level.Value(u"Speed", kAB), 36);
  {
    // No weight can be added while this cursor is alive. The scope ends it, and the same call then
    // succeeds.
    const auto star = level->GetStarCursor({0});
    EXPECT_FALSE(level->AddWeight(u"Fare", FormulaMode::kFloat, u"Toll * 3"));
  }
  ASSERT_TRUE(level->AddWeight(u"Fare", FormulaMode::kFloat, u"Toll * 3"));
  ASSERT_TRUE(level->AddWeight(u"Faster", FormulaMode::kFloat, u"streets.KPH + 1"));
  // Names ignore case, so FARE already exists: the call reports success, but Fare keeps its first
  // formula, as the values below show.
  EXPECT_TRUE(level->AddWeight(u"FARE", FormulaMode::kFloat, u"0"));
  EXPECT_FALSE(level->AddWeight(u"Broken", FormulaMode::kFloat, u"1 + Nothing"));
  EXPECT_THAT(level.Values(u"Fare"), ElementsAre(3, 30, 60, 6));
  EXPECT_EQ(level.Value(u"Faster", kAB), 37);
  EXPECT_EQ(level.Value(u"Speed", kAB), 36);
}

TEST(Speeds, OfATableShowInTimesAfterAFlush) {
  const Level level(Corner(), {.speeds_table = true});
  const double before = *level.Value(u"Time", kAB);
  const auto street = static_cast<uint32_t>(kit::RoadKind::kStreet);
  ASSERT_TRUE(level->GetWorkingRoadGroups()->SetValue(street, 72));
  level.network->FlushCaches();
  // Twice the speed, 72 for 36, halves the time.
  EXPECT_FLOAT_EQ(*level.Value(u"Time", kAB), before / 2);
  // Only the working speeds were changed; the default ones keep their 36.
  EXPECT_EQ(level->GetDefaultRoadGroups()->GetValue(street), 36);
}

TEST(Speeds, OfAProfileGiveMinutes) {
  const Level level(Corner(), {.kind = kProfile});
  const auto street = static_cast<uint32_t>(kit::RoadKind::kStreet);
  level->GetWorkingRoadGroups()->SetValue(street, 40);
  // One mile at 40 miles an hour takes 60 / 40 = 1.5 minutes.
  EXPECT_FLOAT_EQ(*level.Value(u"Time", kAB), 1.5);
  EXPECT_THAT([&] { level.Value(u"Time2", kAB); }, FailsWith(ErrorCode::kCheckFailed));
  level->GetWorkingRoadGroups()->SetValue(street, 0);
  // With a speed of 0 the weight reads as a fixed 1e10, while at 40 the same read fails a check.
  EXPECT_EQ(level.Value(u"Time2", kAB), 1e10);
  EXPECT_FALSE(level->AddWeight(u"Twice", FormulaMode::kFloat, u"Length * 2"));
}

// A value of AB, whose length is 1 and whose "RoadGroup" is one that does not exist.
std::optional<double> ReadWithWeightList(const std::string& weights, std::u16string_view name) {
  const WrittenNetwork files(Corner({{.name = "Lanes", .values = {99, 1}}}), {.kind = kProfile});
  const std::string listed = "Length,RoadGroup,Lanes";
  std::string profile = kit::ReadFile(files.folder / "town.rni");
  // The listed text must match what the kit writes. If it is not found, replace gets npos and
  // throws std::out_of_range, so a test cannot go on with the old list.
  files.folder.Write("town.rni", profile.replace(profile.find(listed), listed.size(), weights));
  // Mapping RoadGroup to the X_Lanes column gives AB the road group 99.
  files.folder.Write("fields.ini",
                     kit::Profile({{"Level1",
                                    {"FieldsList=Length,RoadGroup,SHAPE", "Length=D,MILES",
                                     "RoadGroup=D,X_Lanes", "SHAPE=D,SHAPE"}}}));
  const auto level = files.Open()->GetLevel(0);
  return level->GetWeightValue(kAB, kEdge, level->FindWeight(name).value());
}

TEST(ProfileWeights, AreFoundByNameAndCheckedWhenRead) {
  EXPECT_EQ(ReadWithWeightList("RoadGroup,Length", u"RoadGroup"), 99);
  EXPECT_EQ(ReadWithWeightList("RoadGroup,Length", u"Length"), 1);
  // Time needs the speed of a road group. Here the group is 99, which does not exist, and in the
  // next case the list has no RoadGroup.
  EXPECT_THAT([] { ReadWithWeightList("Length,RoadGroup", u"Time"); },
              FailsWith(ErrorCode::kCheckFailed));
  EXPECT_THAT([] { ReadWithWeightList("Length", u"Time"); }, FailsWith(ErrorCode::kCheckFailed));
  // One unknown name in the list is enough to fail a read of Length, although Length itself is
  // listed.
  EXPECT_THAT([] { ReadWithWeightList("Length,Missing", u"Length"); },
              FailsWith(ErrorCode::kUnspecified));
}

// Has one value for all elements during an interval, and none before.
struct Period {
  // Tests fill these fields by position: {4, 15, 30, 600, true} is a value of 4 from 15 to 30,
  // with a step of 600 and traffic.
  double value = 0;
  double from = 0;
  double to = 100;
  uint32_t step = 900;
  bool traffic = false;
};

class FakeTimed : public CTDWeightsEvalI {
 public:
  // The counter belongs to the factory, which must outlive this evaluator.
  FakeTimed(Period period, int* resets) : period_(period), resets_(resets) {}

  TimedValue Evaluate(uint32_t, TDQueryTime when) override {
    // Before the period, valid_to tells when a value will begin. The end is only reported, not
    // enforced: a query after it still gets the value, which lets a test combine periods that do
    // not overlap.
    if (when.time < period_.from)
      return {.no_value = true, .valid_to = period_.from, .sources = kFileSource};
    return {false, period_.value, period_.from, period_.to, kFileSource};
  }
  uint32_t GetEdgeFlags(uint32_t) override { return kFileSource; }
  void ResetCaches() override { ++*resets_; }
  uint32_t GetTimeStep() override { return period_.step; }
  bool HasData() override { return period_.traffic; }

 private:
  Period period_;
  int* resets_;
};

struct FakeFactory : CTDEvaluatorFactoryI {
  // The kind is ignored, so a name matches for edges and turns alike.
  bool HasAttribute(std::u16string_view name, ElementKind) override {
    return periods.contains(std::u16string(name));
  }
  Counted<CTDWeightsEvalI> CreateEvaluator(uint32_t, std::u16string_view name, CWeightsManagerI&,
                                           const Counted<CTimeZoneConverterI>& converter,
                                           ElementKind) override {
    zones = converter.get();
    // A name without a period would throw from at. All evaluators share one reset counter.
    return MakeCounted<FakeTimed>(periods.at(std::u16string(name)), &resets);
  }

  std::map<std::u16string, Period> periods;
  CTimeZoneConverterI* zones = nullptr;
  int resets = 0;
};

class TimedWeights : public testing::Test {
 protected:
  // Each opening gets the same factory, so a test can look into it afterwards. The lambda holds
  // this, so the options must not outlive the fixture.
  OpenOptions With(std::map<std::u16string, Period> periods) {
    factory_->periods = std::move(periods);
    return {
        .extensions = {.create_evaluator_factory = [this](const auto&, auto&, uint32_t kilobytes) {
          EXPECT_EQ(kilobytes, 65536u);
          return factory_;
        }}};
  }

  Counted<FakeFactory> factory_ = MakeCounted<FakeFactory>();
};

TEST_F(TimedWeights, FallBackOnTheStaticValue) {
  const Level level(Corner(), {},
                    With({{u"Speed", {50, 10, 20}}, {u"TurnRestriction", {0, 10, 20}}}));
  constexpr uint32_t kBoth = kStaticSource | kFileSource;
  EXPECT_THAT(level.At(15, u"Speed", kAB), FieldsAre(false, 50, 10, 20, kFileSource));
  // The file has no value before 10, so the static 36 serves, but only until 10. Both sources are
  // named.
  EXPECT_THAT(level.At(5, u"Speed", kAB), FieldsAre(false, 36, -kUnboundedTime, 10, kBoth));
  EXPECT_THAT(level.At(5, u"Length", kAB),
              FieldsAre(false, 1, -kUnboundedTime, kUnboundedTime, kStaticSource));
  EXPECT_EQ(level.At(15, u"TurnRestriction", 0, kTurn).value, 0);
  EXPECT_EQ(level.At(5, u"TurnRestriction", 0, kTurn).value, 1);
  EXPECT_EQ(level->GetWeightFlags(kAB, kEdge, level.Index(u"Speed")), kBoth);
  // Having evaluators is not enough: neither period sets traffic.
  EXPECT_FALSE(level.network->HasTimeDependentData());

  level.network->FlushCaches();
  EXPECT_GE(factory_->resets, 2);
}

TEST_F(TimedWeights, CarryOverIntoFormulas) {
  const Level level(Corner(),
                    WithFields({{"P", "Float", "1"},
                                {"Q", "Float", "2"},
                                {"R", "Float", "3"},
                                {"Sum", "Float", "P + Q + Length"},
                                {"Never", "Float", "P + R"}}),
                    With({{u"P", {0.1, 10, 20, 900}},
                          {u"Q", {4, 15, 30, 600, true}},
                          {u"R", {5, 0, 8, kNoTimeStep}}}));
  constexpr uint32_t kBoth = kStaticSource | kFileSource;
  // P holds from 10 to 20 and Q from 15 to 30, so the sum holds for their overlap, 15 to 20.
  // Unlike a static formula, it is not rounded to float.
  EXPECT_THAT(level.At(16, u"Sum", kAB), FieldsAre(false, 0.1 + 4 + 1, 15, 20, kBoth));
  // Q has no value before 15, so the whole formula falls back on static values: 1 + 2 + 1 = 4. The
  // timed P beside a static Q would give 3.1.
  EXPECT_THAT(level.At(12, u"Sum", kAB), FieldsAre(false, 4, -kUnboundedTime, 15, kBoth));
  // R ends at 8, before P begins at 10. The sum is still given, but with the empty interval 0 to
  // 0.
  EXPECT_THAT(level.At(12, u"Never", kAB), FieldsAre(false, 0.1 + 5, 0, 0, kFileSource));
  // The step must fit both operands: the greatest common divisor of 900 and 600 is 300. R has no
  // step, so Never keeps the 900 of P.
  EXPECT_EQ(level.Info(u"Sum").GetTimeStep(kEdge), 300u);
  EXPECT_EQ(level.Info(u"Never").GetTimeStep(kEdge), 900u);
  EXPECT_FALSE(level.Info(u"Time").HasTimeDependentEvaluator(kEdge));
  EXPECT_TRUE(level.network->HasTimeDependentData());
}

// Same order as Level::Values, but no_value is not looked at, so a missing value would go
// unnoticed.
std::vector<double> ValuesAt(double time, const Level& level, std::u16string_view name) {
  std::vector<double> values;
  for (const DirectedEdge edge : {kAB, kBA, kBC, kCB})
    values.push_back(level.At(time, name, edge).value);
  return values;
}

TEST_F(TimedWeights, OfAPairServeTheirOwnDirections) {
  const Level level(Corner({kToll}), {},
                    With({{u"FT_Toll", {5, 10, 20, 900}},
                          {u"TF_Toll", {6, 10, 20, 600}},
                          {u"FT_OneWay", {1, 10}},
                          {u"TF_OneWay", {0, 10}}}));
  // FT serves the edges that run with their shape, AB and CB, and TF those that run against it, BA
  // and BC.
  EXPECT_THAT(ValuesAt(15, level, u"Toll"), ElementsAre(5, 6, 6, 5));
  EXPECT_THAT(ValuesAt(5, level, u"Toll"), ElementsAre(1, 10, 20, 2));
  EXPECT_EQ(level.Info(u"Toll").GetTimeStep(kEdge), 300u);
  EXPECT_THAT(ValuesAt(15, level, u"OneWay"), ElementsAre(1, 0, 0, 1));
  EXPECT_THAT(level.Values(u"TF_OneWay"), ElementsAre(0, 0, 1, 0));
  // Read many at once, each half still serves its own direction.
  const std::vector<DirectedEdge> edges = {kAB, kBA, kBC, kCB};
  for (const std::u16string_view name : {u"FT_OneWay", u"TF_OneWay"}) {
    std::vector<double> values(edges.size());
    ASSERT_TRUE(level->FindStaticEdgeWeight(level.Index(name)).ReadAll(edges, values));
    EXPECT_EQ(values, level.Values(name));
  }
}

TEST_F(TimedWeights, OfOneWayAreDirectionValues) {
  // Open only against the shape.
  const Level level(Corner(), {}, With({{u"OneWay", {6, 10}}, {u"FT_OneWay", {}}}));
  // One value for the street becomes a 1 for each closed direction, here AB and CB, which run with
  // their shapes.
  EXPECT_THAT(ValuesAt(15, level, u"OneWay"), ElementsAre(1, 0, 0, 1));
  // Before 10 the drawing decides, and it closes only CB.
  EXPECT_THAT(ValuesAt(5, level, u"OneWay"), ElementsAre(0, 0, 0, 1));
  // Without a TF_OneWay beside it, this half adds no weight, unlike the pair in the test before.
  EXPECT_FALSE(level->FindWeight(u"FT_OneWay"));
}

TEST_F(TimedWeights, GetTheZoneConverterThatIsMadeFromTheStoredWeights) {
  OpenOptions options = With({{u"Speed", {}}});
  // Set on the options that With returned, so the evaluator factory stays in place.
  options.extensions.create_zone_converter = [](CNetworkLevelI&, CWeightsManagerI& edges,
                                                CWeightsManagerI&,
                                                const Counted<CTimeZoneReaderI>& zones) {
    // The converter is made while TimeZoneID can already be found but Speed cannot, so it must not
    // rely on weights like Speed.
    EXPECT_TRUE(zones && edges.FindByName(u"TimeZoneID") && !edges.FindByName(u"Speed"));
    return MakeCounted<CNullTimeZoneConverter>();
  };
  const Level level(Corner(), {.time_zones = {{}}}, options);
  ASSERT_TRUE(factory_->zones && level.network->GetTimeZoneReader());
  // Compared by address: the evaluators must get the very converter that the level gives out.
  EXPECT_EQ(level->GetTimeZoneConverter().get(), factory_->zones);
  EXPECT_EQ(level->FirstEdgeOfJunction(1), kBA);
}

}  // namespace
}  // namespace jvx
