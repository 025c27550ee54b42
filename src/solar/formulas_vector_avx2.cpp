// The lanes for AVX2: this file alone is compiled for it (src/CMakeLists.txt),
// and its code runs only where the processor has it (formulas_vector.cpp).
// Elsewhere than on x86-64 it is empty.
#if defined(__x86_64__)
#define VEXLO_LANES avx2
#include "solar/vector_lanes.h"
#endif
