#include "plugin/failing_allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// 0 while no allocation is to fail.
std::atomic<int64_t> allocations_left = 0;
std::atomic<bool> failed = false;

// Counts one allocation; true for the one that is to fail.
bool FailsNow() {
  if (allocations_left.load(std::memory_order_relaxed) > 0 &&
      allocations_left.fetch_sub(1, std::memory_order_relaxed) == 1) {
    failed.store(true, std::memory_order_relaxed);
    return true;
  }
  return false;
}

}  // namespace

FailingAllocations::FailingAllocations(int64_t n) {
  failed.store(false);
  allocations_left.store(n);
}

FailingAllocations::~FailingAllocations() { allocations_left.store(0); }

bool FailingAllocations::has_failed() const { return failed.load(); }

#if defined(__has_feature)
#define SANITIZER(name) __has_feature(name)
#else
#define SANITIZER(name) 0
#endif

#if !SANITIZER(thread_sanitizer)
// The standard's other forms of new and delete end in these.
void* operator new(std::size_t size) {
  if (FailsNow()) throw std::bad_alloc();
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#else
// The thread sanitizer brings an operator new of its own, and takes no other: the program's calls
// of each form of new are wrapped at the link (tests/plugin/CMakeLists.txt) to come here first,
// and what the sanitizer allocates its delete frees. The names are the linker's.
extern "C" {
// NOLINTBEGIN(bugprone-reserved-identifier,readability-identifier-naming)
void* __real__Znwm(std::size_t size);
void* __real__Znam(std::size_t size);
void* __real__ZnwmRKSt9nothrow_t(std::size_t size, const std::nothrow_t& tag) noexcept;
void* __real__ZnamRKSt9nothrow_t(std::size_t size, const std::nothrow_t& tag) noexcept;

void* __wrap__Znwm(std::size_t size) {
  if (FailsNow()) throw std::bad_alloc();
  return __real__Znwm(size);
}
void* __wrap__Znam(std::size_t size) {
  if (FailsNow()) throw std::bad_alloc();
  return __real__Znam(size);
}
void* __wrap__ZnwmRKSt9nothrow_t(std::size_t size, const std::nothrow_t& tag) noexcept {
  return FailsNow() ? nullptr : __real__ZnwmRKSt9nothrow_t(size, tag);
}
void* __wrap__ZnamRKSt9nothrow_t(std::size_t size, const std::nothrow_t& tag) noexcept {
  return FailsNow() ? nullptr : __real__ZnamRKSt9nothrow_t(size, tag);
}
// NOLINTEND(bugprone-reserved-identifier,readability-identifier-naming)
}
#endif

#if SANITIZER(address_sanitizer)
// The shared libraries keep the sanitizer's operator new, whose blocks the one above frees.
extern "C" const char* __asan_default_options() { return "alloc_dealloc_mismatch=0"; }
#endif
