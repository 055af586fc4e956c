#pragma once

#include <cstdint>

// Never 0, and never given to a second thread, so that what is kept under the id of an ended thread
// cannot be mistaken for a new thread's.
uint32_t GetCurrentThreadId();
