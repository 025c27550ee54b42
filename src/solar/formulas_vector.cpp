// The lanes for SSE2, which every x86-64 processor has, and the choice
// between them, the AVX2 lanes of formulas_vector_avx2.cpp and none. On
// another processor there are no lanes: every call leaves all days to the
// day-by-day formulas.
#include "solar/vector_math.h"

#include <atomic>

#if defined(__x86_64__)
// Calls from the formulas pass through one atomic choice of lanes to a table of function pointers,
// so that the same call runs either the SSE2 or the AVX2 build of vector_lanes.h. The choice
// starts as the widest lanes the processor has, and useLanes can change it while the program runs.
// Without lanes the entry points return empty groups, false or 0, and the caller does the work
// itself.
#define VEXLO_LANES sse2
#include "solar/vector_lanes.h"
#undef VEXLO_LANES
#endif

namespace vexlo::solar {

#if defined(__x86_64__)
namespace avx2 {
// Defined by vector_lanes.h within formulas_vector_avx2.cpp; parameters changed there must change
// here too, or the link fails.
DaysInLanes computeDays(const LatitudeTerms& latitude, const DaySeries& series, int days,
                        bool stopAtLeftOut, const YearColumns& to);
bool computeShares(const float* H, float SUMH, float* P, int days);
int arctangent(const float* x, float* result);
int sine(const float* x, float* result);
}  // namespace avx2
#endif

namespace {

Lanes widestLanes() {
  if (processorHasAvx2()) return Lanes::avx2;
  return processorHasSse2() ? Lanes::sse2 : Lanes::none;
}

std::atomic<Lanes> chosen{widestLanes()};

// Relaxed is enough: the value guards no other data, and the kernel tables are constants.
Lanes inUse() { return chosen.load(std::memory_order_relaxed); }

}  // namespace

bool processorHasSse2() {
#if defined(__x86_64__)
  return true;
#else
  return false;
#endif
}

bool processorHasAvx2() {
#if defined(__x86_64__)
  // This runs while `chosen` is initialized, perhaps before the processor data read by the next
  // call has been filled.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

Lanes lanesInUse() { return chosen.load(); }

void useLanes(Lanes lanes) {
  // The order matters: a refused avx2 becomes sse2, which the next line checks in turn, so off
  // x86-64 it ends as none.
  if (lanes == Lanes::avx2 && !processorHasAvx2()) lanes = Lanes::sse2;
  if (lanes == Lanes::sse2 && !processorHasSse2()) lanes = Lanes::none;
  chosen.store(lanes);
}

#if defined(__x86_64__)

// One build's kernels.
struct Kernels {
  DaysInLanes (*computeDays)(const LatitudeTerms&, const DaySeries&, int, bool, const YearColumns&);
  bool (*computeShares)(const float*, float, float*, int);
  int (*arctangent)(const float*, float*);
  int (*sine)(const float*, float*);
};

// In the order of the fields: arctangent and sine have one type, so swapping them would still
// compile.
constexpr Kernels kSse2{sse2::computeDays, sse2::computeShares, sse2::arctangent, sse2::sine};
constexpr Kernels kAvx2{avx2::computeDays, avx2::computeShares, avx2::arctangent, avx2::sine};

// The kernels of the lanes in use; none without lanes.
const Kernels* kernelsInUse() {
  switch (inUse()) {
    case Lanes::none:
      break;
    case Lanes::sse2:
      return &kSse2;
    case Lanes::avx2:
      return &kAvx2;
  }
  return nullptr;
}

DaysInLanes computeDaysInLanes(const LatitudeTerms& latitude, const DaySeries& series, int days,
                               bool stopAtLeftOut, const YearColumns& to) {
  const Kernels* kernels = kernelsInUse();
  return kernels ? kernels->computeDays(latitude, series, days, stopAtLeftOut, to) : DaysInLanes{};
}

bool computeSharesInLanes(const float* H, float SUMH, float* P, int days) {
  const Kernels* kernels = kernelsInUse();
  // False also when a share is a NaN; computeDays then takes every share again by the formula,
  // overwriting P.
  return kernels && kernels->computeShares(H, SUMH, P, days);
}

int arctangentInLanes(const float* x, float* result) {
  const Kernels* kernels = kernelsInUse();
  // A set bit marks that one of the four results as surely rounded; 0 vouches for none.
  return kernels ? kernels->arctangent(x, result) : 0;
}

int sineInLanes(const float* x, float* result) {
  const Kernels* kernels = kernelsInUse();
  return kernels ? kernels->sine(x, result) : 0;
}

#else

DaysInLanes computeDaysInLanes(const LatitudeTerms&, const DaySeries&, int, bool,
                               const YearColumns&) {
  return {};
}

bool computeSharesInLanes(const float*, float, float*, int) { return false; }

int arctangentInLanes(const float*, float*) { return 0; }

int sineInLanes(const float*, float*) { return 0; }

#endif

}  // namespace vexlo::solar
