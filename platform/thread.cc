#include "platform/thread.h"

#include <atomic>

uint32_t GetCurrentThreadId() {
  static std::atomic<uint32_t> last_id = 0;
  thread_local const uint32_t id = ++last_id;
  return id;
}
