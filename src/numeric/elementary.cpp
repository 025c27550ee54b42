#include "numeric/elementary.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "diagnostics/diagnostics.h"

namespace vexlo::numeric {
namespace {

float correctiveResult() { return std::bit_cast<float>(0x7FC00000u); }

using diagnostics::Diagnostic;

// The run ends here unless the ignore mode lets it go on with the NaN.
float endRunOnArgument(Diagnostic number, float argument) {
  diagnostics::endRunOn({number,
                         {diagnostics::Parameter::ofReal(argument)},
                         std::nullopt,
                         diagnostics::Statement::kNone});
  return correctiveResult();
}

// The limit is tested on the magnitude bits, so infinities and every NaN fail.
bool withinSineCosineDomain(float x) {
  return (std::bit_cast<std::uint32_t>(x) & 0x7FFFFFFFu) < kSineCosineLimitBits;
}

}  // namespace

float sine(float x) {
  if (!withinSineCosineDomain(x)) return endRunOnArgument(Diagnostic::kSineCosineArgument, x);
  return static_cast<float>(std::sin(static_cast<double>(x)));
}

float cosine(float x) {
  if (!withinSineCosineDomain(x)) return endRunOnArgument(Diagnostic::kSineCosineArgument, x);
  return static_cast<float>(std::cos(static_cast<double>(x)));
}

SineCosine sineAndCosine(float x) {
  // Below 1 in magnitude one sincos call gives the very bits of the two
  // separate calls, for every single-precision argument, at about the cost
  // of one.
  if (!(std::fabs(x) < 1.0f)) {
    const float s = sine(x);
    return {s, cosine(x)};
  }
  double s = 0.0;
  double c = 0.0;
  ::sincos(static_cast<double>(x), &s, &c);
  return {static_cast<float>(s), static_cast<float>(c)};
}

// atan(x) is the two-argument arctangent of (x, 1.0), taken directly.
float arctangent(float x) { return static_cast<float>(std::atan(static_cast<double>(x))); }

float squareRoot(float x) {
  if (x > 0.0f) return static_cast<float>(std::sqrt(static_cast<double>(x)));
  if (x < 0.0f) return endRunOnArgument(Diagnostic::kSquareRootArgument, x);
  return 0.0f;  // either zero, or a NaN
}

}  // namespace vexlo::numeric
