// The lanes themselves, the body of a target, compiled three times: by
// formulas_vector_sse2.cpp for SSE2, by formulas_vector_avx2.cpp for AVX2
// and by formulas_vector_avx512.cpp for AVX-512, each in a namespace of its
// own (VEXLO_LANES: lanes_sse2, lanes_avx2, lanes_avx512), so that no
// build's code can stand in for another's, and each ending in the target it
// makes (VEXLO_LANE_TARGET, of the kind VEXLO_LANE_KIND, VEXLO_LANE_WIDTH
// days at a time: 4, or 8 for AVX-512).
// Only builtins are used here, no inline function of a library that the
// builds could share.
//
// A quantity in the lanes is a binary64 vector; "rounded" rounds it to
// binary32 and widens it back, which is what assigning to a single and
// reading it again does.
// x86-64 only: the three files include it there alone.
#include <immintrin.h>

#include <cstdint>

#include "solar/constants.h"
#include "solar/vector_math.h"

// The 32- and 64-byte vectors are passed between functions that are all
// inlined, so how the ABI would pass them without AVX does not matter (for
// the rest of the including file, where GCC reports it).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace vexlo::solar::VEXLO_LANES {

// The days at a time: a vector of binary64 a register wide (two SSE2
// registers for sse2), and the binary32 vector of the same days.
constexpr int kWidth = VEXLO_LANE_WIDTH;
static_assert(kWidth % kGroupDays == 0 && kWidth <= kMostLanes);

#if VEXLO_LANE_WIDTH == 8 && !(defined(__AVX512F__) && defined(__AVX512DQ__))
#error "eight lanes need AVX-512 F and DQ"
#endif

typedef double Doubles __attribute__((vector_size(8 * kWidth)));
typedef float Floats __attribute__((vector_size(4 * kWidth)));
typedef std::int32_t Ints __attribute__((vector_size(4 * kWidth)));
typedef long long Mask __attribute__((vector_size(8 * kWidth)));

#define VEXLO_LANE_FUNCTION [[gnu::always_inline]] static inline

VEXLO_LANE_FUNCTION Doubles all(double v) {
#if VEXLO_LANE_WIDTH == 8
  return Doubles{v, v, v, v, v, v, v, v};
#else
  return Doubles{v, v, v, v};
#endif
}

#if !defined(__AVX__)
// Without AVX a 32-byte vector is two SSE2 registers.
struct Halves {
  __m128d low, high;
};
template <class Vector>
VEXLO_LANE_FUNCTION Halves halvesOf(Vector v) {
  Halves h;
  __builtin_memcpy(&h, &v, sizeof v);
  return h;
}
VEXLO_LANE_FUNCTION Doubles joined(__m128d low, __m128d high) {
  const Halves h{low, high};
  Doubles d;
  __builtin_memcpy(&d, &h, sizeof d);
  return d;
}
#endif

// The conversions by the processor's own instructions: GCC 12 splits a
// converted vector into halves and joins them again through the stack.
// AVX-512's take the forms with a mask of every lane, whose other lanes are
// zeros: the plain forms start from an undefined vector that GCC 12 reports
// as uninitialized.
VEXLO_LANE_FUNCTION Doubles wide(Floats f) {
#if VEXLO_LANE_WIDTH == 8
  return reinterpret_cast<Doubles>(_mm512_maskz_cvtps_pd(0xFF, reinterpret_cast<__m256>(f)));
#elif defined(__AVX__)
  return reinterpret_cast<Doubles>(_mm256_cvtps_pd(reinterpret_cast<__m128>(f)));
#else
  const __m128 v = reinterpret_cast<__m128>(f);
  return joined(_mm_cvtps_pd(v), _mm_cvtps_pd(_mm_movehl_ps(v, v)));
#endif
}
VEXLO_LANE_FUNCTION Floats single(Doubles d) {
#if VEXLO_LANE_WIDTH == 8
  return reinterpret_cast<Floats>(_mm512_maskz_cvtpd_ps(0xFF, reinterpret_cast<__m512d>(d)));
#elif defined(__AVX__)
  return reinterpret_cast<Floats>(_mm256_cvtpd_ps(reinterpret_cast<__m256d>(d)));
#else
  const Halves h = halvesOf(d);
  return reinterpret_cast<Floats>(_mm_movelh_ps(_mm_cvtpd_ps(h.low), _mm_cvtpd_ps(h.high)));
#endif
}
VEXLO_LANE_FUNCTION Doubles rounded(Doubles d) { return wide(single(d)); }

