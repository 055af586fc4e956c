#include "platform/last_error.h"

namespace {

thread_local uint32_t last_error = ERROR_SUCCESS;

}  // namespace

uint32_t GetLastError() { return last_error; }

void SetLastError(uint32_t error) { last_error = error; }
