/*
 * Holds the one count that heap-resident MemberCounts change, starting at 0.
 */
#include "base/unknown.h"

namespace jvx {

std::atomic<size_t> internal::live_engine_objects = 0;

size_t LiveEngineObjects() { return internal::live_engine_objects.load(); }

}  // namespace jvx
