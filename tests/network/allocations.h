#pragma once

#include <cstdint>

namespace jvx {

// How often this thread has called operator new so far. Linking this in replaces the global
// operators new and delete of the program with ones that count.
uint64_t AllocationCount();

}  // namespace jvx
