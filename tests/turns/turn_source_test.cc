/*
 * Checks the turn source against networks whose turns are known: small drawn ones, generated ones
 * and samples on disk. Most tests write a network, open it with the turns extensions, put a level
 * mapper over it and a turn source over that, then ask for turns by edge, junction, object id, EID
 * or the edges of a search. The expected rows come from kit::TurnRows, which works from the model
 * and not from the source. Rows are numbered per level, so a row is always read together with its
 * data level. Damaged, missing and plain turns files exercise the fallbacks.
 */
#include "turns/turn_source.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <tuple>
#include <vector>

#include "base/error_matchers.h"
#include "kit/network/drawing.h"
#include "kit/network/generator.h"
#include "kit/network/turn_rows.h"
#include "kit/samples.h"
#include "network/open_network.h"
#include "network/services/level_mapper.h"
#include "network/time/evaluator.h"
#include "network/time/zones.h"
#include "turns/turns_database.h"

namespace jvx {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::FieldsAre;
using testing::IsEmpty;

//     C
//     |
// A---B---D     Turning from AB onto BC is prohibited.
kit::NetworkModel Corner() {
  return kit::DrawNetwork(R"(
      C
      |
  A---B---D )",
                          {.prohibited_turns = {"ABC"}});
}

// The turn table of a model: a turn's object id is its number, and its "_HID" the row with the
// set flag on level 0.
class ModelTurnsTable : public CTurnsTableI {
 public:
  explicit ModelTurnsTable(const kit::Network& network) : rows_(network) {}

  std::optional<uint32_t> FindField(std::u16string_view name) const override {
    // The number 3 is only agreed between this method and GetIntegerValue, which checks that the
    // source hands back what it was given. Any other field name counts as absent.
    return name == u"_HID" ? std::optional<uint32_t>(3) : std::nullopt;
  }
  std::optional<int64_t> GetIntegerValue(uint32_t object_id, uint32_t field) override {
    EXPECT_EQ(field, 3u);
    // An object id without a row gives an empty value, since the optional is converted as it is.
    return rows_.Row(object_id);
  }

 private:
  kit::TurnRows rows_;
};

// Opens the written files and builds the chain of network, mapper and source. Without the table
// the source has to manage with the turns file alone, and lookups by object id are not supported.
struct OpenTurns {
  explicit OpenTurns(const WrittenNetwork& files, bool with_table = true)
      : network(files.Open({.extensions = WithTurns({})})),
        mapper(MakeCounted<CLevelMapper>(network)),
        source(OpenTurnSource(mapper,
                              with_table ? MakeCounted<ModelTurnsTable>(files.model) : nullptr)) {}

  // The members are initialised in this order, and each is built from the one before it, so they
  // must not be rearranged.
  Counted<CStreetsNetDataSourceI> network;
  Counted<CLevelMapper> mapper;
  Counted<CTurnSourceI> source;
};

std::vector<TurnRecord> AllTurns(CTurnSourceI& source) {
  CTurnColl turns;
  AppendFromEnum(turns, *source.GetTurnEnum());
  return turns;
}

// Keeps the level and edge of each part in the order of the turn's row and drops the stretch that
// the turn covers, so that paths can be compared.
std::vector<LevelEdge> EdgesOf(CTurnSourceI& source, const TurnRecord& turn) {
  CEdgeCursor parts;
  source.GetTurnEdges(turn, parts);
  std::vector<LevelEdge> edges;
  for (const LevelEdgePart& part : parts) edges.push_back({part.level, part.part.edge});
  return edges;
}

