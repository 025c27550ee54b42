#pragma once
// The daily formulas several days at a time, in the vector registers: four
// in SSE2 on every x86-64 processor, four in AVX2 and eight in AVX-512 (F
// and DQ) where the processor has them. On other processors no day is
// computed in lanes and every day goes through the day-by-day formulas.
// Every quantity comes out bit for bit as the day-by-day formulas give it:
// the arithmetic is the same binary64 arithmetic, one operation for one
// operation, and the square root is the processor's, correctly rounded in
// both. Only the arctangent and the sine are computed another way, by
// polynomials whose binary64 result lies within a small fraction of a
// binary32 unit of the true value; where a binary32 rounding boundary comes
// that close, the lanes are left to the day-by-day formulas.
// tests/solar/exhaustive/vector_math_proof_test.cpp runs both functions on
// every binary32 argument they can meet here and finds no difference.
//
// A target's days at a time (its width, four or eight; with eight also the
// four after the last whole eight) that are not all plain (a polar day
// under the nan and stop policies, 1 - A*A exactly 0, a NaN, a refused
// argument, a value too near a rounding boundary) are left out whole, for
// the caller to compute day by day; so are the days after the last whole
// group of four.
//
// The lanes are chosen at the first use, from the environment:
// VEXLO_LANES=none|sse2|avx2|avx512 names the target; unset, a name not in
// that list, or a target the processor lacks gives the widest the processor
// has ("avx512" without AVX-512 is AVX2 or SSE2, "sse2" off x86-64 is
// none). Every target gives the same bits, so the setting only ever changes
// the speed.
#include <cstddef>
#include <cstdint>

#include "vexlo/solar.h"

namespace vexlo::solar {

// The days of a group, the unit in which DaysInLanes tells the days
// computed: a target's width is a whole number of groups.
inline constexpr int kGroupDays = 4;
// The widest target's width: room for the arguments of the functions below.
inline constexpr int kMostLanes = 8;

// The days' own quantities of a whole year, a column each (day_columns.h
// makes them from the table of the days of the year).
struct DayColumns {
  float DR[kMostDaysInYear], DELTA[kMostDaysInYear];
  float sinDelta[kMostDaysInYear], cosDelta[kMostDaysInYear];
  double tanDelta[kMostDaysInYear], radiationFactor[kMostDaysInYear];
};

// The columns from day `first` + 1 on.
struct DaySeries {
  const DayColumns* columns;
  std::size_t first = 0;
};

// What the latitude gives every day.
struct LatitudeTerms {
  float sinPhi;
  float cosPhi;
  bool clip;  // PolarPolicy::clip: a polar day is plain
};

// Which days the lanes computed, a bit for each group of kGroupDays days.
struct DaysInLanes {
  std::uint64_t groups[(kMostDaysInYear / kGroupDays + 63) / 64] = {};
  bool computed(std::size_t d) const {
    return (groups[d / kGroupDays / 64] >> (d / kGroupDays % 64)) & 1;
  }
};

// The targets, as VEXLO_LANES names them, in the order of Lanes: none is
// the day-by-day formulas alone.
enum class Lanes { none, sse2, avx2, avx512 };
inline constexpr const char* kLaneNames[] = {"none", "sse2", "avx2", "avx512"};

// One target's kernels. Those of none compute no day.
struct LaneTarget {
  Lanes lanes;
  // The days computed at a time, and the arguments of the functions below:
  // 4, 8 for avx512 (none: 4, and no day computed).
  int width;
  // Days 1 to `days` at one latitude: DOY (when wanted), DR, DELTA, A,
  // OMEGA, H, B and RA of the days computed. With `stopAtLeftOut` nothing
  // after the first group left out is computed.
  DaysInLanes (*computeDays)(const LatitudeTerms& latitude, const DaySeries& series, int days,
                             bool stopAtLeftOut, const YearColumns& to);
  // P of days 1 to `days` from H and the year's SUMH; false where a share
  // is a NaN, whose sign the day-by-day formula decides: P is then the
  // caller's to write again.
  bool (*computeShares)(const float* H, float SUMH, float* P, int days);
  // The two functions as the lanes compute them, for the proof and the
  // tests: each writes the binary32 results of `width` arguments and
  // returns a bit for each lane whose result may be used.
  int (*arctangent)(const float* x, float* result);
  int (*sine)(const float* x, float* result);

  // "none", "sse2", "avx2" or "avx512". Defined out of line, in a file not
  // compiled for AVX2 or AVX-512: an inline copy made there could stand in
  // for everyone's.
  const char* name() const;
};

#if defined(__x86_64__)
extern const LaneTarget kSse2Lanes;    // formulas_vector_sse2.cpp
extern const LaneTarget kAvx2Lanes;    // formulas_vector_avx2.cpp
extern const LaneTarget kAvx512Lanes;  // formulas_vector_avx512.cpp
#endif

bool processorHasSse2();
bool processorHasAvx2();
// AVX-512 F and DQ, the two the avx512 target is built for.
bool processorHasAvx512();

// The lanes a VEXLO_LANES setting (null when unset) gives on a processor
// with the targets named: "avx2" without AVX2 gives sse2, "avx512" without
// AVX-512 the widest of the others, "fast" the widest.
Lanes lanesFromSetting(const char* setting, bool hasSse2, bool hasAvx2, bool hasAvx512);

// The target in use: VEXLO_LANES's, read at the first call, until useLanes
// chooses another (the tests and the proof, for every target the processor
// has; one the processor lacks gives the widest it has).
const LaneTarget& laneTargetInUse();
Lanes lanesInUse();
void useLanes(Lanes lanes);

// The functions of the target in use, on its `width` arguments.
int arctangentInLanes(const float* x, float* result);
int sineInLanes(const float* x, float* result);

}  // namespace vexlo::solar
