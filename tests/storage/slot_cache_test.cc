/*
 * Exercises a cache with a fixed number of slots that evicts the least recently used object, and a
 * memo placed in front of a number map. An object is first given a cache and a key, and its `Load`
 * then both reads it and enters it into that cache. The test objects note in a shared set which
 * keys are loaded, so a test can see what the cache kept without a lookup, which would itself
 * change the order of use. One test replays random operations against a plain list ordered by
 * recency.
 */
#include "storage/cache/slot_cache.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <vector>

#include "base/exception.h"
#include "kit/allocation_count.h"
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
      // The key goes in before the check, so a failed load leaves 0 in the set until `FreeData` or
      // the destructor takes it out.
      loaded_.insert(GetKey());
      ThrowArchiveBadIndexIfFalse(GetKey() != 0);
    }
    void FreeData() override { loaded_.erase(GetKey()); }

    std::set<uint32_t>& loaded_;
  };

  // The block has its key but is not loaded yet. In `Make(key)->Load()` the returned reference
  // ends with the statement, so only the cache can keep the block alive afterwards.
  Counted<Block> Make(uint32_t key) {
    Counted<Block> block = MakeCounted<Block>(loaded_);
    block->SetCache(&cache_, key);
    return block;
  }

  // Declared before the cache and so destroyed after it: blocks that the cache releases at its end
  // still erase their keys here.
  std::set<uint32_t> loaded_;
  std::array<CSlotMachine::Shortcut, 8> shortcuts_;  // by key; they outlast the cache
  CSlotMachine cache_{3};
};

TEST_F(SlotCache, DropsTheLeastRecentlyUsed) {
  for (const uint32_t key : {10, 11, 12}) Make(key)->Load();
  EXPECT_EQ(cache_.Lookup<Block>(10)->GetKey(), 10u);
  // The two lookups leave the order 12, 10, 11, so 13 pushes out 11 although 10 was loaded before
  // it.
  EXPECT_FALSE(cache_.Borrow(12)->IsUnloaded());
  Make(13)->Load();
  EXPECT_THAT(loaded_, ElementsAre(10, 12, 13));
  EXPECT_FALSE(cache_.Lookup(11));
}

TEST_F(SlotCache, HandsOutTheObjectItWouldDropOnlyWhenFullAndNobodyElseHoldsIt) {
  const Counted<Block> oldest = Make(10);
  oldest->Load();
  Make(11)->Load();
  EXPECT_FALSE(cache_.TakeOldestUnshared()) << "not full";
  Make(12)->Load();
  EXPECT_FALSE(cache_.TakeOldestUnshared()) << "the oldest is held";
  // The lookup also renews 10, which makes the order 10, 12, 11.
  EXPECT_EQ(cache_.Borrow(10), oldest.get()) << "and stays";

  // Now 11 is the oldest: it leaves, and its slot and entry serve the key it is given.
  const Counted<CCacheableObject> taken = cache_.TakeOldestUnshared();
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->GetKey(), 11u);
  EXPECT_FALSE(cache_.Borrow(11));
  taken->SetCache(&cache_, 14);
  taken->Load();
  EXPECT_EQ(cache_.Borrow(12)->GetKey(), 12u) << "nothing else gave way";
  EXPECT_EQ(cache_.Borrow(10), oldest.get());
  EXPECT_EQ(cache_.Borrow(14), taken.get());
}

TEST_F(SlotCache, AnObjectHandedOutTakesItsPlaceAgainUnderAnotherKeyWithoutAllocating) {
  for (const uint32_t key : {10, 11, 12}) Make(key)->Load();
  // The first round takes 10 and returns it as 13, the second takes 11 and returns it as 14.
  for (const uint32_t key : {13, 14}) {
    const Counted<CCacheableObject> taken = cache_.TakeOldestUnshared();
    ASSERT_TRUE(taken);
    taken->SetCache(&cache_, key);
    // Counted from after the key change, so that `Insert` alone is measured.
    const uint64_t before = kit::AllocationCount();
    EXPECT_TRUE(cache_.Insert(taken));
    EXPECT_EQ(kit::AllocationCount() - before, 0u);
    EXPECT_EQ(cache_.Borrow(key), taken.get());
  }
  EXPECT_FALSE(cache_.Borrow(10) || cache_.Borrow(11));
  EXPECT_EQ(cache_.Borrow(12)->GetKey(), 12u);
}