TEST(TurnSource, ServesTheTurnsOfTheCurrentFileInBothVersions) {
  for (const auto version : {kit::TurnsVersion::kCurrent, kit::TurnsVersion::kOlder}) {
    const WrittenNetwork files(Corner(), {.turns_version = version});
    const OpenTurns turns(files);
    CTurnSourceI& source = *turns.source;
    ASSERT_EQ(source.GetSourceState(), TurnSourceState::kCurrent);
    const uint32_t row = *kit::TurnRows(files.model).Row(0);
    // The record is {to, via, from, data level, row}. On a network of one level the levels are all
    // 0 and the EID equals the row, as the checks of GetMaxEID and IsValidEID rely on.
    const TurnRecord record = {0, 0, 0, 0, row};
    EXPECT_THAT(AllTurns(source), ElementsAre(record));
    EXPECT_EQ(source.GetTurnCount(), 1u);
    EXPECT_EQ(source.GetMaxEID(), static_cast<int32_t>(row));
    EXPECT_TRUE(source.IsValidEID(static_cast<int32_t>(row)));
    // The file holds two rows for the turn, one for each flag, but only the one with the exit
    // first has an EID. That is why the enumeration and the count give one turn.
    EXPECT_FALSE(source.IsValidEID(static_cast<int32_t>(row ^ 1)));  // its twin
    EXPECT_EQ(source.GetRecord(source.GetEID(record)), record);
    EXPECT_EQ(source.GetTurnOID(record), 0u);
    EXPECT_EQ(source.GetTurnFlag(record), TurnFlag::kExitFirst);

    // The row lists the exit edge first.
    const kit::Network& model = files.model;
    const DirectedEdge ab = model.Edge("AB"), bc = model.Edge("BC");
    EXPECT_THAT(EdgesOf(source, record), ElementsAre(LevelEdge{0, bc}, LevelEdge{0, ab}));
    CEdgeCursor parts;
    source.GetTurnEdges(record, parts);
    EXPECT_EQ(parts[0].part.participation, TurnParticipation::kExterior);
    EXPECT_EQ(parts[0].part.positions, (Stretch{0, 100}));

    CTurnColl found;
    source.GetTurnsAtEdge(0, ab, found);
    EXPECT_THAT(found, ElementsAre(record));
    // The collection still holds the record of the query before, so the empty result also shows
    // that the call replaces what is in it.
    source.GetTurnsAtEdge(0, model.Edge("BD"), found);
    EXPECT_THAT(found, IsEmpty());
    MacroJunction junction = {.junction = model.Junction('B'), .level = 0};
    source.GetTurnsAtJunction(junction, found);
    EXPECT_THAT(found, ElementsAre(record));

    CTurnColl by_oid;
    AppendFromEnum(by_oid, *source.GetTurnsByOID(0, CTurnSourceI::kTurnTableSource));
    EXPECT_THAT(by_oid, ElementsAre(record));
    // With the table present, an unknown kind of source is a bad value. Without the table the
    // failure is kNotSupported, as a later test checks.
    EXPECT_THAT([&] { source.GetTurnsByOID(0, 2); }, FailsWith(ErrorCode::kBadValue));

    const TurnRecord twin = source.GetOrientedRecord(record, TurnFlag::kEntryFirst);
    // The arguments of Row are the object id, the level and the flag; false picks the row that
    // lists the entry edge first.
    EXPECT_EQ(twin.row, *kit::TurnRows(files.model).Row(0, 0, false));
    // A record that already has the wanted orientation comes back unchanged.
    EXPECT_EQ(source.GetOrientedRecord(record, TurnFlag::kExitFirst), record);
    EXPECT_EQ(source.GetRecordAtLevel(record, 0), record);
  }
}

TEST(TurnSource, ReadsTheWeightsOfTurns) {
  const WrittenNetwork files(Corner());
  const OpenTurns turns(files, false);
  CTurnSourceI& source = *turns.source;
  const TurnRecord record = {0, 0, 0, 0, *kit::TurnRows(files.model).Row(0)};
  // The name is found whatever its case: the weight is asked for as TurnRestriction further down.
  const std::optional<CTurnSourceI::TurnWeight> restriction =
      source.FindTurnWeight(0, u"turnrestriction");
  ASSERT_TRUE(restriction);
  EXPECT_TRUE(restriction->has_turn_values);
  EXPECT_EQ(source.GetTurnWeightValue(record, restriction->index, {}).value, 1);
  EXPECT_FALSE(source.GetTurnWeightFlag(record, restriction->index));
  EXPECT_FALSE(source.FindTurnWeight(0, u"Nothing"));
  // An unknown name gives an empty result, but an invalid first argument throws, so callers have
  // to expect both.
  EXPECT_THAT([&] { source.FindTurnWeight(1, u"TurnOID"); }, FailsWith(ErrorCode::kBadValue));
  // A default record names no stored turn and is refused, where a value of 0 would look like an
  // answer.
  EXPECT_THAT([&] { source.GetTurnWeightValue({}, restriction->index, {}); },
              FailsWith(ErrorCode::kBadValue));

  // Without the turns table, the turns of an edge are found down the rows' links.
  CTurnColl found;
  source.GetTurnsAtEdge(0, files.model.Edge("AB"), found);
  EXPECT_THAT(found, ElementsAre(record));
  EXPECT_THAT([&] { source.GetTurnsByOID(0, 1); }, FailsWith(ErrorCode::kNotSupported));
}

// Every element lies in zone 4; it remembers what it was last asked about.
class ZoneFour final : public CTimeZoneConverterI, public CountedObject {
 public:
  static constexpr uint32_t kZone = 4;

  double LocalToUtc(uint32_t, ElementKind, double time) override { return time; }
  double UtcToLocal(uint32_t, ElementKind, double time) override { return time; }
  uint32_t GetZoneIndex(uint32_t element, ElementKind kind) override {
    // Kept so that a test can see which element and kind the source really asked about.
    asked = {element, kind};
    return kZone;
  }
  bool HasZoneNames() const override { return true; }
  std::optional<std::u16string_view> GetZoneName(uint32_t) const override { return u"four"; }
  void SetTimeConverter(Counted<CTimeConverterI>) override {}
  Counted<CTimeConverterI> GetTimeConverter() override { return nullptr; }

