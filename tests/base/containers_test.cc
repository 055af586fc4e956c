/*
 * Compares the bit array with a plain vector over random steps, checks that the text collections
 * tell an empty entry from a missing one, and changes a connect source while it is broadcasting.
 * The sinks share one log string, so the order of the letters in it is the order of the calls.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

#include "base/bit_array.h"
#include "base/connect_source.h"
#include "base/exception.h"
#include "base/string_set.h"
#include "base/text_map.h"

namespace jvx {
namespace {

TEST(BitArray, RanksAndSelectsWhereverTheCursorIs) {
  constexpr uint32_t kSize = 500;
  BitArray bits(kSize);
  bits.SetAll();
  std::vector<bool> model(kSize, true);
  std::mt19937 random(1);
  for (int step = 0; step < 2000; ++step) {
    const uint32_t changed = random() % kSize;
    model[changed] = random() % 4 == 0;
    model[changed] ? bits.SetBit(changed) : bits.ClearBit(changed);

    const uint32_t index = random() % kSize;
    const uint32_t rank = std::count(model.begin(), model.begin() + index, true);
    // The rank of a set bit is the number of set bits before it, so looking up that number must
    // lead back to the same index. Mixing the two queries at random places exercises moves in both
    // directions.
    if (step % 2 == 0 && model[index]) {
      ASSERT_EQ(bits.FindNthSet(rank), index);
    } else {
      ASSERT_EQ(bits.Rank(index), rank);
    }
  }
  EXPECT_EQ(bits.Rank(kSize), std::count(model.begin(), model.end(), true));
  EXPECT_EQ(bits.FindNthSet(bits.set_count()), 0u);
  EXPECT_THROW(bits.SetBit(kSize), CArchiveException);
  // Adding 7 to round this up to whole bytes would wrap a 32-bit count to 0.
  EXPECT_THROW(bits.Allocate(0xFFFFFFF9), CMemoryException);
}

TEST(TextCollections, AnswerNothingForAMissingEntry) {
  CMyURLImpl map;
  CMyURLImpl other;
  map.SetText(1, u"old");
  other.SetText(1, u"new");
  map.CopyAll(other);
  EXPECT_EQ(map.GetText(1), u"new");
  EXPECT_EQ(map.GetText(2), std::nullopt);

  CStringSetImpl set;
  set.Add({});
  EXPECT_EQ(set.GetAt(0), u"");
  EXPECT_EQ(set.GetAt(1), std::nullopt);
}

struct Sink {
  void OnChanged() {
    log += name;
    // Emptied before it is called, so the action could not start again from within itself.
    if (action) std::exchange(action, nullptr)();
  }

  char name;
  std::string& log;
  std::function<void()> action = nullptr;  // runs once
  ConnectLink<Sink> link{this};
};

TEST(ConnectSource, SurvivesChangesDuringABroadcast) {
  std::string log;
  Sink a{'a', log}, b{'b', log}, c{'c', log}, d{'d', log};
  auto source = std::make_unique<CConnectSource<Sink>>();
  const auto broadcast = [&] { source->Broadcast(&Sink::OnChanged); };
  for (Sink* sink : {&a, &b, &c}) source->Connect(sink->link);
  // b is disconnected before its turn and never logs, while d joins during the broadcast and is
  // still reached: "acd".
  a.action = [&] {
    a.link.Disconnect();
    b.link.Disconnect();
  };
  c.action = [&] { source->Connect(d.link); };
  broadcast();
  EXPECT_EQ(log, "acd");

  // The broadcast started from inside c adds no calls, so c and d log once each.
  c.action = broadcast;
  broadcast();
  EXPECT_EQ(log, "acdcd");

  source.reset();
  EXPECT_FALSE(c.link.IsConnected());
}

}  // namespace
}  // namespace jvx
