/*
 * Described turns files are encoded to bytes, in some tests damaged at chosen addresses, then
 * written to disk, opened and read back through CTurnsFileI. A bad header makes the opening itself
 * come back empty, while an entry count that is too small surfaces as kCheckFailed once a row of
 * that block is read. One test also pins down how long turn objects and their blocks live.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/error_matchers.h"
#include "turns/turns_fixture.h"

namespace jvx {
namespace {

using testing::ElementsAre;

// Byte address of the header word that holds the address of the level tables, not the address of
// the tables themselves.
constexpr uint32_t kLevelTablesAt = 12;

// The edges of a row, and its positions.
std::vector<DirectedEdge> EdgesOf(const CComplexTurnI& turn) {
  std::vector<DirectedEdge> edges;
  for (uint32_t i = 0; i < turn.GetCount(); ++i) edges.push_back(*turn.GetEdge(i));
  return edges;
}

std::vector<StretchF> PartsOf(const CComplexTurnI& turn) {
  std::vector<StretchF> parts;
  for (uint32_t i = 0; i < turn.GetCount(); ++i) parts.push_back(*turn.GetPosition(i));
  return parts;
}

// Level 0 has five rows, level 1 two; each level holds two rows to a block.
kit::TurnsFile TwoLevels() {
  // With two rows to a block, level 0 splits into rows 0-1, 2-3 and 4, and its first block holds 3
  // + 3 = 6 entries. The number after the entries of a level 1 row is its link.
  return {.levels = {{.rows = {{true, {4, 2, 2}},
                               {false, {2, 2, 4}},
                               {true, {}},
                               {false, {8, 6}},
                               {true, {6, 8}}}},
                     {.rows = {{true, {{3, 0, 100}, {kit::kNoEdge}, {5, -0.00001, 40}}, 4},
                               {false, {{5, 60, 100}, {3, 0, 100}}, 3}}}},
          .rows_per_block = 2};
}

TEST(TurnsFile, OpensTheFileBesideAPathOfAnyExtension) {
  const TurnsFixture turns(TwoLevels());
  ASSERT_TRUE(turns);
  std::u16string other = turns.path();
  other.replace(other.size() - 3, 3, u"rs");
  EXPECT_TRUE(OpenTurnsDatabase(other));
  // The path now ends in net.rs, so cutting three characters leaves net, a name without any
  // extension.
  EXPECT_TRUE(OpenTurnsDatabase(other.substr(0, other.size() - 3)));
  EXPECT_FALSE(OpenTurnsDatabase(other.substr(0, other.size() - 6)));  // the folder
  other.replace(other.size() - 6, 3, u"new");
  EXPECT_FALSE(OpenTurnsDatabase(other));
}

TEST(TurnsFile, RefusesABadHeaderAsIfThereWereNone) {
  const std::string good = kit::Encode(TwoLevels());
  const auto patched = [&](uint32_t address, uint32_t value) {
    std::string bytes = good;
    std::memcpy(bytes.data() + address, &value, 4);
    return bytes;
  };
  uint32_t index_at = 0;
  std::memcpy(&index_at, good.data() + 8, 4);
  // The older version opens, so a version is not refused merely for differing from the current
  // one.
  EXPECT_TRUE(TurnsFixture(
      kit::TurnsFile{.version = kit::TurnsVersion::kOlder, .levels = TwoLevels().levels}));
  for (const std::string& bytes :
       {patched(0, 0x1234ABCE), patched(4, 0x00070201), patched(kLevelTablesAt, index_at),
        patched(16, 0), patched(16, 0xFFFFFFFF), patched(16, 0x10000000),
        good.substr(0, good.size() - 4)}) {
    EXPECT_FALSE(TurnsFixture(bytes));
  }
}

TEST(TurnsFile, ReadsTheRowsOfEveryLevel) {
  const TurnsFixture turns(TwoLevels());
  CTurnsFileI& file = *turns.file();
  EXPECT_EQ(file.GetLevelCount(), 2u);
  EXPECT_EQ(file.GetRowCount(0), 5u);
  EXPECT_EQ(file.GetRowCount(1), 2u);
  EXPECT_EQ(file.GetRowCount(2), 0u);
  EXPECT_FALSE(file.GetComplexTurn(0, 5));
  EXPECT_FALSE(file.GetComplexTurn(2, 0));
  // Level 1 has rows 0 and 1. Where GetComplexTurn answers a row past the end with an empty
  // pointer, ReadComplexTurn raises an error.
  EXPECT_THAT([&] { file.ReadComplexTurn(1, 2); }, FailsWith(ErrorCode::kCheckFailed));

  const kit::TurnsFile stored = TwoLevels();
  for (const uint32_t row : {4u, 1u, 3u, 0u}) {  // across blocks, back and forth
    const Counted<CComplexTurnI> turn = file.GetComplexTurn(0, row);
    const kit::TurnRow& written = stored.levels[0].rows[row];
    EXPECT_EQ(turn->GetRow(), row);
    EXPECT_EQ(turn->GetLink(), kNoTurnRow);
    EXPECT_EQ(turn->GetFlag(), written.flag ? TurnFlag::kExitFirst : TurnFlag::kEntryFirst);
    ASSERT_EQ(turn->GetCount(), written.entries.size());
    for (uint32_t i = 0; i < turn->GetCount(); ++i) {
      EXPECT_EQ(turn->GetEdge(i), written.entries[i].edge);
      // Entries written without positions read as 0 to 100.
      EXPECT_EQ(turn->GetPosition(i), (StretchF{0, 100}));
    }
    EXPECT_FALSE(turn->GetEdge(turn->GetCount()));
    EXPECT_FALSE(turn->GetPosition(turn->GetCount()));
  }
  const Counted<CComplexTurnI> empty = file.GetComplexTurn(0, 2);
  EXPECT_EQ(empty->GetCount(), 0u);
  EXPECT_FALSE(empty->GetEdge(0));

  const Counted<CComplexTurnI> upper = file.GetComplexTurn(1, 0);
  EXPECT_EQ(upper->GetLevel(), 1u);
  EXPECT_EQ(upper->GetLink(), 4u);
  EXPECT_THAT(EdgesOf(*upper), ElementsAre(3, kit::kNoEdge, 5));
  // PartsOf dereferences all three positions, so the kNoEdge entry must have one too. The slightly
  // negative start of the last entry comes back unclamped.
  EXPECT_EQ(PartsOf(*upper)[0], (StretchF{0, 100}));
  EXPECT_EQ(PartsOf(*upper)[2], (StretchF{-0.00001f, 40}));
}

TEST(TurnsFile, KeepsABlockWhileItsRowsAreHeld) {
  const TurnsFixture turns(TwoLevels());
  CTurnsFileI& file = *turns.file();
  Counted<CComplexTurnI> first = file.GetComplexTurn(0, 0);
  Counted<CComplexTurnI> second = file.GetComplexTurn(0, 1);
  const Counted<CComplexTurnI> third = file.GetComplexTurn(0, 0);
  EXPECT_NE(third.get(), first.get());
  EXPECT_NE(third.get(), second.get());
  // Kept for its address alone. While first and second are held, row 0 needs a third object; once
  // both are released, the next request gets this one back, now set to row 1.
  const CComplexTurnI* reused = first.get();
  first.Reset();
  second.Reset();
  EXPECT_EQ(file.GetComplexTurn(0, 1).get(), reused);

  turns.database().FlushSections(0);
  // If third did not keep its block in place, these reads could overwrite the entries it points
  // to.
  for (uint32_t row = 0; row < 5; ++row) file.GetComplexTurn(0, row);  // fills the cache anew
  EXPECT_THAT(EdgesOf(*third), ElementsAre(4, 2, 2));
}

TEST(TurnsFile, RefusesRowsThatHoldMoreEntriesThanTheirBlock) {
  std::string bytes = kit::Encode(TwoLevels());
  uint32_t tables_at = 0;
  std::memcpy(&tables_at, bytes.data() + kLevelTablesAt, 4);
  const uint32_t fewer = 5;  // of 6
  // Rows 0 and 1 need six entries between them, so a count of 5 is one short. The file still
  // opens, as the mismatch shows up when the block is read.
  std::memcpy(bytes.data() + tables_at + 4 + 8, &fewer, 4);
  const TurnsFixture turns(bytes);
  ASSERT_TRUE(turns);
  // The second attempt makes sure that a block that failed to load is not served from the cache
  // afterwards.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_THAT([&] { turns.file()->GetComplexTurn(0, 1); }, FailsWith(ErrorCode::kCheckFailed));
  }
  EXPECT_TRUE(turns.file()->GetComplexTurn(0, 2));
}

}  // namespace
}  // namespace jvx
