#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "base/error_matchers.h"
#include "kit/allocation_count.h"
#include "kit/codec/data_table.h"
#include "kit/network/files/level_maps.h"
#include "network/files/level_folder.h"

namespace jvx {
namespace {

using enum StarDirection;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

TEST(BlockCracker, DividesExactly) {
  for (const uint32_t size : {1u, 2u, 3u, 1000u, 200000u, 0x80000001u, 0xFFFFFFFFu}) {
    const uint32_t last_start = 0xFFFFFFFF / size * size;
    for (const uint32_t id : {0u, size - 1, size, last_start - 1, last_start, 0xFFFFFFFFu}) {
      EXPECT_EQ(CBlockCracker(size).Split(id), (RecordPosition{id / size, id % size}));
    }
  }
}

TEST(BinarySearch, AgreesWithTheStandardOne) {
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    std::vector<uint32_t> keys(round % 30);
    for (uint32_t& key : keys) key = static_cast<uint32_t>(random()) >> random() % 32;
    if (round % 7 == 1) keys.insert(keys.end(), {0, 0xFFFFFFFF});
    std::sort(keys.begin(), keys.end());
    const CBSearch search(keys);
    for (const uint32_t near : keys) {
      for (const uint32_t key : {near - 1, near, near + 1}) {
        const auto [begin, end] = std::equal_range(keys.begin(), keys.end(), key);
        ASSERT_EQ(search.Find(key).begin, begin - keys.begin());
        ASSERT_EQ(search.Find(key).end, end - keys.begin());
      }
    }
  }
}

//       2
//       |          Edge 2 is one-way towards 3, and edge 3 is a loop at 3.
//   0---1-->3()    4
kit::TopologyFile Crossing(uint32_t junctions_per_block) {
  return kit::LayOut({.junction_count = 5,
                      .edges = {{0, 1, 7}, {1, 2, 3}, {1, 3, 5}, {3, 3, 7}},
                      .forbidden = {{1, 0, 1}, {1, 0, 2}, {1, 1, 2}},
                      .junctions_per_block = junctions_per_block});
}

// Each directed edge with its adjacent junction.
std::vector<std::pair<DirectedEdge, JunctionId>> Star(const CTopoManager& topology, JunctionId at,
                                                      StarDirection direction,
                                                      bool drivable_only = false) {
  std::vector<std::pair<DirectedEdge, JunctionId>> star;
  StarState state = topology.GetBlockOf(at).Reset(at, direction).value();
  while (const auto step = state.Next(drivable_only)) star.emplace_back(step->edge, step->adjacent);
  return star;
}

TEST(Topology, AnswersStarsEndsAndTurnsWhateverTheBlockSize) {
  for (const uint32_t junctions_per_block : {1, 2, 1000}) {
    SCOPED_TRACE(junctions_per_block);
    LevelFolder level;
    level.Write(".tpc", Crossing(junctions_per_block));
    const CTopoManager topology(level.Open(1));

    EXPECT_THAT(Star(topology, 1, kForward), ElementsAre(Pair(1, 0), Pair(2, 2), Pair(4, 3)));
    EXPECT_THAT(Star(topology, 1, kBackward), ElementsAre(Pair(0, 0), Pair(3, 2), Pair(5, 3)));
    EXPECT_THAT(Star(topology, 1, kBackward, true), ElementsAre(Pair(0, 0), Pair(3, 2)));
    EXPECT_THAT(Star(topology, 3, kForward), ElementsAre(Pair(5, 1), Pair(6, 3), Pair(7, 3)));
    EXPECT_THAT(Star(topology, 3, kForward, true), ElementsAre(Pair(6, 3), Pair(7, 3)));
    EXPECT_THAT(Star(topology, 4, kForward), IsEmpty());
    EXPECT_FALSE(topology.GetBlockOf(4).Reset(5, kForward));

    const StarRecord to_one = topology.GetBlockOf(2).Reset(2, kForward)->Next().value();
    EXPECT_EQ(to_one, (StarRecord{1, 3, {3}}));
    EXPECT_FALSE(to_one.flags.IsReversed(3));
    EXPECT_TRUE(to_one.flags.IsReversed(2));

    EXPECT_EQ(topology.GetBlockOf(1).GetEdgeEnds(4), (EdgeEnds{1, 3, true}));
    EXPECT_EQ(topology.GetBlockOf(3).GetEdgeEnds(5), (EdgeEnds{3, 1, false}));
    EXPECT_EQ(topology.GetBlockOf(1).GetEdgeEnds(6).has_value(), junctions_per_block == 1000);

    CBlockReader& block = topology.GetBlockOf(1);
    for (const EdgeId from : {0, 1, 2}) {
      for (const EdgeId to : {0, 1, 2}) {
        const float expected = from < to ? -1 : 0;
        EXPECT_EQ(block.GetTurnWeight(to, block.BeginTurnCheck(from, kForward)), expected);
        EXPECT_EQ(block.GetTurnWeight(from, block.BeginTurnCheck(to, kBackward)), expected);
      }
    }
  }
}

TEST(Topology, AcceptsSpareEntriesAndLongFlagWords) {
  kit::TopologyFile file = Crossing(1000);
  file.blocks[0].first_entries = {2, 5, 20, 22, 30};
  file.blocks[0].entry_count = 0xFFFFFFFF;
  file.flag_bytes = 9;
  LevelFolder level;
  level.Write(".tpc", file);
  EXPECT_THAT(Star(CTopoManager(level.Open()), 1, kBackward, true),
              ElementsAre(Pair(0, 0), Pair(3, 2)));
}

// The ends come from the first record of an edge, in whatever order the block lists its records.
TEST(Topology, FindsEndsWhateverTheOrderOfTheRecords) {
  const kit::TopologyFile laid = Crossing(1000);
  const std::vector<kit::TopologyFile::Record>& records = laid.blocks[0].records;
  ASSERT_EQ(records.size(), 4u);
  const kit::TopologyFile::Record again = {1, {0, 4, 3}};  // edge 1 once more, from 0 to 4
  const struct {
    const char* name;
    std::vector<kit::TopologyFile::Record> records;
    EdgeEnds ends_of_2;
  } cases[] = {
      {"in order", records, {1, 2, true}},
      {"reversed", {records[3], records[2], records[1], records[0]}, {1, 2, true}},
      {"partly in order", {records[0], records[2], records[3], records[1]}, {1, 2, true}},
      {"repeated, in order", {records[0], again, records[1], records[2], records[3]}, {0, 4, true}},
      {"repeated, out of order",
       {again, records[2], records[1], records[0], records[3]},
       {0, 4, true}},
      {"repeated, the other first",
       {records[3], records[1], records[2], again, records[0]},
       {1, 2, true}},
  };
  for (const auto& [name, listed, ends_of_2] : cases) {
    SCOPED_TRACE(name);
    kit::TopologyFile file = laid;
    file.blocks[0].records = listed;
    // Room for the repeated record at junctions 0 and 4, and no more records in the block than
    // the level has edges.
    file.edge_count = 5;
    file.blocks[0].first_entries = {2, 5, 20, 22, 30};
    file.blocks[0].entry_count = 0xFFFFFFFF;
    LevelFolder level;
    level.Write(".tpc", file);
    const CTopoManager topology(level.Open());
    CBlockReader& block = topology.GetBlockOf(1);
    EXPECT_EQ(block.GetEdgeEnds(0), (EdgeEnds{0, 1, true}));
    EXPECT_EQ(block.GetEdgeEnds(2), ends_of_2);
    EXPECT_EQ(block.GetEdgeEnds(3), (EdgeEnds{ends_of_2.to, ends_of_2.from, true}));
    EXPECT_EQ(block.GetEdgeEnds(5), (EdgeEnds{3, 1, false}));
    EXPECT_EQ(block.GetEdgeEnds(6), (EdgeEnds{3, 3, true}));
    EXPECT_FALSE(block.GetEdgeEnds(8));
  }
}

TEST(Topology, RefusesInconsistentData) {
  const std::function<void(kit::TopologyFile&)> damages[] = {
      [](auto& file) { file.junctions_per_block = 0; },
      [](auto& file) { file.blocks[0].entry_count -= 1; },
      [](auto& file) { file.blocks[0].first_entries[2] -= 1; },
      [](auto& file) { file.blocks[0].first_entries[0] = 6; },
      [](auto& file) { file.blocks[0].first_junction = 1; },
      [](auto& file) { file.blocks[0].records[0].number = 4; },
      [](auto& file) { file.blocks[0].records[0].edge.higher = 5; },
      [](auto& file) { file.blocks[0].forbidden[0].first = 2; },
      [](auto& file) { file.blocks.clear(); },
  };
  for (const auto& damage : damages) {
    SCOPED_TRACE(&damage - damages);
    kit::TopologyFile file = Crossing(1000);
    damage(file);
    LevelFolder level;
    level.Write(".tpc", file);
    EXPECT_THROW(level.Open()->CreateBlockReader(0).BeginTurnCheck(0, kForward), CArchiveException);
  }
}

// Four triangles of streets, one in each block of 3 junctions, with a forbidden turn in each. A
// cache of one block decodes each block anew on every visit, into the room of the one that it
// drops, and the blocks are alike, so that the room fits each.
TEST(Topology, DecodesABlockAgainWithoutAllocatingOnceTheCacheIsWarm) {
  kit::Topology triangles{.junction_count = 12, .junctions_per_block = 3};
  for (uint32_t first = 0; first < 12; first += 3) {
    triangles.edges.insert(triangles.edges.end(),
                           {{first, first + 1}, {first + 1, first + 2}, {first, first + 2}});
    triangles.forbidden.push_back({first, first, first + 1});
  }
  LevelFolder level;
  level.Write(".tpc", kit::LayOut(triangles));
  const CTopoManager topology(level.Open(1));

  // Every star, turn and pair of ends once: a sum of what they give, and the allocations that it
  // took.
  const auto visit_all = [&] {
    uint64_t sum = 0;
    const uint64_t before = kit::AllocationCount();
    for (JunctionId at = 0; at < 12; ++at) {
      CBlockReader& block = topology.GetBlockOf(at);
      StarState star = block.Reset(at, kForward).value();
      while (const auto step = star.Next()) sum = sum * 31 + step->edge * 17 + step->adjacent;
      const JunctionId first = at / 3 * 3;
      sum += block.GetTurnWeight(first + 1, block.BeginTurnCheck(first, kForward)) == -1;
      sum += block.GetEdgeEnds(2 * at + 1) ==
             EdgeEnds{at % 3 == 2 ? first + 2 : at + 1, at % 3 == 2 ? first : at, true};
    }
    return std::pair(sum, kit::AllocationCount() - before);
  };
  const auto [sum, first_allocations] = visit_all();
  if (kit::kCountsAllocations) {
    EXPECT_GT(first_allocations, 0u);
  }
  for (int round = 0; round < 3; ++round) EXPECT_EQ(visit_all(), std::pair(sum, uint64_t{0}));
  EXPECT_THAT(Star(topology, 4, kForward), ElementsAre(Pair(7, 3), Pair(8, 5)));
  EXPECT_THAT(Star(topology, 11, kBackward), ElementsAre(Pair(20, 10), Pair(22, 9)));
}

// The edges of a junction as the drawn streets give them: its lower end leads up the even
// directed edge, its higher end down the odd one, in the order of the edges' numbers.
std::vector<StarRecord> StarOf(const kit::Topology& streets, JunctionId at) {
  std::vector<StarRecord> star;
  for (EdgeId edge = 0; edge < streets.edges.size(); ++edge) {
    const kit::TopologyEdge& street = streets.edges[edge];
    const DirectionFlags flags{street.direction};
    if (street.lower == at) star.push_back({street.higher, MakeDirectedEdge(edge, false), flags});
    if (street.higher == at) star.push_back({street.lower, MakeDirectedEdge(edge, true), flags});
  }
  return star;
}

// Each coding that the decoder reads with a loop of its own, or that sends it the general way,
// gives the stars and ends of the streets; a direction word longer than its runs may hold fails
// under each. A cache of one block decodes each block again, into the room of the one that it
// drops.
TEST(Topology, GivesTheStreetsStarsUnderEveryCoding) {
  // Streets within blocks of 4 and across them, loops, and every direction.
  kit::Topology streets{.junction_count = 17, .junctions_per_block = 4};
  std::mt19937 random(3);
  for (uint8_t direction = 0; streets.edges.size() < 60; direction = (direction + 1) % 8) {
    const uint32_t lower = random() % 17;
    const uint32_t higher = std::min<uint32_t>(16, lower + random() % 7);
    streets.edges.push_back({lower, higher, direction});
  }
  static constexpr kit::NumLenRule based = {};
  static constexpr kit::NumLenRule relative = {.delta = true};
  const struct {
    const char* name;
    std::optional<kit::NumLenRule> numbers;
    kit::TextRule words = {};
    kit::RunRule runs = {.lengths = based};
    bool from_higher = false;
    uint32_t flag_bytes = 1;
  } cases[] = {
      {"best", kit::kBestRule},
      {"based", based},
      {"relative", relative},
      {"a base that wraps", kit::NumLenRule{.base = -16}},
      {"repeats", kit::NumLenRule{.repeat = true}},
      {"repeats, relative", kit::NumLenRule{.repeat = true, .delta = true}},
      {"long codes of a byte table",
       kit::NumLenRule{.leaves = kit::Leaves::kByteTable, .tree = kit::TreeShape::kChain}},
      {"a number table", kit::NumLenRule{.delta = true, .leaves = kit::Leaves::kNumberTable}},
      {"repeated words", based, {.repeat = true}},
      {"words of long codes", relative, {.tree = kit::TreeShape::kChain}},
      {"repeated run lengths", based, {}, {.lengths = kit::NumLenRule{.repeat = true}}},
      {"runs of one", relative, {}, {.lengths = relative, .longest = 1}},
      {"records from their higher ends", relative, {}, {}, true},
      {"words of three bytes", based, {}, {}, false, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kit::TopologyFile file = kit::LayOut(streets);
    file.rule = c.numbers;
    file.flag_rule = c.words;
    file.flag_runs = c.runs;
    file.from_higher = c.from_higher;
    file.flag_bytes = c.flag_bytes;
    LevelFolder level;
    level.Write(".tpc", file);
    const CTopoManager topology(level.Open(1));
    for (const JunctionId at : {0, 16, 5, 12, 1, 9, 14, 2, 7, 10, 3, 15, 4, 13, 6, 11, 8}) {
      CBlockReader& block = topology.GetBlockOf(at);
      std::vector<StarRecord> star;
      StarState state = block.Reset(at, kForward).value();
      while (const auto step = state.Next()) star.push_back(*step);
      ASSERT_EQ(star, StarOf(streets, at)) << "junction " << at;
      for (const StarRecord& entry : star) {
        EXPECT_EQ(block.GetEdgeEnds(entry.edge),
                  (EdgeEnds{at, entry.adjacent, entry.flags.IsDrivable(entry.edge)}));
      }
    }

    file.flag_bytes = 3;
    file.flag_rule.max_length = 1;  // a run holds a word of two bytes at most
    level.Write(".tpc", file);
    EXPECT_THAT([&] { level.Open()->CreateBlockReader(0); }, FailsWith(ErrorCode::kArchive));
  }
}

// A block whose stars fill the rooms that its starts give them is read in one pass, any other in
// two, and both give the stars of the streets: room before the first star, between two or after
// the last one serves. A star with more entries than its room, which the next start or else the
// block's entry count ends, fails, as do starts out of order, one of them so far that it comes
// round.
TEST(Topology, GivesEachStarTheRoomThatItsStartsGiveIt) {
  // Junction 2 has no street, 3 a loop and two streets to the next block; records enough that the
  // entries stated here may be read in one pass.
  const kit::Topology streets{.junction_count = 6,
                              .edges = {{0, 1}, {1, 3}, {3, 3}, {3, 4}, {3, 5}, {0, 4}},
                              .junctions_per_block = 4};
  const struct {
    const char* name;
    kit::Numbers first_entries;
    uint32_t entry_count;
    bool fits;
  } cases[] = {
      {"as laid out", {0, 2, 4, 4}, 9, true},
      {"room before the first star", {2, 4, 6, 6}, 11, true},
      {"room for the empty star", {0, 2, 4, 5}, 10, true},
      {"room after the last star", {0, 2, 4, 4}, 10, true},
      {"a last star beyond the entry count", {0, 2, 4, 4}, 8, false},
      {"a star beyond the next start", {0, 1, 4, 4}, 9, false},
      {"a start beyond the entry count", {0, 2, 4, 10}, 9, false},
      {"starts out of order", {0, 4, 2, 4}, 9, false},
      // The star's second entry comes round past 2^32 into the first star's room.
      {"a start that comes round to the table", {0, 0xFFFFFFFF, 1, 1}, 6, false},
  };
  for (const auto& [name, first_entries, entry_count, fits] : cases) {
    SCOPED_TRACE(name);
    kit::TopologyFile file = kit::LayOut(streets);
    ASSERT_EQ(file.blocks[0].first_entries, (kit::Numbers{0, 2, 4, 4}));
    file.blocks[0].first_entries = first_entries;
    file.blocks[0].entry_count = entry_count;
    LevelFolder level;
    level.Write(".tpc", file);
    if (!fits) {
      EXPECT_THAT([&] { level.Open()->CreateBlockReader(0); }, FailsWith(ErrorCode::kArchive));
      continue;
    }
    const CTopoManager topology(level.Open());
    for (const JunctionId at : {0, 1, 2, 3}) {
      std::vector<StarRecord> star;
      StarState state = topology.GetBlockOf(at).Reset(at, kForward).value();
      while (const auto step = state.Next()) star.push_back(*step);
      EXPECT_EQ(star, StarOf(streets, at)) << "junction " << at;
    }
  }
}

// Pairs (1, 2) and (3, 4), whose ids cost bits, or follow from one another in no bits at all: a
// stated count that the rest of the file, or then the level's four edges, cannot hold fails at
// once, before it sizes anything.
TEST(Topology, RefusesMoreForbiddenTurnsThanTheBlockCanHold) {
  const kit::NumLenRule some_bits = {};
  const kit::NumLenRule no_bits = {.delta = true};
  const struct {
    const char* name;
    kit::NumLenRule rule;
    uint32_t stated;
  } cases[] = {
      {"some bits, as many as there are", some_bits, 2},
      {"some bits, beyond the file", some_bits, 1 << 24},
      {"no bits, as many as there are", no_bits, 2},
      {"no bits, beyond the level's edges", no_bits, 5},
      {"no bits, many", no_bits, 1 << 24},
  };
  for (const auto& [name, rule, stated] : cases) {
    SCOPED_TRACE(name);
    kit::TopologyFile file = kit::LayOut({.junction_count = 5,
                                          .edges = {{0, 1}, {1, 2}, {1, 3}, {3, 4}},
                                          .forbidden = {{1, 1, 2}, {1, 3, 4}}});
    file.rule = rule;
    file.blocks[0].stated_forbidden = stated;
    LevelFolder level;
    level.Write(".tpc", file);
    const CTopoManager topology(level.Open());
    CBlockReader& block = topology.GetBlockOf(1);
    if (stated == 2) {
      EXPECT_EQ(block.GetTurnWeight(2, block.BeginTurnCheck(1, kForward)), -1);
      EXPECT_EQ(block.GetTurnWeight(3, block.BeginTurnCheck(1, kForward)), 0);
      EXPECT_EQ(block.GetTurnWeight(3, block.BeginTurnCheck(4, kBackward)), -1);
      continue;
    }
    // The level's decoder keeps the room of the rule's tree for the next block, which is far
    // less than the stated pairs would take.
    const int64_t before = kit::AllocatedBytes();
    EXPECT_THAT([&] { block.BeginTurnCheck(1, kForward); }, FailsWith(ErrorCode::kArchive));
    EXPECT_LT(kit::AllocatedBytes() - before, 1 << 10);
  }
}

// Each edge record ends with a raw bit, so a stated count beyond the bits that the file has left
// fails at once as damage, even where the level's edges are many enough for it.
TEST(Topology, RefusesMoreEdgeRecordsThanTheBlockCanHold) {
  kit::TopologyFile file = kit::LayOut({.junction_count = 3, .edges = {{0, 1}, {1, 2}}});
  file.edge_count = 1 << 26;
  file.blocks[0].stated_records = 1 << 22;
  LevelFolder level;
  level.Write(".tpc", file);
  const CTopoManager topology(level.Open());
  const int64_t before = kit::AllocatedBytes();
  EXPECT_THAT([&] { topology.GetBlockOf(1); }, FailsWith(ErrorCode::kArchive));
  EXPECT_LT(kit::AllocatedBytes() - before, 1 << 20);
}

TEST(JunctionExits, SpanBlocksAndNeverReadAMissingBit) {
  kit::ExitsFile file = {std::vector<bool>(200006)};
  file.exits[9] = file.exits[199999] = file.exits[200005] = true;
  LevelFolder level;
  level.Write(".xts", file);
  {
    const CExitsManager exits(level.Open(1));
    for (const JunctionId junction : {0, 5, 9, 200000, 199999, 200005, 200004}) {
      EXPECT_EQ(exits.HasExits(junction), file.exits[junction]) << junction;
    }
    EXPECT_THAT([&] { exits.HasExits(200006); }, FailsWith(ErrorCode::kBadValue));
  }
  level.folder.Write("streets.xts", kit::Encode(file).substr(0, 8 + 25000));
  EXPECT_THROW(CExitsManager(level.Open()).HasExits(200000), CArchiveException);
  level.folder.Write("streets.xts", "TIXE....");
  EXPECT_THROW(level.Open(), CFileException);
}

TEST(InterLevelMap, MirrorsAnEdgeThatRunsAgainstTheUpperOne) {
  LevelFolder level;
  level.Write(".imc", kit::InterLevelMapFile{
                          .records = {{3, 8, 20, 70, false}, {5, 9, 0, 25}, {40, 9, 25, 100}},
                          .records_per_block = 2,
                          .scale = 100});
  const CInterLevelMapManager map(level.Open(1));
  EXPECT_EQ(map.Map(6), (MappedEdge{17, {30, 80}}));
  EXPECT_EQ(map.Map(7), (MappedEdge{16, {20, 70}}));
  EXPECT_EQ(map.Map(80), (MappedEdge{18, {25, 100}}));
  EXPECT_EQ(map.Map<float>(11), (MappedEdgeF{19, {75, 100}}));
  for (const DirectedEdge unmapped : {0u, 8u, 78u, 82u, 0xFFFFFFFFu}) {
    EXPECT_FALSE(map.Map(unmapped));
  }
}

// A record count in the header that the file's bits cannot hold: each record ends with a raw bit.
TEST(InterLevelMap, RefusesABlockOfMoreRecordsThanTheFileCanHold) {
  std::string bytes = kit::Encode(kit::InterLevelMapFile{
      .records = {{3, 8, 20, 70, false}, {5, 9, 0, 25}}, .records_per_block = 1 << 22});
  constexpr size_t kRecordCountAt = 4;
  bytes.replace(kRecordCountAt, 4, kit::LittleEndian(1 << 22, 4));
  LevelFolder level;
  level.folder.Write("streets.imc", bytes);
  const CInterLevelMapManager map(level.Open());
  const int64_t before = kit::AllocatedBytes();
  EXPECT_THAT([&] { map.Map(6); }, FailsWith(ErrorCode::kArchive));
  EXPECT_LT(kit::AllocatedBytes() - before, 1 << 20);
}

// A lower edge lies on its upper edge in the upper edge's order: the whole edge and a point at its
// end are parts, one that runs past the end or turns round is damage, which a route that followed
// it would leave its streets by.
TEST(InterLevelMap, RefusesAPartBeyondItsUpperEdge) {
  using Record = kit::InterLevelMapFile::Record;
  const struct {
    Record record;
    bool sound;
  } cases[] = {
      {{3, 8, 0, 100}, true},
      {{3, 8, 100, 100, false}, true},
      {{3, 8, 20, 100.01}, false},
      {{3, 8, 70, 20}, false},
  };
  for (const auto& [record, sound] : cases) {
    SCOPED_TRACE(testing::Message() << record.start << " to " << record.end);
    LevelFolder level;
    level.Write(".imc", kit::InterLevelMapFile{.records = {record}, .scale = 100});
    const CInterLevelMapManager map(level.Open());
    if (sound) {
      EXPECT_EQ(map.Map(6), (MappedEdge{record.same_way ? 16u : 17u,
                                        record.same_way ? Stretch{0, 100} : Stretch{0, 0}}));
    } else {
      EXPECT_THAT([&] { map.Map(6); }, FailsWith(ErrorCode::kArchive));
    }
  }
}

TEST(InterLevelMap, MayBeEmptyButNotUnsortedOrUnscaled) {
  LevelFolder level;
  level.Write(".imc", kit::InterLevelMapFile{});
  EXPECT_FALSE(CInterLevelMapManager(level.Open()).Map(0));
  level.Write(".imc", kit::InterLevelMapFile{.records = {{3}, {2}}});
  EXPECT_THROW(CInterLevelMapManager(level.Open()).Map(6), CArchiveException);
  level.Write(".imc", kit::InterLevelMapFile{.records = {{3}}, .scale = 0});
  EXPECT_THROW(level.Open(), CArchiveException);
}

TEST(JunctionMap, CoversExactlyItsJunctions) {
  for (const uint32_t count : {8, 10}) {
    kit::LevelMapFile file = {.junctions_per_block = 4};
    for (uint32_t i = 0; i < count; ++i) file.junctions.push_back(100 - 3 * i);
    LevelFolder level;
    level.Write(".ulc", file);
    const CJunctionMapManager map(level.Open(1));
    for (uint32_t i = 0; i < count; ++i) EXPECT_EQ(map.Lookup(i), file.junctions[i]);
    EXPECT_THAT([&] { map.Lookup(count); }, FailsWith(ErrorCode::kBadValue));
    EXPECT_FALSE(level.OpenProvider()->edge_map());
  }
}

kit::LevelMapFile ThreeUpperEdges() {
  using Parts = kit::LevelMapFile::Parts;
  return {.junctions = {0, 1},
          .edges = {{Parts{{4}}, Parts{}, Parts{{5, 0}, {6, 40, false}, {7, 80}}}},
          .edges_per_block = 2};
}

TEST(EdgeMap, GivesThePartsThatCoverAStretch) {
  const struct {
    DirectedEdge edge;
    Stretch stretch;
    CEdgesCollection parts;
  } cases[] = {
      {0, {25, 50}, {{8, {25, 50}, {0, 100}}}},
      {1, {25, 50}, {{9, {25, 50}, {0, 100}}}},
      {4, {50, 60}, {{13, {25, 50}, {40, 80}}}},
      {4, {10, 90}, {{10, {25, 100}, {0, 40}}, {13, {}, {40, 80}}, {14, {0, 50}, {80, 100}}}},
      {5, {5, 30}, {{15, {25, 100}, {80, 100}}, {12, {0, 25}, {40, 80}}}},
      {4, {0, 40.000005}, {{10, {}, {0, 40}}}},
      {4, {40, 80}, {{13, {}, {40, 80}}}},
      {4, {40, 40}, {}},
      {4, {0, 0}, {{10, {0, 0}, {0, 40}}}},
      {4, {100, 100}, {{14, {100, 100}, {80, 100}}}},
  };
  LevelFolder level;
  level.Write(".ulc", ThreeUpperEdges());
  CEdgeMapManager map(level.Open(1));
  CEdgesCollection parts;
  for (const auto& c : cases) {
    map.MapEdgePart(c.edge, c.stretch, parts);
    EXPECT_EQ(parts, c.parts) << &c - cases;
  }

  const std::pair<DirectedEdge, Stretch> refused[] = {
      {2, {}}, {6, {}}, {8, {}}, {0, {-1, 5}}, {0, {6, 5}}, {0, {0, 100.5}}, {0, {NAN, 5}}};
  for (const auto& r : refused) {
    EXPECT_THAT([&] { map.MapEdgePart(r.first, r.second, parts); },
                FailsWith(ErrorCode::kBadValue));
  }
}

TEST(EdgeMap, RefusesStartsBeyondItsPartsAndAZeroScale) {
  LevelFolder level;
  kit::LevelMapFile file = ThreeUpperEdges();
  file.declared_starts = {0, 2, 0};
  level.Write(".ulc", file);
  EXPECT_THAT([&] { level.Open()->CreateEdgeMapReader(0); }, FailsWith(ErrorCode::kUnspecified));
  file.scale = 0;
  level.Write(".ulc", file);
  EXPECT_THAT([&] { level.Open(); }, FailsWith(ErrorCode::kCheckFailed));
}

}  // namespace
}  // namespace jvx
