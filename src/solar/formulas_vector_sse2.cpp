// The lanes for SSE2, which every x86-64 processor has: the target sse2.
// Elsewhere than on x86-64 it is empty.
#if defined(__x86_64__)
#define VEXLO_LANES lanes_sse2
#include "solar/vector_lanes.h"
#undef VEXLO_LANES

namespace vexlo::solar {

constinit const LaneTarget kSse2Lanes{Lanes::sse2, lanes_sse2::computeDays,
                                      lanes_sse2::computeShares, lanes_sse2::arctangent,
                                      lanes_sse2::sine};

}  // namespace vexlo::solar
#endif
