// The choice of the lanes: the target none, which leaves every day to the
// day-by-day formulas, sse2 (formulas_vector_sse2.cpp), avx2
// (formulas_vector_avx2.cpp) and avx512 (formulas_vector_avx512.cpp), by
// VEXLO_LANES and the processor.
#include "solar/vector_math.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace vexlo::solar {
namespace {

// Every entry reports that nothing was computed: an empty DaysInLanes, false, or a mask of 0. A
// caller that reads the mask bit by bit, as BlockSines::compute does, then takes each value from
// the scalar function.
constexpr LaneTarget kNoLanes{
    Lanes::none,
    kGroupDays,
    [](const LatitudeTerms&, const DaySeries&, int, bool, const YearColumns&) {
      return DaysInLanes{};
    },
    [](const float*, float, float*, int) { return false; },
    [](const float*, float*) { return 0; },
    [](const float*, float*) { return 0; },
};

// Off x86-64 the vector cases leave the switch like none does, so any value yields a usable
// target.
const LaneTarget& targetOf(Lanes lanes) {
  switch (lanes) {
    case Lanes::none:
      break;
#if defined(__x86_64__)
    case Lanes::sse2:
      return kSse2Lanes;
    case Lanes::avx2:
      return kAvx2Lanes;
    case Lanes::avx512:
      return kAvx512Lanes;
#else
    case Lanes::sse2:
    case Lanes::avx2:
    case Lanes::avx512:
      break;
#endif
  }
  return kNoLanes;
}

bool processorHas(Lanes lanes, bool hasSse2, bool hasAvx2, bool hasAvx512) {
  return lanes == Lanes::none || (lanes == Lanes::sse2 && hasSse2) ||
         (lanes == Lanes::avx2 && hasAvx2) || (lanes == Lanes::avx512 && hasAvx512);
}

Lanes widest(bool hasSse2, bool hasAvx2, bool hasAvx512) {
  return hasAvx512 ? Lanes::avx512 : hasAvx2 ? Lanes::avx2 : hasSse2 ? Lanes::sse2 : Lanes::none;
}

// The target in use, from VEXLO_LANES at the first call (a function-local
// static: one reading, whichever thread comes first).
std::atomic<const LaneTarget*>& chosen() {
  // Later changes to the environment variable have no effect; only useLanes replaces the pointer.
  static std::atomic<const LaneTarget*> target{&targetOf(lanesFromSetting(
      std::getenv("VEXLO_LANES"), processorHasSse2(), processorHasAvx2(), processorHasAvx512()))};
  return target;
}

}  // namespace

// The enumerator's value is the index, so kLaneNames must keep the order of Lanes.
const char* LaneTarget::name() const { return kLaneNames[static_cast<int>(lanes)]; }

bool processorHasSse2() {
#if defined(__x86_64__)
  return true;
#else
  return false;
#endif
}

bool processorHasAvx2() {
#if defined(__x86_64__)
  // Needed before the query in case this runs during static initialization, ahead of libgcc's own
  // constructor; repeating it does no harm.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

bool processorHasAvx512() {
#if defined(__x86_64__)
  // libgcc counts a feature only where the system saves the registers too.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
#else
  return false;
#endif
}

// The match is exact, case included. A null, unknown or unsupported setting falls back silently to
// the widest lanes: avx512 asked of a processor with only sse2 and avx2 gives avx2.
Lanes lanesFromSetting(const char* setting, bool hasSse2, bool hasAvx2, bool hasAvx512) {
  if (setting) {
    for (Lanes lanes : {Lanes::none, Lanes::sse2, Lanes::avx2, Lanes::avx512})
      if (std::strcmp(setting, kLaneNames[static_cast<int>(lanes)]) == 0 &&
          processorHas(lanes, hasSse2, hasAvx2, hasAvx512))
        return lanes;
  }
  return widest(hasSse2, hasAvx2, hasAvx512);
}

const LaneTarget& laneTargetInUse() { return *chosen().load(std::memory_order_relaxed); }

Lanes lanesInUse() { return laneTargetInUse().lanes; }

// Callers step by the width of the target in use and load the target again at each call, so don't
// switch while such a loop is running.
void useLanes(Lanes lanes) {
  const bool hasSse2 = processorHasSse2();
  const bool hasAvx2 = processorHasAvx2();
  const bool hasAvx512 = processorHasAvx512();
  // An unsupported request is replaced, not refused; lanesInUse() tells which lanes were taken.
  if (!processorHas(lanes, hasSse2, hasAvx2, hasAvx512))
    lanes = widest(hasSse2, hasAvx2, hasAvx512);
  chosen().store(&targetOf(lanes));
}

int arctangentInLanes(const float* x, float* result) {
  return laneTargetInUse().arctangent(x, result);
}

// Bit n of the returned mask vouches for result[n]; where it is clear, the caller must compute
// that sine another way.
int sineInLanes(const float* x, float* result) { return laneTargetInUse().sine(x, result); }

}  // namespace vexlo::solar
