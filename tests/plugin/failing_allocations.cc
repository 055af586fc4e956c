#include "plugin/failing_allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// 0 while no allocation is to fail.
std::atomic<int64_t> allocations_left = 0;
std::atomic<bool> failed = false;

[[maybe_unused]] void* Allocate(std::size_t size) {
  if (allocations_left.load(std::memory_order_relaxed) > 0 &&
      allocations_left.fetch_sub(1, std::memory_order_relaxed) == 1) {
    failed.store(true, std::memory_order_relaxed);
    throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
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

// The thread sanitizer brings an operator new of its own, and takes no other.
#if !SANITIZER(thread_sanitizer)
// The standard's other forms of new and delete end in these.
void* operator new(std::size_t size) { return Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#endif

#if SANITIZER(address_sanitizer)
// The shared libraries keep the sanitizer's operator new, whose blocks the one above frees.
extern "C" const char* __asan_default_options() { return "alloc_dealloc_mismatch=0"; }
#endif
