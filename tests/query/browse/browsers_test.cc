/*
 * Checks the browsers that hand out blocks of a table and, for each block, the positions selected
 * in it. Random trees of browsers are built side by side with sets of bits, one bit per row, and a
 * walk through a tree must give the rows of its set. A walk starts with Reset, goes on with Next
 * or SkipTo, and ends with an empty result. Smaller tests cover what that comparison does not
 * show: full blocks, the state before a Reset, and the lifetime of what was handed out.
 */
#include <gmock/gmock.h>

#include <bitset>
#include <random>

#include "base/exception.h"
#include "query/browse/basic_browsers.h"
#include "query/browse/id_list_browser.h"
#include "query/browse/logical_browsers.h"
#include "query/browse/range_browser.h"
#include "query/index/key_list.h"
#include "query/queried_table.h"
#include "storage/browser/bitmap_browser.h"

namespace jvx {
namespace {

using testing::ElementsAre;
using Browser = Counted<CSMBlockIDBrowserI>;

constexpr uint32_t kRows = 40;
// The sizes add up to kRows. Two blocks are empty and one has a single row, so a selected block
// may have no rows at all.
const Numbers kBlockSizes = {2, 3, 4, 0, 1, 9, 5, 0, 7, 6, 3};

kit::Table Rows() {
  return {.fields = {{"N"}},
          .generated = {kRows, [](size_t row) { return kit::Row{row}; }},
          .blocks = kBlockSizes};
}

class BareIds : public CBlockIDBrowserI {
 public:
  explicit BareIds(Numbers ids) : ids_(std::move(ids)) {}

  void Reset() override { next_ = 0; }
  std::optional<uint32_t> Next() override {
    return IsEnd() ? std::nullopt : std::optional(ids_[next_++]);
  }
  bool IsEnd() override { return next_ == ids_.size(); }

 private:
  Numbers ids_;
  size_t next_ = 0;
};

// Makes random trees of every kind of browser, and works out their rows as sets of bits.
class RandomTrees {
 public:
  struct Tree {
    Browser browser;
    std::bitset<kRows> rows = {};
  };

  explicit RandomTrees(CSMLLDatabaseI& table) : table_(table) {}

  uint32_t Below(size_t bound) { return random_() % bound; }

  Tree Make(int depth) {
    if (depth == 0 || Below(5) == 0) return Leaf();
    // Separate statements fix the order in which the two sides draw their numbers; as arguments of
    // one call, that order would be open.
    const Tree a = Make(depth - 1);
    const Tree b = Make(depth - 1);
    switch (Below(3)) {
      case 0:
        return {Intersect(a.browser, b.browser), a.rows & b.rows};
      case 1:
        return {UniteAll(std::vector{a.browser, b.browser}), a.rows | b.rows};
      default:
        return {Subtract(table_.CreateDirectAccess(), a.browser, b.browser), a.rows & ~b.rows};
    }
  }

 private:
  RecordPosition PositionOf(uint32_t row) { return *table_.GetIdCracker()->Split(row); }

  // Of the nine kinds, 8 keeps the NULL browser and an empty set.
  Tree Leaf() {
    Tree leaf = {MakeCounted<CSMBlockIDBrowserNULL>()};
    const uint32_t kind = Below(9);
    if (kind < 3) {
      Numbers ids(Below(kRows));
      // The ids come unsorted and may repeat, which the set of bits absorbs and the browser has to
      // absorb as well.
      for (uint32_t& id : ids) leaf.rows.set(id = Below(kRows));
      leaf.browser = BrowseRecordIds(ids, *table_.GetIdCracker());
    } else if (kind < 5) {
      const uint32_t from = Below(kRows);
      // At most kRows - 1: with from 38 it is 38 or 39. The bound given to Below is at least 1, as
      // a remainder by 0 is undefined.
      const uint32_t to = from + Below(kRows - from);
      for (uint32_t row = from; row <= to; ++row) leaf.rows.set(row);
      leaf.browser = MakeCounted<CSMBlockIDBrowserRange>(table_.CreateDirectAccess(),
                                                         PositionOf(from), PositionOf(to));
    } else if (kind < 8) {
      const uint32_t mask = random_();
      Numbers blocks;
      for (uint32_t block = 0; block < kBlockSizes.size(); ++block) {
        if (mask >> block & 1) blocks.push_back(block);
      }
      for (uint32_t row = 0; row < kRows; ++row) leaf.rows[row] = mask >> PositionOf(row).block & 1;
      leaf.browser = kind == 5 ? BrowseBlockIds(blocks) : kind == 6 ? Bitmap(blocks) : Bare(blocks);
    }
    return leaf;
  }

  static Browser Bitmap(const Numbers& blocks) {
    auto bitmap = MakeCounted<CSMBlockIDBrowserIm>();
    bitmap->Reset(kBlockSizes.size());
    for (const uint32_t block : blocks) bitmap->Select(block);
    return bitmap;
  }

