// The lanes for AVX2, the target avx2: this file alone is compiled for it
// (src/CMakeLists.txt), and its code runs only where the processor has it
// (formulas_vector.cpp). Elsewhere than on x86-64 it is empty.
#if defined(__x86_64__)
#define VEXLO_LANES lanes_avx2
#define VEXLO_LANE_KIND avx2
#define VEXLO_LANE_TARGET kAvx2Lanes
#define VEXLO_LANE_WIDTH 4
#include "solar/vector_lanes.h"
#endif
