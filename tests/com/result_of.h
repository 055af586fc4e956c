#pragma once

#include "platform/com/com_error.h"

// S_OK, or the code of the ComError that `expression` throws.
#define RESULT_OF(expression) \
  CatchComErrors([&] {        \
    (void)(expression);       \
    return S_OK;              \
  })