  // Three lists that overlap.
  Browser Bare(const Numbers& blocks) {
    Numbers lists[3];
    for (const uint32_t block : blocks) {
      // From 1 to 7, so a block is in at least one list: 5 is binary 101 and puts it in lists 0
      // and 2. The union has to hand it out once.
      const uint32_t members = 1 + Below(7);
      for (int list = 0; list < 3; ++list) {
        if (members >> list & 1) lists[list].push_back(block);
      }
    }
    std::vector<Counted<CBlockIDBrowserI>> browsers;
    for (const Numbers& list : lists) browsers.push_back(MakeCounted<BareIds>(list));
    return MakeCounted<CSMBlockIDBrWrap>(UniteAll(browsers));
  }

  CSMLLDatabaseI& table_;
  // The fixed seed makes the same trees in every run.
  std::mt19937 random_{20040229};
};

TEST(Browsers, RandomTreesAgreeWithSetsOfBits) {
  QueriedTable table(Rows());
  RandomTrees trees(*table);
  for (int round = 0; round < 1500; ++round) {
    SCOPED_TRACE(round);
    const auto [browser, rows] = trees.Make(round % 5);
    Numbers expected;
    for (uint32_t row = 0; row < kRows; ++row) {
      if (rows[row]) expected.push_back(row);
    }
    ASSERT_EQ(RowsOf(*table, *browser), expected);

    // A leap lands where a walk would, and the walk goes on from there.
    Numbers blocks = BlocksOf(*browser);
    // The number after the last block is drawn too, and there SkipTo has to find nothing.
    const uint32_t target = trees.Below(kBlockSizes.size() + 1);
    std::erase_if(blocks, [&](uint32_t block) { return block < target; });
    Numbers after_leap;
    browser->Reset();
    for (auto block = browser->SkipTo(target); block; block = browser->Next()) {
      after_leap.push_back(block->GetBlockID());
    }
    ASSERT_EQ(after_leap, blocks);
  }
}

TEST(Browsers, WholeBlocksStayWholeAndNothingMovesBeforeAReset) {
  QueriedTable table(Rows());
  // Block 1 holds rows 2 to 4. Without 2 and 4 only row 3 is left, so the middle block is no
  // longer full while its neighbours stay whole.
  const Browser rest = Subtract(table->CreateDirectAccess(), BrowseBlockIds({0, 1, 2}),
                                BrowseRecordIds({2, 4}, *table->GetIdCracker()));
  EXPECT_TRUE(rest->IsEnd());
  EXPECT_FALSE(rest->Next());

  rest->Reset();
  EXPECT_TRUE(rest->Next()->IsFullBlock());
  EXPECT_FALSE(rest->Next()->IsFullBlock());
  EXPECT_TRUE(rest->Next()->IsFullBlock());
  EXPECT_TRUE(rest->IsEnd());
}

TEST(Browsers, WhatIsHandedOutOutlivesTheWalkAndIsUsedAgainOnceReleased) {
  QueriedTable table(Rows());
  Browser list = BrowseRecordIds({0, 3, 7, 9, 14}, *table->GetIdCracker());
  list->Reset();
  // The block is released at the end of this statement, so the pointer serves for comparison only.
  const CSMBrowsedBlockI* released = list->Next().get();
  EXPECT_EQ(list->Next().get(), released);

  list->Reset();
  std::vector<Counted<CObjInBlockBrowserI>> held;
  while (const auto block = list->Next()) held.push_back(block->GetObjBrowser());
  // Lets go of the browser itself, where list->Reset() rewinds it. Row 14 is the fifth of block 5,
  // which begins at row 10, hence the last position, 4.
  list.Reset();
  Numbers positions;
  for (const auto& browser : held) positions.push_back(browser->Next().value());
  EXPECT_THAT(positions, ElementsAre(0, 1, 2, 0, 4));

  EXPECT_THROW(BrowseRecordIds({0, kRows}, *table->GetIdCracker()), CException);
}

TEST(Browsers, OneRecordSelectsItsPositionOnly) {
  const Browser one = BrowseRecord({.block = 2, .position = 3});
  one->Reset();
  const Counted<CSMBrowsedBlockI> block = one->Next();
  ASSERT_TRUE(block);
  EXPECT_EQ(block->GetBlockID(), 2u);
  EXPECT_FALSE(block->IsFullBlock());
  const Counted<CObjInBlockBrowserI> positions = block->GetObjBrowser();
  EXPECT_EQ(positions->Next(), 3u);
  EXPECT_TRUE(positions->IsEnd());
  EXPECT_TRUE(one->IsEnd());
  EXPECT_FALSE(one->SkipTo(3));
  one->Reset();
  // SkipTo goes to the first block at or after its target, so 1 finds block 2.
  EXPECT_EQ(one->SkipTo(1)->GetBlockID(), 2u);
}

TEST(KeyList, AscendsWithoutRepetitions) {
  CIndObjIDBrowserImpl list;
  for (const uint64_t key : {30, 10, 20, 10}) list.AddKey(key);
  EXPECT_TRUE(list.IsEnd());
  std::vector<uint64_t> keys;
  for (list.Reset(); !list.IsEnd();) keys.push_back(*list.Next());
  EXPECT_THAT(keys, ElementsAre(10, 20, 30));
}

}  // namespace
}  // namespace jvx