// What comes of an object handed out: it may never come back, fail to load, or come back under a
// key that the cache holds already. Each time the cache keeps at most its slots, and finds each
// key it holds.
TEST_F(SlotCache, StaysWholeWhateverBecomesOfAnObjectHandedOut) {
  const struct {
    const char* name;
    uint32_t key;  // of the object handed out when it comes back; none when it does not
    std::vector<uint32_t> held;
  } cases[] = {
      {"never comes back", CCacheableObject::kNoKey, {10, 14, 15}},
      {"fails to load", 0, {10, 14, 15}},
      {"takes the place of a key held", 12, {12, 14, 15}},
      {"comes back under its own key", 11, {11, 14, 15}},
  };
  for (const auto& [name, key, held] : cases) {
    SCOPED_TRACE(name);
    std::set<uint32_t> loaded;  // outlasts the cache, whose blocks erase themselves from it
    CSlotMachine cache(3);
    const auto make = [&](uint32_t made) {
      Counted<Block> block = MakeCounted<Block>(loaded);
      block->SetCache(&cache, made);
      block->Load();
      return block;
    };
    for (const uint32_t made : {10, 11, 12}) make(made);
    // Renewing 10 makes the order 10, 12, 11, so 11 is handed out. When it returns as 12 it
    // replaces the old 12, leaving 12, 10; then 14 fills the third slot and 15 pushes out 10.
    ASSERT_TRUE(cache.Lookup<Block>(10));
    Counted<CCacheableObject> taken = cache.TakeOldestUnshared();
    ASSERT_EQ(taken->GetKey(), 11u);
    if (key != CCacheableObject::kNoKey) {
      taken->SetCache(&cache, key);
      if (key == 0) {
        EXPECT_THROW(taken->Load(), CArchiveException);
      } else {
        taken->Load();
      }
    }
    // Once this reference is gone, the object lives on only if the cache holds it.
    taken.Reset();
    for (const uint32_t made : {14, 15}) make(made);

    std::vector<uint32_t> found;
    // Ascending like `held`, so the lists compare directly. 0 would reveal a cached failure, and
    // 13 is never made.
    for (const uint32_t asked : {0, 10, 11, 12, 13, 14, 15}) {
      if (CCacheableObject* object = cache.Borrow(asked)) {
        EXPECT_EQ(object->GetKey(), asked);
        found.push_back(asked);
      }
    }
    EXPECT_EQ(found, held);
  }
}

TEST_F(SlotCache, NothingIsFoundByTheKeyOfNone) {
  Make(CCacheableObject::kNoKey)->Load();
  EXPECT_FALSE(cache_.Borrow(CCacheableObject::kNoKey));
  EXPECT_FALSE(cache_.Lookup(CCacheableObject::kNoKey));
}

TEST_F(SlotCache, ALookupOfTheLastHitRenewsItAfterShortcuts) {
  for (const uint32_t key : {1, 2, 3}) Make(key)->Load();
  cache_.Tie(1, shortcuts_[1]);
  cache_.Tie(2, shortcuts_[2]);
  cache_.Borrow(shortcuts_[1]);
  cache_.Borrow(shortcuts_[2]);
  // 3 was loaded last, but the shortcuts have since moved 1 and 2 ahead of it. Unless this lookup
  // moves 3 to the front again, 4 would push out 3 instead of 1.
  EXPECT_EQ(cache_.Borrow(3)->GetKey(), 3u);
  Make(4)->Load();
  EXPECT_THAT(loaded_, ElementsAre(2, 3, 4));
  EXPECT_EQ(cache_.Borrow(shortcuts_[1]), nullptr);
}

