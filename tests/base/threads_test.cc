/*
 * Checks lifetimes tied to threads: a section lets go of its holders when destroyed, a per-thread
 * value dies with its thread or with the variable, and thread identifiers stay distinct.
 */
#include <gmock/gmock.h>

#include <memory>
#include <thread>

#include "base/critical_section.h"
#include "base/thread_variable.h"
#include "platform/thread.h"

namespace jvx {
namespace {

TEST(CriticalSection, ReleasesItsHoldersWhenItEnds) {
  auto section = std::make_unique<CCriticalSection>();
  const CStSingleLock outer(*section);
  const CStSingleLock inner(*section);
  EXPECT_TRUE(inner.IsLocked());
  section.reset();
  EXPECT_FALSE(outer.IsLocked());
  EXPECT_FALSE(inner.IsLocked());
}

TEST(ThreadVariable, EndsAnInstanceWithItsThreadOrItself) {
  const auto token = std::make_shared<int>();
  {
    const CThreadVariable<std::shared_ptr<int>> variable;
    variable.GetInstance() = token;
    std::thread([&] {
      EXPECT_EQ(variable.GetInstance(), nullptr);
      variable.GetInstance() = token;
    }).join();
    // The joined thread's copy is gone, so token and this thread's copy make two.
    EXPECT_EQ(token.use_count(), 2);
  }
  EXPECT_EQ(token.use_count(), 1);
}

TEST(ThreadId, IsNotReused) {
  uint32_t ids[2];
  // Each thread is joined before the next starts, so a recycled identifier would show.
  for (uint32_t& id : ids) std::thread([&id] { id = GetCurrentThreadId(); }).join();
  EXPECT_NE(ids[0], ids[1]);
}

}  // namespace
}  // namespace jvx
