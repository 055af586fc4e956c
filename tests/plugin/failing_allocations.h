// Makes the test program's allocations fail on demand. The program's global operator new counts
// the allocations of every thread while a FailingAllocations lives, and throws std::bad_alloc for
// the one it names (a nothrow new answers null); the allocations of C code and of ICU are not
// counted. Under the thread sanitizer, whose operator new cannot be replaced, the calls of the
// program's own code, not those of its shared libraries, are counted (tests/plugin/CMakeLists.txt
// wraps them at the link).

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
