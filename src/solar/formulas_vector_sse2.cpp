// The lanes for SSE2, which every x86-64 processor has: the target sse2.
// Elsewhere than on x86-64 it is empty.
#if defined(__x86_64__)
#define VEXLO_LANES lanes_sse2
#define VEXLO_LANE_KIND sse2
#define VEXLO_LANE_TARGET kSse2Lanes
#define VEXLO_LANE_WIDTH 4
#include "solar/vector_lanes.h"
#endif
