/*
 * Follows reference counts through the lives of small objects that log their end. Parent and child
 * write to one event list, which turns the order of release and destruction into something to
 * compare, and the count of live engine objects shows what an embedded child adds.
 */
#include "base/counted.h"

#include <gmock/gmock.h>

#include <string>
#include <thread>
#include <vector>

namespace jvx {
namespace {

using Events = std::vector<std::string>;
using testing::ElementsAre;

struct LoggingParent : CUnkParentI {
  void ParentAddRef() override { events.push_back("hold"); }
  void ParentRelease() override { events.push_back("let go"); }
  Events events;
};

struct Leaf {
  explicit Leaf(Events* log) : events(log) {}
  ~Leaf() { events->push_back("end"); }
  Events* events;
  Counted<Leaf> next;
};

TEST(Counted, AChildHoldsItsParentOnceAndLetsGoBeforeItEnds) {
  LoggingParent parent;
  auto child = MakeChild<Leaf>(&parent, &parent.events);
  auto copy = child;
  EXPECT_EQ(child.GetUnknown()->GetRefCount(), 2u);
  child.Reset();
  EXPECT_THAT(parent.events, ElementsAre("hold"));
  copy.Reset();
  EXPECT_THAT(parent.events, ElementsAre("hold", "let go", "end"));
}

TEST(Counted, AnEmbeddedChildKeepsItsOwnerAliveAndEndsWithIt) {
  struct Record : CountedObject {
    explicit Record(CUnkParentI* owner) : CountedObject(owner, Residence::kEmbedded) {}
    int value = 7;
  };
  struct Block : CountedObject {
    Record record{this};
  };
  const size_t before = LiveEngineObjects();
  auto block = MakeCounted<Block>();
  // A share taken and dropped first must leave the block alive and the record ready to be shared
  // again.
  block->record.Share(&block->record.value).Reset();

  auto value = block->record.Share(&block->record.value);
  block.Reset();
  EXPECT_EQ(*value, 7);
  // The block counts as one live object and the record embedded in it adds none. Here only the
  // shared value keeps both alive.
  EXPECT_EQ(LiveEngineObjects(), before + 1);
  value.Reset();
  EXPECT_EQ(LiveEngineObjects(), before);
}

TEST(Counted, CanBeAssignedFromAPairThatTheOldObjectOwns) {
  Events events;
  auto head = MakeCounted<Leaf>(&events);
  head->next = AdoptCounted(std::make_unique<Leaf>(&events));
  // The source lives inside the leaf that this assignment releases, so the new pair has to be
  // taken before the old one is let go.
  head = head->next;
  EXPECT_THAT(events, ElementsAre("end"));
  EXPECT_EQ(head.GetUnknown()->GetRefCount(), 1u);
  head = nullptr;
  EXPECT_THAT(events, ElementsAre("end", "end"));
}

TEST(Counted, AThreadSafeObjectEndsOnceOnWhicheverThreadIsLast) {
  Events events;
  {
    // Declared before the leaf, so at the end of the block the local handle goes first and the
    // threads are joined after it. Any thread may be last, and the events are read once all have
    // ended.
    std::vector<std::jthread> threads;
    const auto leaf = MakeThreadSafeCounted<Leaf>(&events);
    for (int i = 0; i < 4; ++i) {
      threads.emplace_back([leaf] {
        for (int n = 0; n < 10000; ++n) Counted<Leaf>(leaf).Reset();
      });
    }
  }
  EXPECT_THAT(events, ElementsAre("end"));
}

}  // namespace
}  // namespace jvx