// The first Count lanes of a vector from memory, or to it; the others are
// zeros. A group of four days in eight lanes reads and writes no further
// than its days.
template <int Count = kWidth>
VEXLO_LANE_FUNCTION Doubles loadDoubles(const double* p) {
  Doubles v{};
  __builtin_memcpy(&v, p, Count * sizeof(double));
  return v;
}
template <int Count = kWidth>
VEXLO_LANE_FUNCTION Floats loadFloats(const float* p) {
  Floats v{};
  __builtin_memcpy(&v, p, Count * sizeof(float));
  return v;
}
template <int Count = kWidth>
VEXLO_LANE_FUNCTION void store(float* p, Doubles d) {
  const Floats f = single(d);
  __builtin_memcpy(p, &f, Count * sizeof(float));
}

VEXLO_LANE_FUNCTION Doubles squareRoot(Doubles x) {
#if VEXLO_LANE_WIDTH == 8
  return reinterpret_cast<Doubles>(_mm512_maskz_sqrt_pd(0xFF, reinterpret_cast<__m512d>(x)));
#elif defined(__AVX__)
  return reinterpret_cast<Doubles>(_mm256_sqrt_pd(reinterpret_cast<__m256d>(x)));
#else
  const Halves h = halvesOf(x);
  return joined(_mm_sqrt_pd(h.low), _mm_sqrt_pd(h.high));
#endif
}

// A bit for each lane whose mask is set.
VEXLO_LANE_FUNCTION int bits(Mask m) {
#if VEXLO_LANE_WIDTH == 8
  return _mm512_movepi64_mask(reinterpret_cast<__m512i>(m));  // AVX-512 DQ
#elif defined(__AVX__)
  return _mm256_movemask_pd(reinterpret_cast<__m256d>(m));
#else
  const Halves h = halvesOf(m);
  return _mm_movemask_pd(h.low) | _mm_movemask_pd(h.high) << 2;
#endif
}

VEXLO_LANE_FUNCTION Doubles magnitude(Doubles x) {
  return reinterpret_cast<Doubles>(reinterpret_cast<Mask>(x) & ~reinterpret_cast<Mask>(all(-0.0)));
}

// A result rounded to binary32, and whether it is surely the rounding of the
// true value: no rounding boundary lies within 2^-44 of it (relative), far
// more than the error of the polynomials below (below 2^-49) and of the
// library's functions (below 2^-52).
struct Rounded {
  Doubles value;
  Mask sure;
};

VEXLO_LANE_FUNCTION Rounded roundedSurely(Doubles y) {
  constexpr double kMargin = 0x1p-44;
  return {rounded(y), rounded(y * all(1 - kMargin)) == rounded(y * all(1 + kMargin))};
}

// Polynomials in z = u^2 that approximate atan(u) / u for |u| <= tan(pi/8),
// and sin(u) / u for |u| <= pi/2: interpolated at Chebyshev nodes in high
// precision (relative errors below 7e-17 and 3e-17 with these binary64
// coefficients).
constexpr double kArctangent[] = {
    0x1.0000000000000p+0, -0x1.55555555551e4p-2, 0x1.9999999934e50p-3, -0x1.2492490095732p-3,
    0x1.c71c648aca6a2p-4, -0x1.745baa2843f92p-4, 0x1.3afb01bbe7601p-4, -0x1.0ffbe63b09941p-4,
    0x1.d1fd545f28ae3p-5, -0x1.64314395b2626p-5, 0x1.5a482e20112ecp-6};
