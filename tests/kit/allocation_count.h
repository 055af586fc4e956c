// Counts the test program's allocations, so that a test sees what allocates. A program that links
// the target jvx_kit_allocation_count gets an operator new that counts the calls of each thread.
//
// The thread sanitizer brings an operator new of its own and takes no other. There nothing is
// counted: kCountsAllocations is false, and a test leaves its count out.

#pragma once

#include <cstdint>

#if defined(__SANITIZE_THREAD__)
#define JVX_KIT_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define JVX_KIT_THREAD_SANITIZER 1
#endif
#endif

namespace kit {

#ifdef JVX_KIT_THREAD_SANITIZER
inline constexpr bool kCountsAllocations = false;
#else
inline constexpr bool kCountsAllocations = true;
#endif

// The calls of operator new on this thread so far; always 0 where nothing is counted.
uint64_t AllocationCount();
// The bytes that operator new gave this thread and that are not deleted yet, by what the allocator
// really set aside; always 0 where nothing is counted.
int64_t AllocatedBytes();

}  // namespace kit
