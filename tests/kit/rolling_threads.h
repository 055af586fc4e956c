// Runs a job many times on a few threads at once, starting a new thread whenever the oldest ends,
// so that threads start and end while others are in the middle of their work.

#pragma once

#include <cstddef>
#include <deque>
#include <thread>

namespace kit {

// Calls job(run) for each run in [0, runs), at most `at_once` at a time; returns when all have
// ended.
template <typename Job>
void RunOnRollingThreads(int runs, std::size_t at_once, const Job& job) {
  std::deque<std::thread> threads;
  for (int run = 0; run < runs; ++run) {
    if (threads.size() == at_once) {
      threads.front().join();
      threads.pop_front();
    }
    threads.emplace_back(job, run);
  }
  for (std::thread& thread : threads) thread.join();
}

}  // namespace kit