  std::optional<std::tuple<uint32_t, ElementKind>> asked;
};

// A turn restriction that holds from 1.0 to 1.5 and lifts before and after.
class RestrictsAtNoon : public CTDWeightsEvalI {
 public:
  // Each result carries the interval in which it holds, so a caller can keep it until then. The
  // start of an interval belongs to it and the end does not: at 1.0 the turn is restricted, at 1.5
  // it no longer is. A bound that is not set stays unbounded.
  TimedValue Evaluate(uint32_t, TDQueryTime when) override {
    // The evaluator expects UTC, so the source must have settled the kind of time before it calls.
    EXPECT_EQ(when.kind, QueryTimeKind::kUtc);
    if (when.time < 1.0) return {.value = 0, .valid_to = 1.0, .sources = kFileSource};
    if (when.time < 1.5) {
      return {.value = 1, .valid_from = 1.0, .valid_to = 1.5, .sources = kFileSource};
    }
    return {.value = 0, .valid_from = 1.5, .sources = kFileSource};
  }
  uint32_t GetEdgeFlags(uint32_t) override { return kFileSource; }
  void ResetCaches() override {}
  uint32_t GetTimeStep() override { return 60; }
  bool HasData() override { return true; }
};

struct RestrictionFactory : CTDEvaluatorFactoryI {
  // Claims one attribute of turns, by its exact spelling. For the rest the factory reports that it
  // has nothing.
  bool HasAttribute(std::u16string_view name, ElementKind kind) override {
    return name == u"TurnRestriction" && kind == ElementKind::kTurn;
  }
  Counted<CTDWeightsEvalI> CreateEvaluator(uint32_t, std::u16string_view, CWeightsManagerI&,
                                           const Counted<CTimeZoneConverterI>&,
                                           ElementKind) override {
    return MakeCounted<RestrictsAtNoon>();
  }
};

TEST(TurnSource, ReadsTurnsAtATimeAndInTheirZone) {
  const WrittenNetwork files(Corner(), {.time_zones = {{}}});
  // The test holds on to the converter to look at its last question, and the lambda below refers
  // to this variable, so it has to outlive the opening of the network.
  const Counted<ZoneFour> zones = MakeCounted<ZoneFour>();
  NetworkExtensions extensions = WithTurns({});
  extensions.create_evaluator_factory = [](const auto&, auto&, uint32_t) {
    return MakeCounted<RestrictionFactory>();
  };
  extensions.create_zone_converter = [&](CNetworkLevelI&, CWeightsManagerI&, CWeightsManagerI&,
                                         const Counted<CTimeZoneReaderI>&) { return zones; };
  const auto network = files.Open({.extensions = extensions});
  const Counted<CTurnSourceI> source = OpenTurnSource(MakeCounted<CLevelMapper>(network), nullptr);

  const TurnRecord record = {0, 0, 0, 0, *kit::TurnRows(files.model).Row(0)};
  ASSERT_TRUE(source->HasTimeZones());
  EXPECT_EQ(source->GetTurnTimeZone(record), ZoneFour::kZone);
  // The converter is asked by the turn's row with the kind kTurn, not by an edge or junction of
  // the turn.
  EXPECT_EQ(zones->asked, std::tuple(record.row, ElementKind::kTurn));

  // Without a time the stored value holds for ever; with one, the evaluator answers in either mode.
  const uint32_t restriction = source->FindTurnWeight(0, u"TurnRestriction")->index;
  // With no query time the evaluator is not used: the value 1 comes from the file, has no bounds
  // and is marked as static.
  EXPECT_THAT(source->GetTurnWeightValue(record, restriction, {}),
              FieldsAre(false, 1, -kUnboundedTime, kUnboundedTime, kStaticSource));
  // At 0.5 the turn is free until 1.0; at 1.25 it is restricted from 1.0 to 1.5. Departure and
  // arrival give the same interval, since the turn itself is evaluated at one moment.
  for (const TimeMode mode : {TimeMode::kDeparture, TimeMode::kArrival}) {
    EXPECT_THAT(source->GetTurnWeightValue(record, restriction, {mode, 0.5}),
                FieldsAre(false, 0, -kUnboundedTime, 1.0, kFileSource));
    EXPECT_THAT(source->GetTurnWeightValue(record, restriction, {mode, 1.25}),
                FieldsAre(false, 1, 1.0, 1.5, kFileSource));
  }
  EXPECT_THAT(
      [&] {
        // The row exists but data level 5 does not, so the record is refused even when no time is
        // asked for.
        source->GetTurnWeightValue({0, 0, 0, 5, record.row}, restriction, {});
      },
      FailsWith(ErrorCode::kBadValue));
}

