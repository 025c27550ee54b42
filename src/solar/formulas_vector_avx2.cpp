// The lanes for AVX2, the target avx2: this file alone is compiled for it
// (src/CMakeLists.txt), and its code runs only where the processor has it
// (formulas_vector.cpp). Elsewhere than on x86-64 it is empty.
#if defined(__x86_64__)
#define VEXLO_LANES lanes_avx2
#include "solar/vector_lanes.h"
#undef VEXLO_LANES

namespace vexlo::solar {

constinit const LaneTarget kAvx2Lanes{Lanes::avx2, lanes_avx2::computeDays,
                                      lanes_avx2::computeShares, lanes_avx2::arctangent,
                                      lanes_avx2::sine};

}  // namespace vexlo::solar
#endif
