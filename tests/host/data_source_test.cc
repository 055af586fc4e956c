/*
 * Checks that eight threads can load the same data source library at once, over twenty rounds.
 */
#include "host/objects/data_source.h"

#include <gmock/gmock.h>

#include <barrier>
#include <thread>

#include "platform/com/activation.h"

namespace host {
namespace {

TEST(DataSource, LoadsOnManyThreadsAtOnce) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 20;
  std::barrier start(kThreads);
  // One slot for each thread, so no lock is needed.
  std::vector<std::string> failures(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      // Each round starts all threads together, so that their registrations overlap.
      for (int round = 0; round < kRounds && failures[i].empty(); ++round) {
        start.arrive_and_wait();
        // An exception that left the thread's function would end the whole program.
        try {
          EXPECT_TRUE(LoadDataSource(JVX_LIBRARY));
        } catch (const ComError& error) {
          failures[i] = DescribeFailure(error);
        }
      }
      // A thread that stops early must leave the barrier, or the others would wait for it forever.
      start.arrive_and_drop();
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_THAT(failures, testing::Each(""));
  CoFreeUnusedLibraries();
}

}  // namespace
}  // namespace host