constexpr double kSine[] = {0x1.0000000000000p+0,   -0x1.5555555555555p-3,  0x1.11111111110bcp-7,
                            -0x1.a01a01a0147f4p-13, 0x1.71de3a528d19bp-19,  -0x1.ae6454d07634cp-26,
                            0x1.6123ccd99b00cp-33,  -0x1.ae439ef902726p-41, 0x1.883864938575ap-49};

// The exponent of the largest power of two below n (n > 1).
constexpr int exponentBelow(std::size_t n) {
  int e = 0;
  while (std::size_t{2} << e < n) ++e;
  return e;
}

// c[First] + ... + c[First + Count - 1] z^(Count - 1) by Estrin's scheme:
// the lower half plus z^half times the upper, both halves at once, so the
// chain of dependent operations grows with log2(Count), not with Count as
// Horner's does. powers[k] is z^(2^k).
template <std::size_t First, std::size_t Count, std::size_t N>
VEXLO_LANE_FUNCTION Doubles estrin(const double (&c)[N], const Doubles* powers) {
  if constexpr (Count == 1) {
    return all(c[First]);
  } else {
    constexpr int kPower = exponentBelow(Count);
    constexpr std::size_t kHalf = std::size_t{1} << kPower;
    static_assert(kPower <= 3, "powers hold z to z^8");
    return estrin<First, kHalf>(c, powers) +
           estrin<First + kHalf, Count - kHalf>(c, powers) * powers[kPower];
  }
}

template <std::size_t N>
VEXLO_LANE_FUNCTION Doubles polynomial(const double (&c)[N], Doubles z) {
  const Doubles z2 = z * z;
  const Doubles z4 = z2 * z2;
  const Doubles powers[] = {z, z2, z4, z4 * z4};
  return estrin<0, N>(c, powers);
}

// pi/4, pi/2 and pi as binary64 plus the remainder.
constexpr double kQuarterPi = 0x1.921fb54442d18p-1, kQuarterPiLow = 0x1.1a62633145c07p-55;
constexpr double kHalfPiHigh = 0x1.921fb54442d18p+0, kHalfPiLow = 0x1.1a62633145c07p-54;
constexpr double kPiHigh = 0x1.921fb54442d18p+1, kPiLow = 0x1.1a62633145c07p-53;
constexpr double kTanEighthPi = 0x1.a827999fcef32p-2;
constexpr double kTanThreeEighthsPi = 0x1.3504f333f9de6p+1;  // 1 + sqrt(2)

// atan(x) of a = |x|: above tan(3pi/8) as pi/2 - atan(1/a), above tan(pi/8)
// as pi/4 + atan((a - 1) / (a + 1)), then the polynomial; the sign of x
// goes back on. One division either way (a - 1 and a + 1 are exact, as a
// is a binary32 value).
VEXLO_LANE_FUNCTION Rounded arctangent(Doubles x) {
  const Doubles a = magnitude(x);
  const Mask inverted = a > all(kTanThreeEighthsPi);
  const Mask shifted = (a > all(kTanEighthPi)) & ~inverted;
  const Doubles numerator = shifted ? a - all(1.0) : all(1.0);
  const Doubles denominator = shifted ? a + all(1.0) : a;
  const Doubles u = (shifted | inverted) ? numerator / denominator : a;
  Doubles p = u * polynomial(kArctangent, u * u);
  p = inverted ? -p : p;
  const Doubles high = shifted ? all(kQuarterPi) : inverted ? all(kHalfPiHigh) : all(0.0);
  const Doubles low = shifted ? all(kQuarterPiLow) : inverted ? all(kHalfPiLow) : all(0.0);
  const Doubles y = high + (low + p);
  const Mask sign = reinterpret_cast<Mask>(x) & reinterpret_cast<Mask>(all(-0.0));
  return roundedSurely(reinterpret_cast<Doubles>(reinterpret_cast<Mask>(y) ^ sign));
}

