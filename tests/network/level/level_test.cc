// Whole networks, written from a model and read through their levels.

#include <gmock/gmock.h>

#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/error_matchers.h"
#include "kit/network/drawing.h"
#include "kit/network/files/level_maps.h"
#include "kit/network/generator.h"
#include "kit/profile.h"
#include "kit/samples.h"
#include "network/avenue.h"
#include "network/level/sectors.h"
#include "network/open_network.h"

namespace jvx {
namespace {

using testing::DoubleNear;
using testing::ElementsAre;
using testing::FieldsAre;
using testing::Pair;

constexpr auto kEdge = ElementKind::kEdge;
constexpr auto kProfile = kit::DescriptionKind::kProfile;
constexpr auto kPairs = kit::TurnStorage::kForbiddenPairs;

// The weight must exist, as value() throws on an empty optional. An edge that the level lacks
// fails inside GetWeightValue.
double ValueOf(CNetworkLevelI& level, std::u16string_view name, DirectedEdge edge) {
  return level.GetWeightValue(edge, kEdge, level.FindWeight(name).value()).value();
}

// Positions are percentages of an edge's length, compared with a tolerance of 0.001.
auto IsStretch(double from, double to) {
  return FieldsAre(DoubleNear(from, 1e-3), DoubleNear(to, 1e-3));
}

// Compares each star with the model step by step, so the order of the edges counts too, for both
// directions and with or without closed edges.
void ExpectStarsOfModel(CNetworkLevelI& level, const kit::Network& model) {
  const uint32_t number = level.GetLevelNumber();
  ASSERT_EQ(level.GetElementCount(ElementKind::kJunction), model.JunctionCount(number));
  for (JunctionId junction = 0; junction < model.JunctionCount(number); ++junction) {
    for (const bool backward : {false, true}) {
      for (const bool drivable_only : {false, true}) {
        const auto star = level.GetStarCursor(
            {junction, backward ? StarDirection::kBackward : StarDirection::kForward,
             drivable_only});
        for (const uint32_t leaving : model.Star(junction, number)) {
          // The two directions of a street differ in the lowest bit. A backward star visits the
          // same streets in the same order but reports the edges that enter: leaving edge 6
          // becomes 7. The adjacent junction is the far end either way, hence Head(leaving).
          const DirectedEdge edge = leaving ^ backward;
          // The cursor must pass over a closed edge in silence, so the model's list skips it as
          // well.
          if (drivable_only && !model.IsOpen(edge, number)) continue;
          ASSERT_TRUE(star->Next());
          ASSERT_EQ(star->GetDirectedEdge(), edge);
          ASSERT_EQ(star->GetAdjacentJunction(), model.Head(leaving, number));
          ASSERT_EQ(star->IsReversed(), !model.IsAlong(edge, number));
        }
        ASSERT_FALSE(star->Next());
      }
    }
  }
}

void ExpectEdgesOfModel(CNetworkLevelI& level, const kit::Network& model) {
  const uint32_t number = level.GetLevelNumber();
  // Every street counts as two directed edges, even when one of them is closed.
  ASSERT_EQ(level.GetElementCount(kEdge), 2 * model.EdgeCount(number));
  for (DirectedEdge edge = 0; edge < level.GetElementCount(kEdge); ++edge) {
    const bool open = model.IsOpen(edge, number);
    ASSERT_THAT(level.GetEdgeEndsAnyway(edge),
                FieldsAre(model.Tail(edge, number), model.Head(edge, number)));
    // GetEdgeEnds refuses a closed direction, whereas GetEdgeEndsAnyway answers for both.
    if (open) {
      ASSERT_EQ(level.GetEdgeEnds(edge), level.GetEdgeEndsAnyway(edge));
    } else {
      ASSERT_THAT([&] { level.GetEdgeEnds(edge); }, FailsWith(ErrorCode::kBadValue));
    }
    ASSERT_EQ(level.IsDirectedEdgeDrivable(edge), open);
    ASSERT_EQ(ValueOf(level, u"OneWay", edge), open ? 0 : 1);
    // The level gives lengths in miles and the model in metres.
    ASSERT_NEAR(ValueOf(level, u"Length", edge) * kit::kMetresPerMile,
                model.Value("Length", edge, number), 0.05);
    ASSERT_NEAR(ValueOf(level, u"FromX", edge), model.Points(edge, number).front().x, 0.01);
    ASSERT_NEAR(ValueOf(level, u"ToY", edge), model.Points(edge, number).back().y, 0.01);

    // Translates the edge to its record and back. The flag says whether the edge runs the way its
    // shape is stored, and without it the record could not tell the two directions apart.
    const auto [record, in_stored_order] = level.GetEdgeRecord(edge);
    ASSERT_EQ(in_stored_order, model.IsAlong(edge, number));
    ASSERT_THAT(level.GetDirectedEdgeOfRecord(record, in_stored_order), FieldsAre(edge, open));
    // The drivability of a record is the number of its open directions, 0 to 2. The 0u makes the
    // sum unsigned for the comparison.
    ASSERT_EQ(level.GetRecordDrivability(record), open + model.IsOpen(edge ^ 1, number) + 0u);
  }
}

// The lower level must be the one directly beneath. Both directions of the mapping are checked:
// junctions and edges downwards, and lower edges up to the stretch they cover.
void ExpectMapsOfModel(CNetworkLevelI& level, CNetworkLevelI& lower, const kit::Network& model) {
  const uint32_t number = level.GetLevelNumber();
  for (JunctionId junction = 0; junction < model.JunctionCount(number); ++junction) {
    const JunctionId below = level.LookupJunction(junction);
    // Junction numbers differ between levels, so both are traced down to the bottom level, where
    // they must meet.
    ASSERT_EQ(model.BottomJunction(below, number - 1), model.BottomJunction(junction, number));
    ASSERT_TRUE(lower.HasExits(below));
  }
  for (DirectedEdge edge = 0; edge < level.GetElementCount(kEdge); ++edge) {
    const std::vector<kit::EdgePart> expected = model.LowerParts(edge, number);
    for (const kit::EdgePart& part : expected) {
      ASSERT_THAT(lower.MapToOtherLevel(part.edge).value(),
                  FieldsAre(edge, IsStretch(part.start, part.end)));
    }
    // The upward mapping above works without level maps, but MapEdgePart needs them. An empty
    // stretch asks for the whole edge.
    if (!level.HasLevelMaps()) continue;
    const CEdgesCollection parts = level.MapEdgePart(edge, {});
    ASSERT_EQ(parts.size(), expected.size());
    for (size_t i = 0; i < parts.size(); ++i) ASSERT_EQ(parts[i].edge, expected[i].edge);
  }
}

TEST(Levels, AgreeWithTheModelInEveryLayoutAndCacheSize) {
  using enum kit::WeightsFormat;
  // Varies block size, weights format, maps, turn storage and kind of description together, since
  // the answers must not depend on any of them.
  const kit::NetworkLayout layouts[] = {
      {},
      {.block_size = 3, .weights = kFirst, .maps = kit::LevelMaps::kJunctionsOnly},
      {.level_folder = "town.rsx", .block_size = 7, .weights = kInterleaved, .stored_costs = true},
      {.kind = kProfile, .block_size = 5, .turns = kPairs},
      {.kind = kProfile,
       .table_format = kit::Format::k1,
       .weights = kFirst,
       .maps = kit::LevelMaps::kJunctionsOnly,
       .turns = kPairs},
  };
  uint32_t seed = 0;
  for (const kit::NetworkLayout& layout : layouts) {
    for (uint32_t levels = 1; levels <= 3; ++levels) {
      // Raised before its first use, so the trace shows the very seed that the generator gets
      // below.
      SCOPED_TRACE(++seed);
      const WrittenNetwork files(
          kit::GenerateNetwork(
              {.seed = seed, .columns = 8, .rows = 7, .levels = levels, .oddities = 10}),
          layout);
      // A cache of one makes blocks push each other out all the time, which brings out answers
      // that rely on a block still being loaded.
      for (const char16_t* cache_size : {u"", u"1"}) {
        const auto network = files.Open({.cache_size = cache_size});
        ASSERT_EQ(network->GetLevelCount(), levels);
        // A level number one past the last gives null and does not throw.
        EXPECT_FALSE(network->GetLevel(levels));
        uint32_t junctions = 0;
        for (uint32_t number = 0; number < levels; ++number) {
          CNetworkLevelI& level = *network->BorrowLevel(number);
          // Summed over the levels, this value must come to the model's number of junctions,
          // checked after the loop.
          junctions += level.GetTopologyLevelValue();
          // The ends of an edge come from its block, then from the stars that passed over it.
          ExpectEdgesOfModel(level, files.model);
          ExpectStarsOfModel(level, files.model);
          ExpectEdgesOfModel(level, files.model);
          if (number == 0) continue;
          // Only the levels of an XML description can do without an edge map.
          EXPECT_EQ(level.HasLevelMaps(),
                    layout.kind != kProfile || layout.maps == kit::LevelMaps::kBoth);
          ExpectMapsOfModel(level, *network->BorrowLevel(number - 1), files.model);
        }
        EXPECT_EQ(junctions, files.model.JunctionCount());
      }
    }
  }
}

// Reads all that a level has, and checks that the pieces fit together.
void Survey(CStreetsNetDataSourceI& network, uint32_t number, bool& consistent) {
  CNetworkLevelI& level = *network.BorrowLevel(number);
  uint32_t steps = 0;
  // Calls whose result is dropped are made only to show that they return or throw in an orderly
  // way.
  for (JunctionId junction = 0; junction < level.GetElementCount(ElementKind::kJunction);
       ++junction) {
    level.HasExits(junction);
    for (const auto star = level.GetStarCursor({junction}); star->Next(); ++steps) {
      const DirectedEdge edge = star->GetDirectedEdge();
      // The flag is only ever cleared, so one bad answer survives the rest of the walk and the
      // levels surveyed after it.
      consistent &=
          level.GetEdgeEndsAnyway(edge) == EdgeJunctions{junction, star->GetAdjacentJunction()};
      consistent &= level.IsReversed(edge) == star->IsReversed();
      level.MapToOtherLevel(edge);
      level.GetWeightValue(edge, kEdge, level.FindWeight(u"ToAzimuth").value());
      const double length = ValueOf(level, u"Length", edge);
      if (!level.HasLevelMaps()) continue;
      // The parts on the level below must add up to the length of the edge, within a thousandth of
      // it.
      double below = 0;
      for (const EdgePart& part : level.MapEdgePart(edge, {})) {
        below += ValueOf(*network.BorrowLevel(number - 1), u"Length", part.edge);
      }
      consistent &= std::abs(below - length) < 1e-3 * length;
    }
  }
  // Each directed edge leaves exactly one junction, so the steps of all forward stars must equal
  // the number of edges. A star that ends early leaves the sum short.
  consistent &= steps == level.GetElementCount(kEdge);
}

TEST(Levels, OfEverySampleNetworkOpenAndFitTogether) {
  int count = 0;
  for (const auto& sample :
       std::filesystem::directory_iterator(kit::SamplesFolder() / "networks")) {
    SCOPED_TRACE(sample.path());
    const auto network = OpenNetwork({kit::WindowsPath(sample.path() / "town.rs"),
                                      kit::WindowsPath(sample.path() / "streets.jvx")});
    bool consistent = true;
    for (uint32_t level = 0; level < network->GetLevelCount(); ++level)
      Survey(*network, level, consistent);
    EXPECT_TRUE(consistent);
    ++count;
  }
  // Keeps the test from passing on a folder with few samples or none.
  EXPECT_GE(count, 17);
}

// Cuts and flips the files of a level one at a time. A cut file must either raise a CException or
// still give consistent answers; any other exception fails the test.
TEST(Levels, WithDamagedFilesFailOrAnswerButNeverEndAStarEarly) {
  const WrittenNetwork files(Avenue(), {.block_size = 4, .maps = kit::LevelMaps::kJunctionsOnly});
  // Counted before the first network is opened. The same number at the end shows that the failed
  // openings released all they had created.
  const size_t objects = LiveEngineObjects();
  const auto survey = [&] {
    bool consistent = true;
    try {
      const auto network = files.Open();
      for (uint32_t level = 0; level < 3; ++level) Survey(*network, level, consistent);
    } catch (const CException&) {
      return true;
    }
    return consistent;
  };
  for (const char* name : {"streets.tpc", "streets.wt2", "streets.imc", "level2.ulc"}) {
    const std::string sound = kit::ReadFile(files.folder / name);
    // Takes every third position, to keep the number of openings down. Each cut is shorter than
    // the file, beginning with an empty one.
    for (size_t at = 0; at < sound.size(); at += 3) {
      files.folder.Write(name, sound.substr(0, at));
      EXPECT_TRUE(survey()) << name << " cut at " << at;
      std::string flipped = sound;
      // The bit moves with the position: 0, 3 and 6, then bit 1 at position 9, so that all eight
      // bits have their turn.
      flipped[at] ^= static_cast<char>(1 << at % 8);
      files.folder.Write(name, flipped);
      // The answer is ignored, as a flipped bit can turn one valid value into another and make the
      // files disagree. Only getting through counts here.
      survey();
    }
    // Restores the file, so that the next one is damaged alone.
    files.folder.Write(name, sound);
  }
  EXPECT_EQ(LiveEngineObjects(), objects);
}

TEST(NetworkOpen, SaysWhatIsWrongAndLeavesNothingBehind) {
  const WrittenNetwork files(Avenue());
  const WrittenNetwork no_length(Avenue(), {.edit_description = [](kit::NetworkDescription& text) {
                                   // Keeps just the first field of the third level.
                                   text.levels[2].fields.resize(1);
                                 }});
  const WrittenNetwork bad_formula(Avenue(),
                                   {.edit_description = [](kit::NetworkDescription& text) {
                                     // The formula refers to a name that no field has.
                                     text.levels[0].fields.push_back({"X", "Float", "1 + Nothing"});
                                   }});
  // Taken after the three networks were written. Each opening below fails, and at the end nothing
  // may be left of what it had created by then.
  const size_t objects = LiveEngineObjects();
  EXPECT_THAT([&] { no_length.Open(); }, FailsWith(ErrorCode::kCheckFailed));
  EXPECT_THAT([&] { bad_formula.Open(); }, FailsWith(ErrorCode::kCheckFailed));
  EXPECT_THAT(
      [&] {
        OpenNetwork({u"town.xml", files.paths.streets});
      },
      FailsWith(ErrorCode::kNotSupported));

  // Sets the path of the description and no other entry.
  CMyURLImpl without_turn_weights;
  without_turn_weights.SetText(kDescriptionPathEntry, files.paths.description);
  EXPECT_THAT([&] { CreateStreetsNetDataSource(without_turn_weights, {}); },
              FailsWith(ErrorCode::kNotSupported));

  // A file with the wrong content and a file that is absent must give different codes.
  files.folder.Write("level2.wt2", "JUNKJUNK");
  EXPECT_THAT([&] { files.Open(); }, FailsWith(ErrorCode::kFile));
  std::filesystem::remove(files.folder / "level2.wt2");
  EXPECT_THAT([&] { files.Open(); }, FailsWith(ErrorCode::kNotFound));
  EXPECT_EQ(LiveEngineObjects(), objects);
}

// Stands in for a turns database with two levels, one fewer than the network. It notes which
// levels are flushed in a list owned by the test, which must outlive it.
class FakeTurns : public CTurnsDatabaseI {
 public:
  explicit FakeTurns(std::vector<uint32_t>* flushed) : flushed_(flushed) {}