// Inserts, lookups by key and by shortcut, and clearing, against a list of the keys by recency.
TEST_F(SlotCache, EvictsInTheOrderOfUse) {
  const auto keys = static_cast<uint32_t>(shortcuts_.size());
  std::vector<uint32_t> model;  // most recent first
  const auto use = [&](uint32_t key) {
    std::erase(model, key);
    model.insert(model.begin(), key);
  };
  std::mt19937 random(7);
  for (const uint32_t slots : {1u, 3u, 5u}) {
    // The model restarts empty, which matches the cache only if `SetSlots` drops what the previous
    // round left.
    cache_.SetSlots(slots);
    model.clear();
    for (int step = 0; step < 2000; ++step) {
      // Keys run from 1 to 7: 0 cannot be loaded, and each key indexes `shortcuts_`.
      const uint32_t key = 1 + random() % (keys - 1);
      const bool present = std::ranges::find(model, key) != model.end();
      switch (random() % 8) {
        case 0:
        case 1:
        case 2:
          // A block counts as loaded by its key, so one that is there is loaded again.
          if (present) {
            cache_.Borrow(key)->Load();
          } else {
            Make(key)->Load();
          }
          cache_.Tie(key, shortcuts_[key]);
          use(key);
          // With one slot and the model at 5, loading 2 gives 2, 5 and then just 2.
          if (model.size() > slots) model.pop_back();
          break;
        case 3:
        case 4:
          ASSERT_EQ(cache_.Borrow(key) != nullptr, present);
          if (present) use(key);
          break;
        case 5:
        case 6:
          // A shortcut tied earlier must give null once its object has been evicted or cleared.
          ASSERT_EQ(cache_.Borrow(shortcuts_[key]) != nullptr, present);
          if (present) use(key);
          break;
        default:
          // Drops the keys whose lowest bit equals that of `key`: for 5, all the odd ones.
          cache_.ClearMatching(1, key & 1);
          std::erase_if(model, [&](uint32_t kept) { return (kept & 1) == (key & 1); });
      }
      ASSERT_EQ(loaded_, std::set<uint32_t>(model.begin(), model.end())) << "step " << step;
      // Only the most recent is handed out without a move.
      for (uint32_t tied = 1; tied < keys; ++tied) {
        ASSERT_EQ(cache_.BorrowIfNewest(shortcuts_[tied]) != nullptr,
                  !model.empty() && model.front() == tied)
            << "step " << step << ", key " << tied;
      }
    }
  }
}

TEST_F(SlotCache, ClearsByMaskAndForgetsTheLastHit) {
  for (const uint32_t key : {0x200, 0x100, 0x1FF}) Make(key)->Load();
  // 0x1FF & 0xFF00 is 0x100, so both 0x100 and 0x1FF go. 0x1FF was used last, and the lookup below
  // must not find it through a remembered hit.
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
  // The cache holds the only reference, so giving up the single slot to make room for the same
  // object would destroy it during its own load.
  cache_.Borrow(5)->Load();
  EXPECT_THAT(loaded_, ElementsAre(5));
}

TEST_F(SlotCache, AFailedLoadUnloadsAndIsNotCached) {
  const Counted<Block> block = Make(0);
  EXPECT_THROW(block->Load(), CArchiveException);
  // `block` is still held, so it is not the destructor that emptied the set.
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
    // The subtraction is unsigned: 99 - 100 wraps to a huge number, so one comparison rejects
    // values on both sides of 100 to 102.
    return value - 100 < 3 ? std::optional(value - 100) : std::nullopt;
  }

  mutable int questions = 0;
};

TEST(MemoMap, RemembersOnlyAPairThatTheMapGave) {
  const Counted<PlusHundred> map = MakeCounted<PlusHundred>();
  CSHMap2 memo;
  memo.SetMap(map);
  EXPECT_EQ(memo.MapForward(0), 100u);
  // Answered from the pair that the forward question gave, so the map is asked just once.
  EXPECT_EQ(memo.MapBackward(100), 0u);
  EXPECT_EQ(map->questions, 1);
  EXPECT_EQ(memo.MapForward(3), CSHMap2::kAbsent);
  EXPECT_EQ(memo.MapBackward(102), 2u);
  EXPECT_EQ(memo.GetCount(), 3u);
}

}  // namespace
}  // namespace jvx
