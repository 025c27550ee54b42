/*
 * Forwards each function to its solar counterpart, handing the guarded ones a shared handler that
 * turns a refused argument into a diagnostic; arctangent alone passes none.
 */
#include "numeric/elementary.h"

#include "diagnostics/diagnostics.h"
#include "solar/elementary.h"

namespace vexlo::numeric {
namespace {

using diagnostics::Diagnostic;

// Every value but squareRoot falls to the sine and cosine diagnostic, so a new guarded function
// needs its own case here.
Diagnostic diagnosticFor(GuardedFunction function) {
  return function == GuardedFunction::squareRoot ? Diagnostic::kSquareRootArgument
                                                 : Diagnostic::kSineCosineArgument;
}

// The run ends here unless the ignore mode lets it go on with the NaN.
float endRunOnArgument(GuardedFunction function, float argument) {
  diagnostics::endRunOn({diagnosticFor(function),
                         {diagnostics::Parameter::ofReal(argument)},
                         std::nullopt,
                         diagnostics::Statement::kNone});
  // Reached only when endRunOn returns; the handler's value then serves as the refused call's
  // result.
  return solar::correctiveResult();
}

}  // namespace

float sine(float x) { return solar::sine(x, endRunOnArgument); }
float cosine(float x) { return solar::cosine(x, endRunOnArgument); }
float arctangent(float x) { return solar::arctangent(x); }
float squareRoot(float x) { return solar::squareRoot(x, endRunOnArgument); }

SineCosine sineAndCosine(float x) {
  // solar's pair is a separate type, hence the copy by field.
  const solar::SineCosine both = solar::sineAndCosine(x, endRunOnArgument);
  return {both.sine, both.cosine};
}

void endRunOnRejection(const Rejection& rejection) {
  // Only the diagnostic matters here, so the returned NaN is dropped.
  endRunOnArgument(rejection.function, rejection.argument);
}

}  // namespace vexlo::numeric
