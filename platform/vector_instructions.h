#pragma once

// The processor's vector instructions, for the few loops that take many bytes at a step. Code that
// uses them stands under the test for their instruction set, beside a loop that any processor runs.
#if defined(__x86_64__) || defined(__SSE2__)
#include <immintrin.h>
#endif