// sin(x) for 0 <= x <= pi, as sin(pi - x) above pi/2 (pi - x is exact
// there); other arguments are left out.
VEXLO_LANE_FUNCTION Rounded sine(Doubles x) {
  const Doubles r = x > all(kHalfPiHigh) ? (all(kPiHigh) - x) + all(kPiLow) : x;
  Rounded result = roundedSurely(r * polynomial(kSine, r * r));
  result.sure &= (x >= all(0.0)) & (x <= all(kPiHigh));
  return result;
}

// The days go through the formulas in three passes, each over every group
// of kWidth: A to r, then the arc tangent and OMEGA, then the rest. A group's
// chain of dependent operations is long (a square root, divisions, two
// polynomials); a pass holds a third of it, so the processor works on the
// groups of several iterations at once instead of waiting on one. With eight
// lanes the four days after the last whole eight, when there are four, are
// one more group, in its low lanes: a year leaves as few days to the
// day-by-day formulas as with four.
struct GroupsInPasses {
  static constexpr int kGroups = (kMostDaysInYear + kWidth - 1) / kWidth;
  Doubles A[kGroups], r[kGroups], OMEGA[kGroups];
  Mask plain[kGroups], polarDay[kGroups];
};

// The days of a group: kWidth, or kGroupDays in the last.
template <int Count>
struct GroupOf {
  static constexpr int kDays = Count;
};

