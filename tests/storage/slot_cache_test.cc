#include "storage/cache/slot_cache.h"

#include <gmock/gmock.h>

#include <set>

#include "base/exception.h"
#include "storage/cache/number_map.h"

namespace jvx {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class SlotCache : public testing::Test {
 protected:
  // Keeps `loaded` up to date. One with the key 0 cannot be read.
  class Block : public CCacheableObject {
   public:
    explicit Block(std::set<uint32_t>& loaded) : loaded_(loaded) {}
    ~Block() override { loaded_.erase(GetKey()); }

   private:
    void ReadData() override {
      loaded_.insert(GetKey());
      ThrowArchiveBadIndexIfFalse(GetKey() != 0);
    }
    void FreeData() override { loaded_.erase(GetKey()); }

    std::set<uint32_t>& loaded_;
  };

  Counted<Block> Make(uint32_t key) {
    Counted<Block> block = MakeCounted<Block>(loaded_);
    block->SetCache(&cache_, key);
    return block;
  }

  std::set<uint32_t> loaded_;
  CSlotMachine cache_{3};
};

TEST_F(SlotCache, DropsTheLeastRecentlyUsed) {
  for (const uint32_t key : {10, 11, 12}) Make(key)->Load();
  EXPECT_EQ(cache_.Lookup<Block>(10)->GetKey(), 10u);
  EXPECT_FALSE(cache_.Borrow(12)->IsUnloaded());
  Make(13)->Load();
  EXPECT_THAT(loaded_, ElementsAre(10, 12, 13));
  EXPECT_FALSE(cache_.Lookup(11));
}

TEST_F(SlotCache, ClearsByMaskAndForgetsTheLastHit) {
  for (const uint32_t key : {0x200, 0x100, 0x1FF}) Make(key)->Load();
  cache_.ClearMatching(0xFF00, 0x100);
  EXPECT_THAT(loaded_, ElementsAre(0x200));
  EXPECT_FALSE(cache_.Lookup(0x1FF));

  cache_.SetSlots(0);
  EXPECT_FALSE(cache_.Insert(Make(1)));
  EXPECT_THAT(loaded_, IsEmpty());
}

TEST_F(SlotCache, KeepsAnObjectThatIsLoadedAgain) {
  cache_.SetSlots(1);
  Make(5)->Load();
  cache_.Borrow(5)->Load();
  EXPECT_THAT(loaded_, ElementsAre(5));
}

TEST_F(SlotCache, AFailedLoadUnloadsAndIsNotCached) {
  const Counted<Block> block = Make(0);
  EXPECT_THROW(block->Load(), CArchiveException);
  EXPECT_THAT(loaded_, IsEmpty());
  EXPECT_FALSE(cache_.Lookup(0));
}

// Maps 0, 1 and 2 to 100, 101 and 102.
struct PlusHundred : CNumberMapI {
  uint32_t GetCount() const override { return 3; }
  std::optional<uint32_t> MapForward(uint32_t key) const override {
    ++questions;
    return key < 3 ? std::optional(key + 100) : std::nullopt;
  }
  std::optional<uint32_t> MapBackward(uint32_t value) const override {
    ++questions;
    return value - 100 < 3 ? std::optional(value - 100) : std::nullopt;
  }

  mutable int questions = 0;
};

TEST(MemoMap, RemembersOnlyAPairThatTheMapGave) {
  const Counted<PlusHundred> map = MakeCounted<PlusHundred>();
  CSHMap2 memo;
  memo.SetMap(map);
  EXPECT_EQ(memo.MapForward(0), 100u);
  EXPECT_EQ(memo.MapBackward(100), 0u);
  EXPECT_EQ(map->questions, 1);
  EXPECT_EQ(memo.MapForward(3), CSHMap2::kAbsent);
  EXPECT_EQ(memo.MapBackward(102), 2u);
  EXPECT_EQ(memo.GetCount(), 3u);
}

}  // namespace
}  // namespace jvx
