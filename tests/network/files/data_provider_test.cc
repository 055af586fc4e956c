/*
 * Checks the files behind one level of a network, from choosing them on disk to reading them
 * through the block cache. The first tests vary names, folders and flags and look at what the
 * provider opens. The next ones read records of a street table by block and position, and count
 * reads and references to see what is kept. At the end ReadLevel goes through a whole level, first
 * for intact sample networks and then for files damaged byte by byte.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "base/error_matchers.h"
#include "kit/network/files/level_maps.h"
#include "kit/samples.h"
#include "network/files/level_folder.h"
#include "values/geometry/memory_shape.h"

namespace jvx {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;

// The tests tell files apart by their edge counts, so each file they write gets a different one.
kit::WeightsFile2 WeightsOf(size_t edge_count, uint8_t usage = 0) {
  return {.edges = std::vector<kit::EdgeWeights>(edge_count),
          .records = {{.name = "W", .values = kit::Numbers(edge_count), .usage = usage}}};
}

TEST(DataProvider, PrefersItsOwnFolderAndTheNewerExtension) {
  LevelFolder level;
  const std::u16string spare = kit::WindowsPath(level.folder / "spare");
  const auto edge_count = [&] {
    const CDataProvider provider({level.path, spare, level.table});
    return provider.GetWeightsFile(WeightsKind::kEdges)->GetEdgeCount();
  };
  level.folder.Write("spare/streets.wt2", kit::Encode(WeightsOf(2)));
  level.Write(".wtc", WeightsOf(3));
  // The level folder comes with a .wt2 of one edge, which wins over both files just written.
  EXPECT_EQ(edge_count(), 1);
  fs::remove(level.folder / "streets.wt2");
  // From here on the topology too has to be found in the spare folder.
  fs::rename(level.folder / "streets.tpc", level.folder / "spare/streets.tpc");
  EXPECT_EQ(edge_count(), 2);
  fs::remove(level.folder / "spare/streets.wt2");
  EXPECT_EQ(edge_count(), 3);
  fs::remove(level.folder / "streets.wtc");
  EXPECT_THAT(edge_count, FailsWith(ErrorCode::kNotFound));

  // This provider must fail for want of the topology, which now lies in the spare folder. The
  // error is caught by hand to see that it names the level's path.
  try {
    level.OpenProvider();
    FAIL();
  } catch (const CIMExceptionEx& error) {
    EXPECT_EQ(error.code(), ErrorCode::kNotFound);
    EXPECT_EQ(error.first_text(), level.path);
  }
}

TEST(DataProvider, AppendsToANameWithoutExtensionAsFarAsThatFits) {
  LevelFolder level;
  const std::string topology = kit::ReadFile(level.folder / "streets.tpc");
  // Leaves room for just as many letters as bring the full path of the weights file to 259
  // characters. One more letter makes 260, which is refused.
  const size_t room = 259 - kit::WindowsPath(level.folder / "a.b/.wt2").size();
  const std::string name = "a.b/" + std::string(room, 'n');
  level.folder.Write(name + ".wt2", kit::Encode(WeightsOf(1)));
  // The topology is stored under the bare name. The dot in "a.b" belongs to the folder and must
  // not be taken for the start of an extension.
  level.path = level.folder.Write(name, topology);
  EXPECT_NO_THROW(level.OpenProvider());
  level.path = level.folder.Write(name + "n", topology);
  // No weights file exists for the longer name either, yet the error is a failed check and not a
  // missing file: the length is tested first.
  EXPECT_THAT([&] { level.OpenProvider(); }, FailsWith(ErrorCode::kCheckFailed));
}

TEST(DataProvider, TakesTheTurnWeightsOfTheTurnsFileKind) {
  using enum TurnsFileKind;
  LevelFolder level;
  // A missing file of turn weights gives null and no error.
  EXPECT_FALSE(level.OpenProvider(kCurrent)->GetWeightsFile(WeightsKind::kTurns));
  level.Write("tn.wtc", WeightsOf(4, 2));
  level.Write("_tn.wt2", WeightsOf(5));
  // Both files are there by now, but this kind asks for neither.
  EXPECT_FALSE(level.OpenProvider(kNone)->GetWeightsFile(WeightsKind::kTurns));
  EXPECT_EQ(level.OpenProvider(kLegacy)->GetWeightsFile(WeightsKind::kTurns)->GetEdgeCount(), 4);
  EXPECT_EQ(level.OpenProvider(kCurrent)->GetWeightsFile(WeightsKind::kTurns)->GetEdgeCount(), 5);

  EXPECT_TRUE(level.OpenProvider(kLegacy)->HasTurnRestriction());
  EXPECT_TRUE(level.OpenProvider(kCurrent)->HasTurnRestriction());
  level.Write("_tn.wt2", WeightsOf(5, 2));
  // The same usage of 2 takes the turn restriction away for the current kind, while the legacy
  // file above keeps it.
  EXPECT_FALSE(level.OpenProvider(kCurrent)->HasTurnRestriction());
}

TEST(DataProvider, ReadsTheTrailerAndLeavesDisabledExitsAlone) {
  LevelFolder level;
  // These files could not be read, so opening succeeds only if the provider leaves them alone when
  // exits are not asked for. The junction map, in contrast, is expected to be there.
  level.folder.Write("streets.xts", "damaged");
  level.folder.Write("streets.imc", "damaged");
  level.Write(".ulc", kit::LevelMapFile{.junctions = {0}});
  kit::TopologyFile file = kit::LayOut({.junction_count = 9});
  // Differs from the 9 junctions, so a mix-up of the two counts would show.
  file.junction_elements = 7;
  // One flag at a time, so each must change its own answer and leave the other two as they are.
  for (const uint32_t flags : {1, 2, 4}) {
    file.flags = flags;
    level.Write(".tpc", file);
    CDataProvider provider({.level_path = level.path, .table = level.table});
    EXPECT_EQ(provider.topology().HasOneWay(), flags != kit::kWithoutOneWay);
    EXPECT_EQ(provider.HasTurnRestriction(), flags != kit::kWithoutTurnRestriction);
    EXPECT_EQ(provider.topology().IsOneWayOffByDefault(), flags == kit::kThirdTopologyFlag);
    EXPECT_EQ(provider.topology().GetJunctionElementCount(), 7);
    EXPECT_TRUE(provider.junction_map() && !provider.exits() && !provider.inter_level_map());
  }
}

// The shape has four points, so the part sizes must add up to 4, as {4} and {2, 2} do.
Counted<CRDataType> Line(std::vector<uint32_t> part_sizes, ShapeType type = ShapeType::kLine) {
  return ValueOf(Counted<CShapeF64I>(
      MakeCounted<CStShpF64Im>(type, std::move(part_sizes), std::vector<PointF64>(4))));
}

// Its only formula, "copy", gives another name to field 1.
class StreetsTable : public MemoryTable {
 public:
  // With two records to a block, rows 0 and 1 make up block 0 and row 2 is alone in block 1. The
  // rows also cover the exceptions: a line of two parts, a class without a value, a polygon, and a
  // fixed-point 15 with one decimal, which is 1.5.
  StreetsTable()
      : MemoryTable({LineField(u"Shape"), Float64Field(u"Length"), Int32Field(u"Class")},
                    {{Line({4}), Float64Value(0.1), Int32Value(3)},
                     {Line({2, 2}), Float64Value(2), nullptr},
                     {Line({4}, ShapeType::kPolygon), Float64Value(3), FixedPtValue(15, 1)}},
                    2) {}

  bool AddField(std::u16string_view name, FormulaMode, std::u16string_view formula) override {
    if (formula == u"copy") added_ = name;
    return formula == u"copy";
  }
  // The added field gets number 3, after the three stored ones.
  uint32_t GetFieldCount() const override { return added_.empty() ? 3 : 4; }
  Counted<CAttFieldI> GetField(uint32_t field) override {
    if (field != 3) return MemoryTable::GetField(field);
    return MakeCounted<CAttFieldImpl>(added_, field, nullptr);
  }
  Counted<CCommonDatabaseBlockI> GetBlock(uint32_t block,
                                          std::span<const uint32_t> fields) override {
    // Serves just the first of the requested fields, which suits a reader that asks for one field
    // at a time. The added field 3 is answered with the values of field 1.
    const uint32_t field = fields[0] == 3 ? 1 : fields[0];
    return MemoryTable::GetBlock(block, {&field, 1});
  }

 private:
  std::u16string added_;
};

TEST(LevelRecords, ReadNumbersAndSingleLinesFieldByField) {
  const auto table = MakeCounted<StreetsTable>();
  LevelRecords records(table, 3);
  // The shape is not counted among these fields: Length is 0 and Class is 1.
  ASSERT_EQ(records.fields().Find(u"CLASS"), 1);
  CSMBlockData first = records.GetBlockData(0);
  CSMBlockData second = records.GetBlockData(1);

  // The table holds a double, and the result is rounded to float, hence 0.1f.
  EXPECT_EQ(first.GetFloat(0, 0), 0.1f);
  EXPECT_EQ(first.GetFloat(1, 0), 2);
  EXPECT_EQ(first.GetFloat(0, 0), 0.1f);
  // The first request fetched the lengths of the whole block, so the next two cost no read.
  EXPECT_EQ(table->block_reads, 1);
  EXPECT_EQ(first.GetFloat(0, 1), 3);
  EXPECT_FALSE(first.GetFloat(1, 1));
  EXPECT_EQ(second.GetFloat(0, 1), 1.5f);
  // Position 2 lies past the end of block 0, and a field 2 has not been bound yet.
  EXPECT_FALSE(first.GetFloat(2, 0) || first.GetFloat(0, 2));
  EXPECT_TRUE(first.GetShape(0));
  // A shape is given out for a line in one part; two parts, a missing record and a polygon give
  // none.
  EXPECT_FALSE(first.GetShape(1) || first.GetShape(2) || second.GetShape(0));
  EXPECT_THROW(records.GetBlockData(2).GetFloat(0, 0), CException);

  EXPECT_FALSE(records.BindField(u"Miles", FormulaMode::kFloat, u"nonsense"));
  // The table would accept this formula, so it is the unknown mode that gets refused.
  EXPECT_FALSE(records.BindField(u"Miles", FormulaMode{4}, u"copy"));
  EXPECT_TRUE(records.BindField(u"Miles", FormulaMode::kFloat, u"copy"));
  // The block data was made before the field was bound and still finds it. The copy of Length in
  // row 1 is 2.
  EXPECT_EQ(first.GetFloat(1, 2), 2);
}

TEST(LevelRecords, BlockDataReboundToAnotherBlockReadsThatBlock) {
  // Block 2 holds no record.
  class WithEmptyBlock : public StreetsTable {
    // Announces one block more than the rows fill.
    uint32_t GetBlockCount() override { return 3; }
  };
  const auto table = MakeCounted<WithEmptyBlock>();
  LevelRecords records(table, 3);
  CSMBlockData data = records.GetBlockData(0);
  EXPECT_EQ(data.GetFloat(0, 0), 0.1f);
  EXPECT_EQ(data.GetFloat(1, 0), 2);

  // Block 1 holds one record, block 0 two.
  data.Rebind(records.GetBlockData(1));
  EXPECT_EQ(data.GetFloat(0, 0), 3);
  // Block 1 has no second record. Values left over from block 0 would wrongly give 2 here.
  EXPECT_FALSE(data.GetFloat(1, 0));
  data.Rebind(records.GetBlockData(0));
  EXPECT_EQ(data.GetFloat(1, 0), 2);
  EXPECT_EQ(data.GetFloat(0, 0), 0.1f);
  data.Rebind(records.GetBlockData(2));
  EXPECT_FALSE(data.GetFloat(0, 0));
  data.Rebind(records.GetBlockData(0));
  EXPECT_EQ(data.GetFloat(0, 0), 0.1f);
  // One read for the first block and one for each of the four changes of block; the second value
  // from a block comes free.
  EXPECT_EQ(table->block_reads, 5);
}

TEST(LevelRecords, LocateEdgesInAnyOrder) {
  // The table has no rows, since locating an edge needs just the 100 records per block and the
  // count of 9.
  LevelRecords records(MakeCounted<MemoryTable>(MemoryTable::Fields{}, MemoryTable::Rows{}, 100),
                       9);
  // The numbers step back, cross the border between 99 and 100 and jump far ahead. Edge 262245
  // belongs in block 2622 at position 45; it shares its lowest 18 bits with 101, so a remembered
  // place must not be recognised by those bits alone.
  for (const EdgeId edge : {70, 64, 99, 100, 99, 127, 101, 262144 + 101, 101, 0}) {
    EXPECT_EQ(records.LocateEdge(edge), (RecordPosition{edge / 100, edge % 100}));
  }
  EXPECT_EQ(records.GetEdgeOfRecord(8), 8);
  EXPECT_FALSE(records.GetEdgeOfRecord(9));
  // A table without a shape field cannot be asked for shapes.
  EXPECT_THAT([&] { records.GetBlockData(0).GetShape(0); }, FailsWith(ErrorCode::kCheckFailed));
}

TEST(RouteDataCache, SharesOutItsSize) {
  const auto capacities = [](int32_t size) {
    std::vector<uint32_t> result;
    for (size_t kind = 0; kind < kBlockKindCount; ++kind) {
      result.push_back(CCommonRouteDataCache::CapacityOf(static_cast<BlockKind>(kind), size));
    }
    return result;
  };
  // Zero and negative sizes are shared out as if they were 65536.
  for (const int32_t size : {65536, 0, -1}) {
    EXPECT_THAT(capacities(size), ElementsAre(328, 637, 637, 79, 308, 263, 164, 4094, 164));
  }
  // However small the size, each kind keeps room for one block.
  EXPECT_THAT(capacities(99), testing::Each(1));
}

TEST(RouteDataCache, DropsTheLeastRecentlyUsedBlockOfAnyLevel) {
  LevelFolder level;
  // With one junction to a block, the two junctions give each level two topology blocks.
  level.Write(".tpc",
              kit::LayOut({.junction_count = 2, .edges = {{0, 1}}, .junctions_per_block = 1}));
  const auto common = MakeCounted<CCommonRouteDataCache>(400, 3);  // three topology blocks
  CRouteDataCache lower(level.OpenProvider(), common, 0);
  auto upper = MakeCounted<CRouteDataCache>(level.OpenProvider(), common, 2);
  std::vector<Counted<CBlockReader>> held;
  // Holding a block adds one reference. A count of 2 means that the cache still has the block, and
  // 1 that just the test does.
  const auto hold = [&](CBlockReader& block) { held.push_back(block.Share(&block)); };
  const auto holders = [&] {
    std::vector<uint32_t> counts;
    for (const auto& block : held) counts.push_back(block->GetRefCount());
    return counts;
  };

  hold(lower.CreateBlockReader(0));
  hold(lower.CreateBlockReader(1));
  hold(upper->CreateBlockReader(0));
  // This request also makes block 0 the most recently used one of its level. The fourth block then
  // pushes out block 1 of the lower level, now the oldest, whichever level asks.
  EXPECT_EQ(&lower.CreateBlockReader(0), held[0].get());
  hold(upper->CreateBlockReader(1));
  EXPECT_THAT(holders(), ElementsAre(2, 1, 2, 2));

  lower.FlushLevel();
  EXPECT_THAT(holders(), ElementsAre(1, 1, 2, 2));
  // The old block is still held, so a new one cannot get the same address by chance.
  EXPECT_NE(&lower.CreateBlockReader(0), held[0].get());
  // When a level's cache goes, its blocks leave the common cache too.
  upper.Reset();
  EXPECT_THAT(holders(), ElementsAre(1, 1, 1, 1));
  // A held block stays readable without its cache. Directed edge 1 is edge 0 backwards, so it runs
  // from junction 1 to 0.
  EXPECT_EQ(held[3]->GetEdgeEnds(1), (EdgeEnds{1, 0, true}));
  EXPECT_THAT([&] { lower.CreateWeightsBlock(0, WeightsKind::kTurns); },
              FailsWith(ErrorCode::kCheckFailed));
}

// A block that cannot be decoded fails alike at every request, before and after a flush.
TEST(RouteDataCache, ADamagedBlockFailsAtEveryRequest) {
  LevelFolder level;
  // One edge to a block puts the second edge in block 1, the block requested below.
  level.Write(".wt2", kit::WeightsFile2{
                          .edges = std::vector<kit::EdgeWeights>(2),
                          .records = {{.name = "text", .values = {1, 1}, .declared_codec = 2}},
                          .edges_per_block = 1});
  const auto cache = level.Open();
  for (int i = 0; i < 3; ++i) {
    // The second round follows a failure with the cache untouched, the third comes after a flush.
    // A half-built block left behind by a failure would be returned instead of throwing.
    if (i == 2) cache->FlushLevel();
    EXPECT_THROW(cache->CreateWeightsBlock(1, WeightsKind::kEdges), CNotSupportedException);
  }
}

TEST(RouteDataCache, KeepsTheTwoKindsOfTableReaderApart) {
  struct Reader : CCacheableObject {
    // The tag tells which call built the object.
    Reader(CSMBlockData data, int tag) : data(std::move(data)), tag(tag) {}
    CSMBlockData data;
    int tag;
  };
  LevelFolder level;
  level.table = MakeCounted<StreetsTable>();
  const auto cache = level.Open();
  EXPECT_EQ(cache->CreateWeightsReader<Reader>(1, 10).data.GetFloat(0, 0), 3);
  // Same type and same block number as above, yet the other kind must not return the object tagged
  // 10.
  EXPECT_EQ(cache->CreateNetBlockReader<Reader>(1, 20).tag, 20);
  // The block is cached, so the new arguments are not used and the tag stays 10.
  EXPECT_EQ(cache->CreateWeightsReader<Reader>(1, 30).tag, 10);
  EXPECT_THROW(cache->CreateWeightsReader<Reader>(2, 40), CException);
}

// Asks a level for all that its files hold about its first `limit` junctions and edges.
void ReadLevel(const Counted<CRouteDataCache>& cache, uint32_t limit) {
  // The values themselves are mostly dropped; what counts is whether reading throws. Optional
  // files are skipped where the provider has none.
  CDataProvider& provider = cache->provider();
  for (JunctionId j = 0; j < std::min(provider.topology().GetJunctionCount(), limit); ++j) {
    CBlockReader& block = CTopoManager(cache).GetBlockOf(j);
    // A junction that is not in its own block has no star, and value() throws.
    StarState star = block.Reset(j, StarDirection::kForward).value();
    while (const std::optional<StarRecord> step = star.Next()) {
      block.GetTurnWeight(0, block.BeginTurnCheck(EdgeOf(step->edge), StarDirection::kForward));
      block.GetEdgeEnds(step->edge).value();
    }
    if (provider.exits()) CExitsManager(cache).HasExits(j);
    if (provider.junction_map()) CJunctionMapManager(cache).Lookup(j);
  }
  CEdgesCollection parts;
  // Every edge has two directed numbers, 2 * edge and 2 * edge + 1, so the limit is applied to the
  // edge and both directions are visited.
  for (DirectedEdge d = 0; EdgeOf(d) < std::min(provider.topology().GetEdgeCount(), limit); ++d) {
    if (provider.inter_level_map()) CInterLevelMapManager(cache).Map(d);
    if (provider.edge_map()) CEdgeMapManager(cache).MapEdgePart(d, {10, 90}, parts);
  }
  for (const WeightsKind kind : {WeightsKind::kEdges, WeightsKind::kTurns}) {
    const CWeightsDataI* file = provider.GetWeightsFile(kind);
    // The file of turn weights may be missing, hence the test for null.
    for (EdgeId edge = 0; file && edge < std::min(file->GetEdgeCount(), limit); ++edge) {
      const auto [block, position] = file->SplitEdge(edge);
      for (uint32_t weight = 0; weight < file->GetCount(); ++weight) {
        cache->CreateWeightsBlock(block, kind).GetValue(position, weight);
      }
    }
  }
}

TEST(LevelFiles, OfTheSampleNetworksAgreeWithEachOther) {
  int levels = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kit::SamplesFolder() / "networks")) {
    if (entry.path().extension() != ".tpc") continue;
    SCOPED_TRACE(entry.path());
    ++levels;
    LevelFolder level;
    level.path = kit::WindowsPath(entry.path());
    // A common cache of size 1 has the smallest shares, so blocks are pushed out and read again
    // all through the test.
    const auto cache = MakeCounted<CRouteDataCache>(level.OpenProvider(TurnsFileKind::kCurrent),
                                                    MakeCounted<CCommonRouteDataCache>(1, 1), 0);
    ReadLevel(cache, UINT32_MAX);

    const CWeightsDataI& weights = *cache->provider().GetWeightsFile(WeightsKind::kEdges);
    for (EdgeId edge = 0; edge < cache->provider().topology().GetEdgeCount(); ++edge) {
      // Reads the stored value of a weight by its name, for the edge of the current round.
      const auto read = [&](std::u16string_view name) {
        const RecordPosition place = weights.SplitEdge(edge);
        return cache->CreateWeightsBlock(place.block, WeightsKind::kEdges)
            .GetStoredValue(place.position, weights.FindByName(name).value());
      };
      // The weights say in which topology block the edge lies, and that block gives its two ends.
      // The star of the end junction, taken backwards, must then contain the same edge with the
      // same start and direction.
      const EdgeEnds ends =
          cache->CreateBlockReader(read(u"BlockID")).GetEdgeEnds(2 * edge).value();
      StarState star =
          CTopoManager(cache).GetBlockOf(ends.to).Reset(ends.to, StarDirection::kBackward).value();
      // If the star does not contain the edge, Next() runs out and value() throws, so the search
      // below cannot go on for ever.
      StarRecord step = star.Next().value();
      while (step.edge != 2 * edge) step = star.Next().value();
      ASSERT_EQ(step, (StarRecord{ends.from, 2 * edge, {read(u"Direction")}}));
    }
  }
  // Keeps the test from passing when few or no samples are found.
  EXPECT_GE(levels, 20);
}

TEST(LevelFiles, FailOrAnswerHoweverTheyAreDamaged) {
  using Parts = kit::LevelMapFile::Parts;
  const kit::Numbers pairs = {1, 2, 3, 4};
  const std::vector<kit::EdgeWeights> edges = {{7, 0, 1, 2}, {5, 1, 3, 4}};
  const kit::WeightRecord point = {.name = "P", .values = pairs, .codec = kit::WeightCodec::kPoint};
  // Each entry replaces one file of an otherwise intact level. The weights appear in three
  // layouts, as these are decoded differently.
  const std::pair<std::string, std::string> files[] = {
      {"streets.tpc", kit::Encode(kit::LayOut({3, {{0, 1}, {1, 2}}, {{1, 0, 1}}, 2}))},
      {"streets.wt2", kit::Encode(kit::WeightsFile1{edges, true})},
      {"streets.wt2",
       kit::Encode(kit::WeightsFile2{kit::WeightsVersion::kInterleaved, edges, {point}})},
      {"streets.wt2",
       kit::Encode(kit::WeightsFile2{
           .edges = edges, .records = {{.name = "S", .values = pairs, .index_count = 12}, point}})},
      {"streets.xts", kit::Encode(kit::ExitsFile{{true, false}})},
      {"streets.imc", kit::Encode(kit::InterLevelMapFile{{{0, 0, 0, 40}, {1, 0, 40, 100}}, 1})},
      {"streets.ulc", kit::Encode(kit::LevelMapFile{{4, 2}, {{Parts{{5, 0}, {6, 40}}}}})},
  };
  for (const auto& file : files) {
    const std::string& intact = file.second;
    // A new folder for each file, so damage done to one does not reach the next.
    LevelFolder level;
    const auto reads = [&](const std::string& bytes) {
      level.folder.Write(file.first, bytes);
      try {
        // A limit of 8 junctions and edges bounds the work, even when a damaged count is huge.
        ReadLevel(level.Open(1), 8);
        return true;
      } catch (const std::exception&) {
        return false;
      }
    };
    EXPECT_TRUE(reads(intact)) << file.first;
    for (size_t i = 0; i < intact.size(); ++i) {
      // Beginnings shorter than 8 bytes must be refused, longer ones may be read or not. The call
      // stands before the comparison so that every length is really tried; the other way round the
      // longer ones would be skipped.
      EXPECT_FALSE(reads(intact.substr(0, i)) && i < 8) << file.first;
      // Flips the lowest bit, bit 4, and all eight bits of the byte, starting from the intact file
      // each time.
      for (const char flipped : {'\x01', '\x10', '\xFF'}) {
        std::string bytes = intact;
        bytes[i] ^= flipped;
        // The result is left open: an answer is as good as an exception, and the test fails if
        // reading crashes or throws something else.
        reads(bytes);
      }
    }
  }
}

}  // namespace
}  // namespace jvx
