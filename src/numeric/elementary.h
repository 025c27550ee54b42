#pragma once
// The single-precision elementary functions of the daily computation.
// Sine, cosine and square root guard their argument: a rejected one raises
// a diagnostic and, when the run goes on (ignore mode), gives the quiet NaN
// 0x7FC00000. Results are computed in double precision from the exact
// argument and rounded once.
namespace vexlo::numeric {

float sine(float x);
float cosine(float x);
float arctangent(float x);
float squareRoot(float x);

// sine(x) then cosine(x), with the same results and diagnostics.
struct SineCosine {
  float sine;
  float cosine;
};
SineCosine sineAndCosine(float x);

inline constexpr unsigned kSineCosineLimitBits = 0x4948ED80u;  // 823000.0

}  // namespace vexlo::numeric