TEST(TurnSource, HasNoTurnZonesWhenALevelHasNone) {
  const WrittenNetwork files(Corner());
  const OpenTurns turns(files, false);
  EXPECT_FALSE(turns.source->HasTimeZones());
  EXPECT_THAT(
      [&] {
        // Asking for a zone when there are none throws and does not return some default, so
        // callers check HasTimeZones first.
        turns.source->GetTurnTimeZone({0, 0, 0, 0, 0});
      },
      FailsWith(ErrorCode::kNotSupported));
}

TEST(TurnSource, NeedsTheWeightsOfTheRowsOfEveryLevelWithTurns) {
  const WrittenNetwork files(Corner());
  // Removed before the network is opened. Opening still succeeds, as it happens outside the
  // expectation; the check fails only when the turn source is created.
  std::filesystem::remove(files.folder / "streets_tn.wt2");
  const auto network = files.Open({.extensions = WithTurns({})});
  EXPECT_THAT([&] { CreateTurnSource(MakeCounted<CLevelMapper>(network)); },
              FailsWith(ErrorCode::kCheckFailed));
}

TEST(TurnSource, HasNoTurnsWhenALevelHasNoTurnIndex) {
  const WrittenNetwork files(
      kit::DrawNetwork("A---B---C---D", {.prohibited_turns = {"ABC"}, .upper_levels = {{"ABCD"}}}));
  // A file of the first level alone.
  const std::filesystem::path current = files.folder / "streets2.tur";
  kit::TurnsFile first = {.levels = kit::TurnRows(files.model).levels()};
  // Level 0 keeps its turn and level 1 gets no index. The source then drops the turns of both
  // levels, though the file itself still counts as current.
  first.levels.resize(1);
  kit::WriteFile(current, kit::Encode(first));
  const OpenTurns turns(files, false);
  EXPECT_EQ(turns.source->GetSourceState(), TurnSourceState::kCurrent);
  EXPECT_EQ(turns.source->GetTurnCount(), 0u);
  EXPECT_EQ(turns.source->GetMaxEID(), 0);
  EXPECT_THAT(AllTurns(*turns.source), IsEmpty());
  // A recogniser is still handed out, so a search needs no special case; it just recognises
  // nothing.
  EXPECT_FALSE(turns.source->BorrowTurnRecognizer({}).Recognize(0, 0));
}

TEST(TurnSource, RecognisesTheTurnThatASearchCompletes) {
  const WrittenNetwork files(Corner());
  const OpenTurns turns(files);
  const kit::Network& model = files.model;
  const DirectedEdge ab = model.Edge("AB"), bc = model.Edge("BC");
  const DirectedEdge bd = model.Edge("BD");
  // After a single edge the second and the last edge of the search are the same one. The wanted
  // flag is left at its default, which leads to the row with the exit first.
  const TurnContext forward = {.second = LevelEdge{0, ab}, .last = LevelEdge{0, ab}};
  CTurnRecognizerI& recognizer = turns.source->BorrowTurnRecognizer(forward);
  const std::optional<TurnRecord> turn = recognizer.Recognize(0, bc);
  ASSERT_TRUE(turn);
  EXPECT_EQ(turn->row, *kit::TurnRows(model).Row(0));
  EXPECT_FALSE(recognizer.Recognize(0, bd));

  // Holding the first recogniser keeps its address in use, so the different pointer on the next
  // line proves that each call to GetTurnRecognizer gives an object of its own.
  const Counted<CTurnRecognizerI> held = turns.source->GetTurnRecognizer(forward);
  EXPECT_NE(turns.source->GetTurnRecognizer(forward).get(), held.get());
  // BC completed a turn above, but a context without an arrival edge has nothing to complete.
  EXPECT_FALSE(turns.source->BorrowTurnRecognizer({}).Recognize(0, bc));
}

// Generated networks of two levels, with many turns of two streets.
template <typename Check>
void ForEachTwoLevelNetwork(Check check) {
  for (const uint32_t seed : {11u, 12u, 13u}) {
    SCOPED_TRACE(seed);
    const WrittenNetwork files(kit::GenerateNetwork({.seed = seed, .levels = 2, .turns = 40}),
                               {.block_size = 4});
    // The opened source is a temporary that lives until the check returns, so a check must not
    // keep references to it.
    check(files.model, OpenTurns(files, false));
  }
}

