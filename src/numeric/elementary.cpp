#include "numeric/elementary.h"

#include "diagnostics/diagnostics.h"
#include "solar/elementary.h"

namespace vexlo::numeric {
namespace {

int diagnosticNumber(GuardedFunction function) {
  return function == GuardedFunction::squareRoot ? kSquareRootDiagnostic : kSineCosineDiagnostic;
}

float rejected(GuardedFunction function, float argument) {
  diagnostics::raise(
      {diagnosticNumber(function), {diagnostics::Parameter::ofReal(argument)}, std::nullopt, 0});
  return solar::correctiveResult();
}

}  // namespace

float sine(float x) { return solar::sine(x, rejected); }
float cosine(float x) { return solar::cosine(x, rejected); }
float arctangent(float x) { return solar::arctangent(x); }
float squareRoot(float x) { return solar::squareRoot(x, rejected); }

SineCosine sineAndCosine(float x) {
  const solar::SineCosine both = solar::sineAndCosine(x, rejected);
  return {both.sine, both.cosine};
}

void raiseRejection(const Rejection& rejection) {
  rejected(rejection.function, rejection.argument);
}

}  // namespace vexlo::numeric