  uint32_t GetLevelCount() const override { return 2; }
  // None of the checks needs the index, so a call to it counts as a failure.
  CTurnsIndexI& GetIndex(uint32_t) override { ThrowException(); }
  uint32_t GetRowCount(uint32_t level) const override { return 10 + level; }
  void FlushSections(uint32_t level) override { flushed_->push_back(level); }

 private:
  std::vector<uint32_t>* flushed_;
};

TEST(NetworkOpen, PrefersTheCurrentTurnsFileAndDoesWithoutAny) {
  const WrittenNetwork files(Avenue());
  std::vector<uint32_t> flushed;
  // Offers a database only for paths with the given ending. Null stands for a file that is not
  // there and lets the network try its next choice.
  const auto open = [&](std::u16string_view readable) {
    return files.Open({.extensions = {.open_turns = [&](std::u16string_view path) {
                         return path.ends_with(readable) ? MakeCounted<FakeTurns>(&flushed)
                                                         : nullptr;
                       }}});
  };
  // The backslash makes the whole file name count, so just streets.tur itself matches. With the
  // plain ending .tur further down, the current file is found before it.
  EXPECT_EQ(open(u"\\streets.tur")->GetTurnsFileKind(), TurnsFileKind::kLegacy);
  EXPECT_EQ(open(u"neither")->GetTurnsFileKind(), TurnsFileKind::kNone);

  const auto network = open(u".tur");
  EXPECT_EQ(network->GetTurnsFileKind(), TurnsFileKind::kCurrent);
  // The fake gives 10 + level rows, so 11 shows that the level asked with its own number.
  EXPECT_EQ(network->GetLevel(1)->GetElementCount(ElementKind::kTurn), 11u);
  // Level 2 lies beyond the database. It has no turns and no index, and the flush below must leave
  // it out.
  EXPECT_EQ(network->GetLevel(2)->GetElementCount(ElementKind::kTurn), 0u);
  EXPECT_EQ(network->GetLevel(2)->GetTurnsIndex(), nullptr);
  network->FlushCaches();
  EXPECT_THAT(flushed, ElementsAre(0, 1));
}

TEST(Levels, RefuseWhatTheyDoNotHave) {
  const WrittenNetwork files(kit::DrawNetwork("A-->B"));
  // The network is a temporary that goes at the end of this statement, so the level has to keep
  // all it needs alive.
  const auto level = files.Open()->GetLevel(0);
  const auto bad_value = FailsWith(ErrorCode::kBadValue);
  EXPECT_THAT(level->GetEdgeEnds(0), FieldsAre(0, 1));
  // Edge 1 is the closed direction from B to A. Edge 2 and junction 2, below, do not exist at all.
  EXPECT_THAT([&] { level->GetEdgeEnds(1); }, bad_value);
  EXPECT_THAT([&] { level->GetEdgeEndsAnyway(2); }, bad_value);
  EXPECT_THAT([&] { level->GetStarCursor({2}); }, bad_value);
  EXPECT_THAT([&] { level->GetEdgeRecord(2); }, bad_value);
  EXPECT_THAT([&] { level->GetRecordDrivability(77); }, bad_value);
  EXPECT_THAT([&] { ValueOf(*level, u"Length", 2); }, bad_value);
  // A bottom level has nothing beneath it, so asking for the way down breaks a precondition, while
  // the questions about the way up simply get an empty answer.
  EXPECT_THAT([&] { level->LookupJunction(0); }, FailsWith(ErrorCode::kCheckFailed));
  EXPECT_THAT([&] { level->MapEdgePart(0, {}); }, FailsWith(ErrorCode::kCheckFailed));
  EXPECT_FALSE(level->HasExits(0));
  EXPECT_FALSE(level->MapToOtherLevel(0));
  EXPECT_FALSE(level->GetTimeZoneConverter());
}

TEST(Levels, NoticeAnEdgeThatIsNotInItsBlock) {
  const kit::NetworkLayout layout = {.block_size = 2};
  const WrittenNetwork files(kit::DrawNetwork("A--B  C--D"), layout);
  const WrittenNetwork other(kit::DrawNetwork("A--B--C--D"), layout);
  // The borrowed weights know three streets, edges 0 to 5, but the topology has only edges 0 to 3.
  // Edge 4 passes as a number and is then missing from the block that its record names.
  files.folder.Write("streets.wt2", kit::ReadFile(other.folder / "streets.wt2"));
  const auto level = files.Open()->GetLevel(0);
  EXPECT_THAT([&] { level->GetEdgeEndsAnyway(4); }, FailsWith(ErrorCode::kBadValue));
}

// The block that an edge's BlockID names answers for its ends, whatever stars were walked before.
TEST(Levels, TakeTheEndsOfAnEdgeFromTheBlockThatItsBlockIdNames) {
  // Blocks AB, CD and EF, but BlockIDs written for blocks of one junction: BC and CD name EF, DE
  // and EF a block that the level lacks.
  const kit::NetworkModel drawing = kit::DrawNetwork("A--B--C--D--E--F");
  const WrittenNetwork files(drawing, {.block_size = 2});
  const WrittenNetwork other(drawing, {.block_size = 1});
  files.folder.Write("streets.wt2", kit::ReadFile(other.folder / "streets.wt2"));
  const kit::Network& model = files.model;

  // The ends, or the code of the failure.
  using Answer = std::variant<EdgeJunctions, int32_t>;
  // Turns an exception into its code, so that answers and failures can be compared alike, before
  // and after the stars were walked.
  const auto answer = [](auto ask) -> Answer {
    try {
      return ask();
    } catch (const std::exception& exception) {
      return static_cast<int32_t>(ErrorOf(exception).code());
    }
  };
  const auto bad_value = static_cast<int32_t>(ErrorCode::kBadValue);
  // Opens the level anew for each round, so the first one starts with nothing remembered from a
  // star.
  for (const bool walked : {false, true}) {
    SCOPED_TRACE(walked ? "after the stars" : "first");
    const auto level = files.Open()->GetLevel(0);
    for (JunctionId junction = 0; walked && junction < model.JunctionCount(0); ++junction) {
      for (const auto direction : {StarDirection::kForward, StarDirection::kBackward}) {
        // The body is empty because only the effect of the walk on the caches matters.
        for (const auto star = level->GetStarCursor({junction, direction}); star->Next();) {
        }
      }
    }
    // Asks both questions about the same edge. They must agree on the ends as well as on the
    // failure.
    const auto ends = [&](std::string_view path) {
      return std::pair{answer([&] { return level->GetEdgeEnds(model.Edge(path)); }),
                       answer([&] { return level->GetEdgeEndsAnyway(model.Edge(path)); })};
    };
    const EdgeJunctions ab = {model.Junction('A'), model.Junction('B')};
    EXPECT_EQ(ends("AB"), std::pair(Answer(ab), Answer(ab)));
    // The block EF exists but holds neither of these edges, so both directions fail, even though
    // the walked stars have passed their true ends.
    for (const std::string_view path : {"BC", "DC"}) {
      EXPECT_EQ(ends(path), std::pair(Answer(bad_value), Answer(bad_value))) << path;
    }
    // As the lookup of a missing block fails.
    const Answer missing = answer([&] { return level->GetEdgeEndsAnyway(model.Edge("EF")); });
    EXPECT_TRUE(std::holds_alternative<int32_t>(missing));
    EXPECT_EQ(ends("DE"), std::pair(missing, missing));
  }
}

TEST(StarCursor, KeepsItsPlaceThroughOtherWalksFlushesAndTheReleaseOfItsNetwork) {
  // One junction to a block and room for one block in the cache: the two cursors compete for the
  // same place.
  const WrittenNetwork files(Avenue(), {.block_size = 1});
  const kit::Network& model = files.model;
  const size_t objects = LiveEngineObjects();
  {
    auto network = files.Open({.cache_size = u"1"});
    const auto first = network->GetLevel(0)->GetStarCursor({model.Junction('B')});
    ASSERT_TRUE(first->Next());
    // The first cursor stands on BA and this one has not moved yet when the caches are flushed and
    // the network is released. Both must go on from there.
    const auto second = network->GetLevel(0)->GetStarCursor({model.Junction('E')});
    network->FlushCaches();
    network.Reset();

    ASSERT_TRUE(second->Next() && first->Next());
    EXPECT_EQ(second->GetDirectedEdge(), model.Edge("ED"));
    EXPECT_EQ(first->GetDirectedEdge(), model.Edge("BC"));
    // A cursor opened without a weight has neither a cost nor an edge weight to give.
    EXPECT_FALSE(first->GetCost() || first->GetEdgeWeight());
    // Goes back to the start of the star, so the next step gives BA again and not the edge after
    // BC.
    first->Reset();
    ASSERT_TRUE(first->Next());
    EXPECT_EQ(first->GetDirectedEdge(), model.Edge("BA"));
  }
  EXPECT_EQ(LiveEngineObjects(), objects);
}

TEST(StarCursor, GivesItsBlockBackWhenReleased) {
  const WrittenNetwork files(Avenue(), {.block_size = 1});
  const kit::Network& model = files.model;
  const auto network = files.Open({.cache_size = u"1"});
  const auto level = network->GetLevel(0);
  const DirectedEdge far_edge = model.Edge("DE");
  // Once, so that every other cache holds what the last step needs.
  level->GetEdgeEndsAnyway(Opposite(far_edge));
  // Each cursor takes one step and is released at the end of the statement.
  for (const char junction : {'A', 'B'}) {
    level->GetStarCursor({model.Junction(junction)})->Next();
  }
  // The block of the last cursor is still in the cache and counted here. Loading another must
  // replace it, so a reference kept by a cursor would show as one object too many.
  const size_t objects = LiveEngineObjects();
  // Takes the only topology block of the cache: the one that the cursors walked is gone.
  level->GetEdgeEndsAnyway(far_edge);
  EXPECT_EQ(LiveEngineObjects(), objects);
}

// The costs of the turns at X after (or, backward, before) an edge, by the other edge's far
// junction.
std::map<char, float> TurnCosts(const kit::NetworkLayout& layout, const OpenOptions& options,
                                std::u16string_view weight, std::string_view arrival = "WX") {
  // The shapes of EX and WX are stored against the direction drawn, so a cost worked out without
  // regard to that would come out wrong. The turn from W to N is forbidden.
  const WrittenNetwork files(
      kit::DrawNetwork(R"(
                N
                |
             W--X--E
                |
                S     )",
                       {.prohibited_turns = {"WXN"}, .reversed_shapes = {"EX", "WX"}}),
      layout);
  const auto level = files.Open(options)->GetLevel(0);
  // An arrival such as WX ends at X, and the star looks forward to the edges that follow. XN
  // begins at X, so the star looks backward, to the edges from which one can turn into it.
  const auto star = level->GetWeightedStarCursor(
      {.star = {files.model.Junction('X'),
                arrival[0] == 'X' ? StarDirection::kBackward : StarDirection::kForward},
       .weight = level->FindWeight(weight).value_or(kNoWeight),
       .arrival_edge = files.model.Edge(arrival)});
  // Keyed by the letter of the far junction, which makes the result independent of the order of
  // the star.
  std::map<char, float> costs;
  while (star->Next()) {
    costs[files.model.Letter(star->GetAdjacentJunction())] = star->GetCost().value();
    if (weight == u"Length") {
      EXPECT_EQ(star->GetEdgeWeight(), ValueOf(*level, weight, star->GetDirectedEdge()));
    }
  }
  return costs;
}

// The arguments follow the order of the map's keys: E, N, S, W.
auto CostsAre(float east, float north, float south, float west) {
  return ElementsAre(Pair('E', east), Pair('N', north), Pair('S', south), Pair('W', west));
}

TEST(StarCursor, PricesTurns) {
  const kit::NetworkLayout plain = {.turns = kPairs};
  // Coming from W, E is straight on for 0, N is forbidden and so -1, S is a right turn for 5, and
  // going back to W costs 15.
  EXPECT_THAT(TurnCosts(plain, {}, u"Time"), CostsAre(0, -1, 5, 15));
  // Into XN, the way from E is a right turn, N would be turning back, S is straight on and W is
  // the forbidden one.
  EXPECT_THAT(TurnCosts(plain, {}, u"Time", "XN"), CostsAre(5, 15, 0, -1));
  // Turn times are not added to a length, but the forbidden turn stays forbidden.
  EXPECT_THAT(TurnCosts(plain, {}, u"Length"), CostsAre(0, -1, 0, 0));

  // Turning back is still charged when the sectors are left out, whereas the right turn to S falls
  // to 0.
  const auto without_angles = CostsAre(0, -1, 0, 15);
  EXPECT_THAT(TurnCosts(plain, {}, u"no weight"), without_angles);
  EXPECT_THAT(TurnCosts(plain, {.no_sector_costs = u"2"}, u"Time"), without_angles);
  EXPECT_THAT(
      TurnCosts({.turns = kPairs, .level_parameters = {{"UseTurnTime", "NO"}}}, {}, u"Time"),
      without_angles);

  const kit::TempFolder folder;
  // The comma is a decimal sign, so a left turn costs 2.5.
  const std::u16string profile =
      folder.Write("turns.ini", kit::Profile({{"TurnWeights", {"LeftTurn=2,5"}}}));
  // EnableAllTurns lifts the ban, so N now costs the 2.5 of a left turn. The other costs keep
  // their usual values.
  EXPECT_THAT(TurnCosts({.kind = kProfile,
                         .stored_azimuths = true,
                         .turns = kPairs,
                         .level_parameters = {{"EnableAllTurns", "1"}}},
                        {.turn_weights_path = profile}, u"Time"),
              CostsAre(0, 2.5, 5, 15));
}

TEST(StarCursor, ReadsAWeightOfTwoDirectionsAsTheLevelDoes) {
  const WrittenNetwork files(kit::DrawNetwork("W--X--E", {.reversed_shapes = {"EX"}}));
  const auto level = files.Open()->GetLevel(0);
  const uint32_t from_x = level->FindWeight(u"FromX").value();
  // Proves that at least one edge ran against its stored shape. Without such an edge the
  // comparison below would say nothing about the reversed case.
  bool reversed = false;
  for (const StarDirection direction : {StarDirection::kForward, StarDirection::kBackward}) {
    const auto star = level->GetWeightedStarCursor(
        {{files.model.Junction('X'), direction}, from_x, files.model.Edge("WX")});
    while (star->Next()) {
      reversed |= star->IsReversed();
      EXPECT_EQ(star->GetEdgeWeight(), ValueOf(*level, u"FromX", star->GetDirectedEdge()));
    }
  }
  EXPECT_TRUE(reversed);
}

TEST(StarCursor, FindsSectorsAndTheTurnsBetweenThem) {
  // The pairs follow 3 minus azimuth / 30, cut towards zero, with 12 added once to results below 1
  // or taken off once above 12. So 209 gives 3 - 6 = -3, then 9; -659 gives 3 + 21 = 24, then 12;
  // and 450 gives -12, then 0.
  const std::pair<double, Sector> cases[] = {{0, 3},   {89.9, 1}, {90, 12}, {209, 9},  {359.9, 4},
                                             {-30, 4}, {395, 2},  {450, 0}, {-659, 12}};
  for (const auto& [azimuth, sector] : cases)
    EXPECT_EQ(SectorOfAzimuth(azimuth), sector) << azimuth;
  // One turn of 12 does not bring these into 0 to 12: 480 ends at -1 and -660 at 13.
  for (const double bad : {480.0, -660.0, 1e300, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_THAT([&] { SectorOfAzimuth(bad); }, FailsWith(ErrorCode::kCheckFailed)) << bad;
  }
  std::string kinds;
  // Spells each turn from sector 3 as a letter. Both sectors are seen from the junction, so the
  // same sector means turning back, the opposite one, 9, and its neighbours 8 and 10 are straight
  // on, and sector 0 is unknown.
  for (Sector out = 0; out <= 12; ++out)
    kinds += "SLRU?"[static_cast<int>(TurnKindBetween(3, out))];
  EXPECT_EQ(kinds, "?LLURRRRSSSLL");
  EXPECT_EQ(TurnKindBetween(SectorOfAzimuth(std::nullopt), 1), TurnKind::kUnknown);
}

TEST(EdgeMapper, WalksToThePartsOfAStretch) {
  const WrittenNetwork files(Avenue(), {.maps = kit::LevelMaps::kJunctionsOnly});
  const auto level = files.Open()->GetLevel(1);
  const auto parts = [&](std::string_view edge, double from, double to) {
    return level->MapEdgePart(files.model.Edge(edge, 1), {from, to});
  };
  const auto part = [&](std::string_view edge, double from, double to) {
    // The last field is left open here; a check of its own follows below.
    return FieldsAre(files.model.Edge(edge), IsStretch(from, to), testing::_);
  };
  // On AD, the edge AB takes 0 to 40 and BC 40 to 70. So 50 to 60 is a third to two thirds of BC.
  EXPECT_THAT(parts("AD", 50, 60), ElementsAre(part("BC", 33.333, 66.667)));
  // Neighbours that merely touch the ends of the stretch are left out, but the tiny stretch that
  // follows, right at B, gives both edges with no length.
  EXPECT_THAT(parts("AD", 40, 70), ElementsAre(part("BC", 0, 100)));
  EXPECT_THAT(parts("AD", 40, 40.00001), ElementsAre(part("AB", 100, 100), part("BC", 0, 0)));
  // Seen from D, CB lies at 30 to 60 and BA at 60 to 100, so 45 is halfway along CB and 80 halfway
  // along BA.
  EXPECT_THAT(parts("DA", 45, 80), ElementsAre(part("CB", 50, 100), part("BA", 0, 50)));
  // The positions tell where the part lies on the upper edge: the whole of BA takes 60 to 100, not
  // just the 70 to 80 asked for.
  EXPECT_THAT(parts("DA", 70, 80).at(0).positions, IsStretch(60, 100));
}

TEST(EdgeMapper, GivesUpOnAChainThatBreaksOffOrCircles) {
  const WrittenNetwork files(kit::DrawNetwork(R"(
      A--B--D
      |  |
      +--C      )",
                                              {.upper_levels = {{"ABD"}}}),
                             {.maps = kit::LevelMaps::kJunctionsOnly});
  const DirectedEdge upper = files.model.Edge("AD", 1);
  // The first chain stops at B, short of D. The second runs A, B, C and back to A, so a walk that
  // waited for D would never end.
  for (const auto& chain : {std::vector<std::string>{"AB"}, {"AB", "CA", "BC"}}) {
    kit::InterLevelMapFile map;
    for (const std::string& name : chain) {
      const DirectedEdge edge = files.model.Edge(name);
      // The last field says whether both edges run the same way relative to their stored records,
      // judged by their lowest bits.
      map.records.push_back({EdgeOf(edge), EdgeOf(upper), 40, 60, IsOdd(edge) == IsOdd(upper)});
    }
    files.folder.Write("streets.imc", kit::Encode(map));
    const auto level = files.Open()->GetLevel(1);
    EXPECT_THAT([&] { level->MapEdgePart(upper, {}); }, FailsWith(ErrorCode::kNotSupported));
  }
}

TEST(Barriers, BlockBothDirectionsOnEveryLevelUntilRemoved) {
  const WrittenNetwork files(Avenue());
  const auto network = files.Open();
  const auto barriers = network->GetBarriers();
  const auto add = [&](std::string_view street, float position, uint32_t id) {
    // A barrier lies on a record, which both directions share, and its position counts along the
    // stored shape.
    const uint32_t record = network->GetLevel(0)->GetEdgeRecord(files.model.Edge(street)).record_id;
    return barriers->AddBarrier(record, position, id);
  };
  const auto passable = [&](uint32_t level, std::string_view edge, float from, float to) {
    return network->GetLevel(level)->IsPassable(files.model.Edge(edge, level), from, to);
  };

  // The shape of BC begins at C.
  ASSERT_TRUE(add("BC", 30, 7) && add("BC", 30, 8) && add("BF", 50, 9));
  // The barrier at 30 from C is at 70 from B. A stretch that just touches it is blocked, as 0 to
  // 70 shows, while 0 to 69 is free.
  EXPECT_FALSE(passable(0, "CB", 30, 30) || passable(0, "BC", 0, 70) || passable(0, "FB", 0, 100));
  EXPECT_TRUE(passable(0, "CB", 30.5, 100) && passable(0, "BC", 0, 69) &&
              passable(0, "AB", 0, 100));
  // BC covers 40 to 70 of AD, so the barrier is at 40 + 0.7 * 30 = 61, or 39 from D.
  EXPECT_FALSE(passable(1, "AD", 60.9f, 61.1f) || passable(1, "DA", 38.9f, 39.1f));
  // AD is the first half of AE, which moves the barrier to 30.5, or 69.5 from E.
  EXPECT_FALSE(passable(2, "AE", 30.4f, 30.6f) || passable(2, "EA", 69.4f, 69.6f));
  EXPECT_TRUE(passable(2, "AE", 0, 30.4f) && passable(2, "AE", 30.6f, 100));

  // Barriers 7 and 8 share one place. With 7 gone the street stays blocked by 8, and a second
  // removal of 7 finds nothing.
  EXPECT_TRUE(barriers->RemoveBarrier(7));
  EXPECT_FALSE(barriers->RemoveBarrier(7) || passable(2, "AE", 0, 100));
  EXPECT_TRUE(barriers->RemoveBarrier(8) && passable(2, "AE", 0, 100));
  barriers->ClearBarriers();
  EXPECT_TRUE(passable(0, "FB", 0, 100));

  // A record that does not exist and a position that is not a number are turned down with false,
  // not with an exception.
  EXPECT_FALSE(barriers->AddBarrier(1000, 50, 1));
  EXPECT_FALSE(add("AB", std::numeric_limits<float>::quiet_NaN(), 1));
}

}  // namespace
}  // namespace jvx