// A search that arrives on one level and leaves on the other still meets the turns of two
// streets: from the level above onto a street of level 0, and from level 0 onto one above, in
// both directions.
TEST(TurnSource, RecognisesTurnsAcrossTheLevels) {
  ForEachTwoLevelNetwork([](const kit::Network& model, const OpenTurns& turns) {
    CTurnSourceI& source = *turns.source;
    CNetworkLevelI& bottom = *turns.network->BorrowLevel(0);
    const kit::TurnRows rows(model);
    // The turn that the search meets, as the row of the wanted flag.
    const auto recognise = [&](LevelEdge arrival, TurnFlag flag,
                               LevelEdge next) -> std::optional<uint32_t> {
      const std::optional<TurnRecord> found =
          source.BorrowTurnRecognizer({.second = arrival, .last = arrival, .wanted_flag = flag})
              .Recognize(next.level, next.edge);
      if (!found) return std::nullopt;
      EXPECT_EQ(source.GetTurnFlag(*found), flag);
      // Rows differ between levels, so the row is turned back into the object id with its data
      // level before it is compared with the expected turn.
      return rows.TurnOf(found->row, found->data_level);
    };
    int crossings = 0;
    for (uint32_t oid = 0; oid < model.model().turns.size(); ++oid) {
      const kit::Path& path = model.model().turns[oid].path;
      SCOPED_TRACE(testing::PrintToString(std::tuple(oid, path[0], path[1])));
      const LevelEdge entry = {0, path[0]}, exit = {0, path[1]};
      // The upper edge that ends where the entry ends, or starts where the exit starts.
      if (const auto up = bottom.MapToOtherLevel(entry.edge); up && up->stretch.to == kEdgeEnd) {
        const LevelEdge upper_entry = {1, up->edge};
        EXPECT_EQ(recognise(upper_entry, TurnFlag::kExitFirst, exit), oid);
        // The same crossing searched backwards: the search has arrived on the exit, meets the
        // upper edge next, and asks for the row that lists the entry first.
        EXPECT_EQ(recognise(exit, TurnFlag::kEntryFirst, upper_entry), oid);
        ++crossings;
      }
      // The mirror case: the upper edge has to begin with the exit street, or it could not be
      // entered at the turn's junction.
      if (const auto up = bottom.MapToOtherLevel(exit.edge); up && up->stretch.from == kEdgeStart) {
        const LevelEdge upper_exit = {1, up->edge};
        EXPECT_EQ(recognise(entry, TurnFlag::kExitFirst, upper_exit), oid);
        EXPECT_EQ(recognise(upper_exit, TurnFlag::kEntryFirst, entry), oid);
        ++crossings;
      }
    }
    // The conditions above may skip turns, so this makes sure that some crossings were really
    // tested.
    EXPECT_GT(crossings, 2);
  });
}

// A turn whose streets all lie on one edge of the level above is listed under that edge alone.
TEST(TurnSource, ListsTheTurnsThatLieOnOneUpperEdge) {
  ForEachTwoLevelNetwork([](const kit::Network& model, const OpenTurns& turns) {
    CTurnSourceI& source = *turns.source;
    CNetworkLevelI& bottom = *turns.network->BorrowLevel(0);
    const kit::TurnRows rows(model);
    int inside = 0;
    for (uint32_t oid = 0; oid < model.model().turns.size(); ++oid) {
      const kit::Path& path = model.model().turns[oid].path;
      const auto up_entry = bottom.MapToOtherLevel(path[0]);
      const auto up_exit = bottom.MapToOtherLevel(path[1]);
      // Keeps only turns with both streets on the same upper edge. On level 1 such a turn passes
      // no junction, so no arrival there could lead to it.
      if (!up_entry || !up_exit || up_entry->edge != up_exit->edge) continue;
      ++inside;
      for (const TurnFlag flag : {TurnFlag::kExitFirst, TurnFlag::kEntryFirst}) {
        // The context names the wanted flag and no arrival edge, because the upper edge alone
        // identifies the turns.
        const Counted<const CTurnColl> found = source.BorrowTurnRecognizer({.wanted_flag = flag})
                                                   .RecognizeVariant(1, up_entry->edge, {});
        ASSERT_TRUE(found);
        std::vector<uint32_t> oids;
        for (const TurnRecord& turn : *found) {
          EXPECT_EQ(source.GetTurnFlag(turn), flag);
          oids.push_back(rows.TurnOf(turn.row, turn.data_level));
        }
        // Several turns may lie within one upper edge, so the list need only contain this one.
        EXPECT_THAT(oids, testing::Contains(oid));
      }
    }
    EXPECT_GT(inside, 0);
  });
}

TEST(TurnSource, IsTheLegacyOneOverThePlainFile) {
  const WrittenNetwork files(Corner(), {.turns = kit::TurnStorage::kPlainFile});
  const OpenTurns turns(files, false);
  EXPECT_EQ(turns.network->GetTurnsFileKind(), TurnsFileKind::kLegacy);
  CTurnSourceI& source = *turns.source;
  EXPECT_EQ(source.GetSourceState(), TurnSourceState::kLegacy);
  EXPECT_EQ(source.GetTurnCount(), 0u);
  // Without any turns the largest EID is reported as 0, yet 0 is not a valid EID, so the maximum
  // cannot tell whether there are turns.
  EXPECT_EQ(source.GetMaxEID(), 0);
  EXPECT_FALSE(source.IsValidEID(0));
  EXPECT_THAT(AllTurns(source), IsEmpty());
  EXPECT_THAT([&] { source.GetTurnsByOID(0, 1); }, FailsWith(ErrorCode::kNotSupported));

  // A turn of the file is still recognised, though it has no row.
  const kit::Network& model = files.model;
  const DirectedEdge ab = model.Edge("AB");
  CTurnRecognizerI& recognizer =
      source.BorrowTurnRecognizer({.second = LevelEdge{0, ab}, .last = LevelEdge{0, ab}});
  const std::optional<TurnRecord> turn = recognizer.Recognize(0, model.Edge("BC"));
  ASSERT_TRUE(turn);
  // The legacy source can say that a turn exists but not which row it has, so callers must check
  // HasRow before they read weights or edges.
  EXPECT_FALSE(turn->HasRow());
  EXPECT_FALSE(recognizer.Recognize(0, model.Edge("BD")));
}