DaysInLanes computeDays(const LatitudeTerms& latitude, const DaySeries& series, int days,
                        bool stopAtLeftOut, const YearColumns& to) {
  DaysInLanes computed;
  const DayColumns& day = *series.columns;
  const std::size_t at = series.first;
  const double sp = latitude.sinPhi;
  const double cp = latitude.cosPhi;
  const double tanPhi = sp / cp;  // the first quotient of A, the same every day
  if (tanPhi != tanPhi) return computed;
  const int whole = days / kWidth;
  int groups = whole;
  if constexpr (kWidth > kGroupDays) groups += days % kWidth >= kGroupDays;
  GroupsInPasses g;

  const auto begin = [&](int k, auto group) __attribute__((always_inline)) {
    constexpr int kDays = decltype(group)::kDays;
    const Doubles tanDelta = loadDoubles<kDays>(day.tanDelta + at + k * kWidth);
    const Doubles A = rounded(-(all(tanPhi) * tanDelta));
    const Doubles q = rounded(all(kOne) - A * A);
    // A NaN A makes q a NaN; q == 0 makes r infinite. A polar day is plain
    // when clipped, whatever its r.
    g.plain[k] = latitude.clip ? (q == q) & (q != all(0.0)) : q > all(0.0);
    g.polarDay[k] = q < all(0.0);
    const Doubles s = rounded(squareRoot(q));
    g.A[k] = A;
    g.r[k] = rounded(A / s);
  };
  for (int k = 0; k < whole; ++k) begin(k, GroupOf<kWidth>{});
  if (groups > whole) begin(whole, GroupOf<kGroupDays>{});

  const Doubles noSunrise = all(0.0);
  const Doubles noSunset = all(static_cast<double>(3.14159f));
  for (int k = 0; k < groups; ++k) {
    const Doubles A = g.A[k];
    const Mask polarDay = g.polarDay[k];
    const Rounded atanR = arctangent(g.r[k]);
    g.plain[k] &= atanR.sure | polarDay;
    const Doubles OMEGA = rounded(all(kHalfPi) - atanR.value);
    g.OMEGA[k] = polarDay ? (A > all(0.0) ? noSunrise : noSunset) : OMEGA;
  }

  // Whether the group's days were all plain, and so written.
  const auto end = [&](int k, auto group) __attribute__((always_inline)) {
    constexpr int kDays = decltype(group)::kDays;
    constexpr int kAll = (1 << kDays) - 1;
    const int first = k * kWidth;
    const Doubles OMEGA = g.OMEGA[k];
    const Doubles H = rounded((all(kHoursPerDay) * OMEGA) / all(kPi));
    const Rounded sinOmega = sine(OMEGA);
    const Doubles sinDelta = wide(loadFloats<kDays>(day.sinDelta + at + first));
    const Doubles cosDelta = wide(loadFloats<kDays>(day.cosDelta + at + first));
    const Doubles B =
        rounded(((all(sp) * OMEGA) * sinDelta) + ((all(cp) * cosDelta) * sinOmega.value));
    const Doubles RA = rounded(loadDoubles<kDays>(day.radiationFactor + at + first) * B);
    if ((bits(g.plain[k] & sinOmega.sure) & kAll) != kAll) return false;
    if (to.DOY) {
      Ints DOY;
      for (int i = 0; i < kWidth; ++i) DOY[i] = first + i + 1;
      __builtin_memcpy(to.DOY + first, &DOY, kDays * sizeof(std::int32_t));
    }
    __builtin_memcpy(to.DR + first, day.DR + at + first, kDays * sizeof(float));
    __builtin_memcpy(to.DELTA + first, day.DELTA + at + first, kDays * sizeof(float));
    store<kDays>(to.A + first, g.A[k]);
    store<kDays>(to.OMEGA + first, OMEGA);
    store<kDays>(to.H + first, H);
    store<kDays>(to.B + first, B);
    store<kDays>(to.RA + first, RA);
    // The groups of kGroupDays that these days make.
    for (int unit = first / kGroupDays; unit < (first + kDays) / kGroupDays; ++unit)
      computed.groups[unit / 64] |= std::uint64_t{1} << (unit % 64);
    return true;
  };
  bool stopped = false;
  for (int k = 0; k < whole && !stopped; ++k) stopped = !end(k, GroupOf<kWidth>{}) && stopAtLeftOut;
  if (groups > whole && !stopped) end(whole, GroupOf<kGroupDays>{});
  return computed;
}

bool computeShares(const float* H, float SUMH, float* P, int days) {
  const Doubles sum = all(SUMH);
  const int whole = days / kWidth * kWidth;
  Mask nan = {};
  for (int first = 0; first < whole; first += kWidth) {
    const Doubles share = (wide(loadFloats(H + first)) / sum) * all(kPercent);
    nan |= share != share;
    store(P + first, share);
  }
  bool anyNaN = bits(nan) != 0;
  for (int d = whole; d < days; ++d) {
    const double share = (static_cast<double>(H[d]) / SUMH) * kPercent;
    anyNaN |= share != share;
    P[d] = static_cast<float>(share);
  }
  return !anyNaN;
}

int arctangent(const float* x, float* result) {
  const Rounded y = arctangent(wide(loadFloats(x)));
  store(result, y.value);
  return bits(y.sure);
}

int sine(const float* x, float* result) {
  const Rounded y = sine(wide(loadFloats(x)));
  store(result, y.value);
  return bits(y.sure);
}

#undef VEXLO_LANE_FUNCTION

}  // namespace vexlo::solar::VEXLO_LANES

namespace vexlo::solar {

// The target these lanes make: VEXLO_LANE_TARGET, of kind VEXLO_LANE_KIND.
constinit const LaneTarget VEXLO_LANE_TARGET{Lanes::VEXLO_LANE_KIND,   VEXLO_LANES::kWidth,
                                             VEXLO_LANES::computeDays, VEXLO_LANES::computeShares,
                                             VEXLO_LANES::arctangent,  VEXLO_LANES::sine};

}  // namespace vexlo::solar
