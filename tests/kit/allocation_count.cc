/*
 * Replaces the global operator new and delete with versions on top of malloc that keep two
 * counters for each thread. The plain and nothrow forms of new count a call and add the block's
 * size, and each delete shown subtracts it again.
 */
#include "kit/allocation_count.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace {
// Being local to the thread, the counters need no lock. A block freed on another thread lowers the
// byte count there, which can therefore become negative.
thread_local uint64_t allocations = 0;
thread_local int64_t allocated_bytes = 0;
}  // namespace

uint64_t kit::AllocationCount() { return allocations; }
int64_t kit::AllocatedBytes() { return allocated_bytes; }

#ifndef JVX_KIT_THREAD_SANITIZER

namespace {
void* Counted(void* memory) {
  if (memory) allocated_bytes += static_cast<int64_t>(malloc_usable_size(memory));
  return memory;
}
void Free(void* memory) {
  // The size must be asked for before the block is freed.
  if (memory) allocated_bytes -= static_cast<int64_t>(malloc_usable_size(memory));
  std::free(memory);
}
}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  // malloc may answer a size of 0 with null, which would look like a failure here.
  if (void* memory = Counted(std::malloc(size == 0 ? 1 : size))) return memory;
  throw std::bad_alloc();
}
// Forwards to the single form, which does the counting, so that an array counts once.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++allocations;
  return Counted(std::malloc(size == 0 ? 1 : size));
}
void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept {
  return operator new(size, nothrow);
}
void operator delete(void* memory) noexcept { Free(memory); }
void operator delete[](void* memory) noexcept { Free(memory); }
void operator delete(void* memory, std::size_t) noexcept { Free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { Free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { Free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { Free(memory); }

#endif