TEST(TurnSource, FallsBackOnThePlainFileAndThenOnNone) {
  const WrittenNetwork files(Corner());
  const std::filesystem::path current = files.folder / "streets2.tur";
  const std::filesystem::path plain = files.folder / "streets.tur";
  const std::string good = kit::ReadFile(current);
  kit::WriteFile(plain,
                 kit::Encode(kit::TurnsFile{.levels = kit::TurnRows(files.model, false).levels()}));
  // Both files are present and intact, and the current one wins.
  EXPECT_EQ(OpenTurns(files).network->GetTurnsFileKind(), TurnsFileKind::kCurrent);

  std::string other_version = good;
  // The version is a four-byte little-endian number at offset 4, so the bytes 01 02 07 00 read as
  // 0x00070201. The rest of the file stays intact, which leaves the version as the only reason to
  // reject it.
  other_version[4] = 0x01;  // 0x00070201
  other_version[5] = 0x02;
  other_version[6] = 0x07;
  other_version[7] = 0x00;
  for (const std::string& damaged : {good.substr(0, 20), other_version}) {
    kit::WriteFile(current, damaged);
    EXPECT_EQ(OpenTurns(files).network->GetTurnsFileKind(), TurnsFileKind::kLegacy);
    // With the plain file out of the way there is nothing to fall back on. The network then
    // reports kNone, while the source is still the legacy one, with no turns.
    std::filesystem::rename(plain, files.folder / "hidden");
    const OpenTurns without(files);
    EXPECT_EQ(without.network->GetTurnsFileKind(), TurnsFileKind::kNone);
    EXPECT_EQ(without.source->GetSourceState(), TurnSourceState::kLegacy);
    EXPECT_EQ(without.source->GetTurnCount(), 0u);
    // Put back so that the next damaged file finds its fallback again.
    std::filesystem::rename(files.folder / "hidden", plain);
  }
}

