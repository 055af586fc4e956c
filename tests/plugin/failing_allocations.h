// Makes the test program's allocations fail on demand. The program's global operator new counts
// the allocations of every thread while a FailingAllocations lives, and throws std::bad_alloc for
// the one it names (a nothrow new answers null); the allocations of C code and of ICU are not
// counted. Under the thread sanitizer, whose operator new cannot be replaced, only the calls of
// the program's own code are counted: they are wrapped at the link of every program that links
// this (tests/plugin/CMakeLists.txt).

#pragma once

#include <cstdint>

class FailingAllocations {
 public:
  // `n` counts from 1, from now on.
  explicit FailingAllocations(int64_t n);
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;
  ~FailingAllocations();

  bool has_failed() const;
};
