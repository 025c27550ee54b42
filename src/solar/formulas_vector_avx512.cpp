// The lanes for AVX-512, the target avx512: eight days at a time in the
// 64-byte registers, with the instructions of AVX-512 F and DQ alone. This
// file alone is compiled for them (src/CMakeLists.txt), and its code runs
// only where the processor has both (formulas_vector.cpp). Elsewhere than on
// x86-64 it is empty.
#if defined(__x86_64__)
#define VEXLO_LANES lanes_avx512
#define VEXLO_LANE_KIND avx512
#define VEXLO_LANE_TARGET kAvx512Lanes
#define VEXLO_LANE_WIDTH 8
#include "solar/vector_lanes.h"
#endif
