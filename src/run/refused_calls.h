#pragma once
// The diagnostic of a call the daily computation refused: 202 for the sine
// and cosine, 226 for the square root, with the argument, bit for bit, as
// its parameter. The library records the refusal and goes on with the quiet
// NaN 0x7FC00000; the report run raises it at the place of the call.
//   {GuardedFunction::sine, 1, 1.0e6f} gives diagnostic 202 with 1.0e6
//   (0x49742400); {GuardedFunction::squareRoot, 172, -0.25f} gives 226.
#include "vexlo/solar.h"

namespace vexlo::run {

// Returns only when the run goes on (ignore mode).
void endRunOnRejection(const Rejection& rejection);

}  // namespace vexlo::run
