#pragma once
// The single-precision elementary functions of the daily computation.
// Sine, cosine and square root guard their argument: a rejected one raises
// a diagnostic and, when the run goes on (ignore mode), gives the quiet NaN
// 0x7FC00000. Results are computed in double precision from the exact
// argument and rounded once, by the same functions the daily computation
// uses.
#include "vexlo/solar.h"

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

// The diagnostic for a call the daily computation found refused: 202 for
// sine and cosine, 226 for square root, with the argument as parameter.
// Returns only when the run goes on (ignore mode).
void endRunOnRejection(const Rejection& rejection);

}  // namespace vexlo::numeric