TEST(TurnSource, EnumeratesEveryTurnOfAGeneratedNetworkOnEveryLevel) {
  for (const uint32_t levels : {1u, 2u, 3u}) {
    SCOPED_TRACE(levels);
    const WrittenNetwork files(
        kit::GenerateNetwork(
            {.seed = 5 + levels, .levels = levels, .turns = 12, .longest_turn = 4}),
        {.block_size = 3});
    const OpenTurns turns(files);
    CTurnSourceI& source = *turns.source;
    const std::vector<TurnRecord> all = AllTurns(source);
    EXPECT_EQ(source.GetTurnCount(), all.size());
    // Starts below any EID: if no turn were listed, -1 would not match the 0 that GetMaxEID gives
    // for an empty source.
    int32_t largest = -1;
    for (const TurnRecord& turn : all) {
      const int32_t eid = source.GetEID(turn);
      EXPECT_TRUE(source.IsValidEID(eid));
      EXPECT_EQ(source.GetRecord(eid), turn);
      EXPECT_TRUE(source.IsWalkable(turn));
      largest = std::max(largest, eid);
    }
    EXPECT_EQ(source.GetMaxEID(), largest);
    // With one level no record may have a higher data level; with more, at least one must, or the
    // checks of upper rows below would test nothing.
    EXPECT_EQ(levels > 1, std::any_of(all.begin(), all.end(),
                                      [](const TurnRecord& turn) { return turn.data_level > 0; }));

    // Each turn is read on level 0 alone too, as its path from the exit edge back.
    const kit::Network& model = files.model;
    const kit::TurnRows rows(model);
    std::vector<uint32_t> bottom_rows;
    for (const TurnRecord& turn : all) {
      EXPECT_EQ(source.GetTurnOID(turn), rows.TurnOf(turn.row, turn.data_level));
      if (turn.data_level != 0) continue;
      bottom_rows.push_back(turn.row);
      std::vector<LevelEdge> path;
      for (const uint32_t edge : model.model().turns[rows.TurnOf(turn.row)].path) {
        // Inserting at the front reverses the travel order, since these records list the exit edge
        // first: the path a b c is expected as c b a.
        path.insert(path.begin(), {0, edge});
      }
      EXPECT_EQ(EdgesOf(source, turn), path);
    }
    // Its twin lists the same edges in travel order, and leads back to it.
    for (const TurnRecord& turn : all) {
      // The edges are read through the row of the other flag, so this checks two separate rows of
      // the file against each other. The way back to the original record has to restore its levels
      // too, not just the row.
      const TurnRecord twin = source.GetOrientedRecord(turn, TurnFlag::kEntryFirst);
      SCOPED_TRACE(testing::PrintToString(
          std::tuple(turn.from_level, turn.via_level, turn.to_level, turn.data_level, turn.row)));
      std::vector<LevelEdge> edges = EdgesOf(source, turn);
      std::reverse(edges.begin(), edges.end());
      EXPECT_EQ(EdgesOf(source, twin), edges);
      EXPECT_EQ(source.GetOrientedRecord(twin, TurnFlag::kExitFirst), turn);
    }
    // Through the turns table a turn is found by its object id, with its records of every level.
    // A row on a level where no reading of it holds, as where the turn leaves an upper edge in its
    // middle, adds none, and the turn's other rows still count.
    int readable = 0;
    int partly_readable = 0;
    for (uint32_t oid = 0; oid < model.model().turns.size(); ++oid) {
      SCOPED_TRACE(oid);
      // Filtered in the order of the enumeration. The lookup by object id is compared with it
      // element by element, so it has to give the records in that order as well.
      std::vector<TurnRecord> same_turn;
      std::copy_if(
          all.begin(), all.end(), std::back_inserter(same_turn),
          [&](const TurnRecord& turn) { return rows.TurnOf(turn.row, turn.data_level) == oid; });
      bool every_row_read = true;
      // Stops at the first level on which the turn has no row. A row counts as read when at least
      // one record of the enumeration uses it.
      for (uint32_t level = 0; level < levels && rows.Row(oid, level); ++level) {
        every_row_read &=
            std::any_of(same_turn.begin(), same_turn.end(),
                        [&](const TurnRecord& turn) { return turn.data_level == level; });
      }
      ++(every_row_read ? readable : partly_readable);
      CTurnColl by_oid;
      AppendFromEnum(by_oid, *source.GetTurnsByOID(oid, CTurnSourceI::kTurnTableSource));
      EXPECT_EQ(by_oid, same_turn);
    }
    if (levels > 1) {
      // Makes sure that the generated networks contain the harder case, a turn with a row that
      // yields no record.
      EXPECT_GT(partly_readable, 0);
    }
    // Above both its last edge and its middle a record moves to the turn's row on that level; on
    // any other level only the level of its first edge changes.
    for (const TurnRecord& turn : all) {
      const uint32_t oid = rows.TurnOf(turn.row, turn.data_level);
      for (uint32_t k = 0; k < levels; ++k) {
        // Take {0, 0, 0, 0, r} and k = 1: 1 is above both levels, so the result is {0, 0, 1, 1,
        // r'} with the turn's row on level 1, or kNone if it has none there. For {1, 0, 0, 1, r}
        // it is not above the last edge, so only the third field becomes 1. The data level is kept
        // in that case even when k lies below it: {0, 0, 1, 1, r} moved to 0 gives {0, 0, 0, 1,
        // r}.
        const bool above = k > turn.to_level && k > turn.via_level;
        const TurnRecord moved =
            above ? TurnRecord{turn.to_level, turn.via_level, k, k,
                               rows.Row(oid, k).value_or(TurnRecord::kNone)}
                  : TurnRecord{turn.to_level, turn.via_level, k, turn.data_level, turn.row};
        EXPECT_EQ(source.GetRecordAtLevel(turn, k), moved) << k;
      }
    }
    // So each turn is found at each of its edges, through the turns table as well.
    CTurnColl at_edge;
    for (const TurnRecord& turn : all) {
      for (const LevelEdge& edge : EdgesOf(source, turn)) {
        source.GetTurnsAtEdge(edge.level, edge.edge, at_edge);
        EXPECT_THAT(at_edge, Contains(turn));
      }
    }
    // More than half of the turns must be read on all their levels, so that a source which drops
    // many records cannot pass.
    EXPECT_GT(readable, static_cast<int>(model.model().turns.size()) / 2);
    std::vector<uint32_t> expected;
    for (uint32_t oid = 0; oid < model.model().turns.size(); ++oid) {
      // Each turn must have a row on level 0, whatever it has above; the dereference depends on
      // it.
      expected.push_back(*rows.Row(oid));
    }
    std::sort(expected.begin(), expected.end());
    // Only the expected rows were sorted, so this also requires the enumeration to give the rows
    // of level 0 in ascending order.
    EXPECT_EQ(bottom_rows, expected);
  }
}

