#pragma once
// The single-precision elementary functions of the daily computation. Each
// result is computed in double precision from the exact argument and rounded
// once. Sine, cosine and square root guard their argument: a refused one is
// handed to the caller's `refuse(function, argument)`, whose return value is
// the result of the call. The daily computation records the refusal and goes
// on with the quiet NaN; vexlo's report run raises a diagnostic for it
// (run/refused_calls).
//
// Built with VEXLO_PORTABLE_MATH (the CMake option of that name, on for
// WebAssembly), sine, cosine and arc tangent take the portable route of
// portable_math.h, which gives these very bits without the platform's
// library; square root is IEEE 754's own, correctly rounded everywhere.
#include <bit>
#include <cmath>
#include <cstdint>

#include "vexlo/solar.h"
#if defined(VEXLO_PORTABLE_MATH)
#include "solar/portable_math.h"
#endif

namespace vexlo::solar {

inline constexpr std::uint32_t kSineCosineLimitBits = 0x4948ED80u;  // 823000.0

// What a refused call gives when the computation goes on.
inline float correctiveResult() { return std::bit_cast<float>(0x7FC00000u); }

// The limit is tested on the magnitude bits, so infinities and every NaN fail.
inline bool sineCosineAccepts(float x) {
  return (std::bit_cast<std::uint32_t>(x) & 0x7FFFFFFFu) < kSineCosineLimitBits;
}

template <class Refuse>
float sine(float x, Refuse&& refuse) {
  if (!sineCosineAccepts(x)) return refuse(GuardedFunction::sine, x);
#if defined(VEXLO_PORTABLE_MATH)
  return portableSine(x);
#else
  return static_cast<float>(std::sin(static_cast<double>(x)));
#endif
}

template <class Refuse>
float cosine(float x, Refuse&& refuse) {
  if (!sineCosineAccepts(x)) return refuse(GuardedFunction::cosine, x);
#if defined(VEXLO_PORTABLE_MATH)
  return portableCosine(x);
#else
  return static_cast<float>(std::cos(static_cast<double>(x)));
#endif
}

struct SineCosine {
  float sine;
  float cosine;
};

// sine(x) then cosine(x), with the same results and refusals. Below 1 in
// magnitude one sincos call gives the very bits of the two separate calls,
// for every single-precision argument, at about the cost of one.
template <class Refuse>
SineCosine sineAndCosine(float x, Refuse&& refuse) {
#if defined(VEXLO_PORTABLE_MATH)
  // The portable route has no joint call; the two calls are its bits.
  const float s = sine(x, refuse);
  return {s, cosine(x, refuse)};
#else
  if (!(std::fabs(x) < 1.0f)) {
    const float s = sine(x, refuse);
    return {s, cosine(x, refuse)};
  }
  double s = 0.0;
  double c = 0.0;
  ::sincos(static_cast<double>(x), &s, &c);
  return {static_cast<float>(s), static_cast<float>(c)};
#endif
}

// atan(x) is the two-argument arctangent of (x, 1.0), taken directly; it
// accepts every argument. A NaN gives itself back, made quiet, not
// whichever NaN the library makes of it.
inline float arctangent(float x) {
  if (std::isnan(x)) return std::bit_cast<float>(std::bit_cast<std::uint32_t>(x) | 0x00400000u);
#if defined(VEXLO_PORTABLE_MATH)
  return portableArctangent(x);
#else
  return static_cast<float>(std::atan(static_cast<double>(x)));
#endif
}

template <class Refuse>
float squareRoot(float x, Refuse&& refuse) {
  if (x > 0.0f) return static_cast<float>(std::sqrt(static_cast<double>(x)));
  if (x < 0.0f) return refuse(GuardedFunction::squareRoot, x);
  return 0.0f;  // either zero, or a NaN
}

}  // namespace vexlo::solar