// A turn of four streets whose middle two are streets of level 1 too. Read with its second edge
// on level 1 and its ends on level 0, its twin is read on level 0, where its row is brought down
// to. The turn FAB, which has no row on level 1, sets the rows of the two levels apart.
TEST(TurnSource, BringsTheTwinOfATurnWithARaisedMiddleDownToItsEnds) {
  const WrittenNetwork files(
      kit::DrawNetwork("F---A---B---C---D---E",
                       {.prohibited_turns = {"FAB", "ABCDE"}, .upper_levels = {{"BC", "CD"}}}));
  const OpenTurns turns(files);
  CTurnSourceI& source = *turns.source;
  const kit::TurnRows rows(files.model);
  const kit::Network& model = files.model;
  // ABCDE has object id 1. The record takes both its ends on level 0 and its second edge on level
  // 1, so its data level, the highest of the three, is 1 and the row is one of level 1.
  const TurnRecord raised = {0, 1, 0, 1, *rows.Row(1, 1)};
  ASSERT_THAT(AllTurns(source), testing::Contains(raised));

  const TurnRecord twin = source.GetOrientedRecord(raised, TurnFlag::kEntryFirst);
  // If the two rows had the same number, the next check could not tell a row that was brought down
  // from one that was merely copied.
  ASSERT_NE(*rows.Row(1, 0, false), *rows.Row(1, 1, false));
  EXPECT_EQ(twin, (TurnRecord{0, 0, 0, 0, *rows.Row(1, 0, false)}));
  EXPECT_EQ(source.GetTurnFlag(twin), TurnFlag::kEntryFirst);
  EXPECT_THAT(EdgesOf(source, twin),
              ElementsAre(LevelEdge{0, model.Edge("AB")}, LevelEdge{0, model.Edge("BC")},
                          LevelEdge{0, model.Edge("CD")}, LevelEdge{0, model.Edge("DE")}));
}

TEST(TurnSource, OfEverySampleNetworkWithTurns) {
  for (const char* name : {"turns-two-edge", "turns-three-edge", "levels-with-turns"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path folder = kit::SamplesFolder() / "networks" / name;
    const auto network = OpenNetwork(
        {kit::WindowsPath(folder / "town.rs"), kit::WindowsPath(folder / "streets.jvx")},
        {.extensions = WithTurns({})});
    // The network must have taken the current turns file; over a plain file the source would list
    // no turns.
    ASSERT_EQ(network->GetTurnsFileKind(), TurnsFileKind::kCurrent);
    const Counted<CTurnSourceI> source = OpenTurnSource(MakeCounted<CLevelMapper>(network));
    std::vector<TurnRecord> all = AllTurns(*source);
    EXPECT_GT(all.size(), 0u);
    EXPECT_EQ(source->GetTurnCount(), all.size());

    // Each turn starts at one junction, and is found on every edge that it uses.
    std::vector<TurnRecord> at_junctions;
    CTurnColl found;
    const uint32_t junctions = network->BorrowLevel(0)->GetElementCount(ElementKind::kJunction);
    for (JunctionId junction = 0; junction < junctions; ++junction) {
      MacroJunction at = {.junction = junction, .level = 0};
      source->GetTurnsAtJunction(at, found);
      // The results of all junctions are gathered without removing duplicates. A turn found at two
      // junctions, or at none, would make the sorted lists differ.
      at_junctions.insert(at_junctions.end(), found.begin(), found.end());
    }
    // Compares all five fields, so different records never tie and equal sets of records sort into
    // equal sequences.
    const auto order = [](const TurnRecord& a, const TurnRecord& b) {
      return std::tie(a.data_level, a.row, a.to_level, a.via_level, a.from_level) <
             std::tie(b.data_level, b.row, b.to_level, b.via_level, b.from_level);
    };
    std::sort(all.begin(), all.end(), order);
    std::sort(at_junctions.begin(), at_junctions.end(), order);
    EXPECT_TRUE(at_junctions == all);

    for (const TurnRecord& turn : all) {
      EXPECT_TRUE(source->IsValidEID(source->GetEID(turn)));
      const std::vector<LevelEdge> edges = EdgesOf(*source, turn);
      EXPECT_GE(edges.size(), 2u);
      for (const LevelEdge& edge : edges) {
        // The edge is asked on the level where the turn uses it, since edge numbers mean nothing
        // without their level.
        source->GetTurnsAtEdge(edge.level, edge.edge, found);
        EXPECT_TRUE(std::find(found.begin(), found.end(), turn) != found.end());
      }
    }
  }
  // The sample with only a plain file opens as legacy, and its turns are not counted because they
  // have no rows.
  const std::filesystem::path plain = kit::SamplesFolder() / "networks" / "turns-plain-file";
  const auto network =
      OpenNetwork({kit::WindowsPath(plain / "town.rs"), kit::WindowsPath(plain / "streets.jvx")},
                  {.extensions = WithTurns({})});
  EXPECT_EQ(network->GetTurnsFileKind(), TurnsFileKind::kLegacy);
  EXPECT_EQ(OpenTurnSource(MakeCounted<CLevelMapper>(network))->GetTurnCount(), 0u);
}

}  // namespace
}  // namespace jvx
