/*
 * Turns one refused call, as the year's computation recorded it, into a raised diagnostic carrying
 * the refused argument.
 */
#include "run/refused_calls.h"

#include <optional>

#include "diagnostics/diagnostics.h"

namespace vexlo::run {

void endRunOnRejection(const Rejection& rejection) {
  using diagnostics::Diagnostic;
  // Whatever is not the square root falls to the sine and cosine diagnostic, a newly added
  // GuardedFunction too.
  const Diagnostic number = rejection.function == GuardedFunction::squareRoot
                                ? Diagnostic::kSquareRootArgument
                                : Diagnostic::kSineCosineArgument;
  diagnostics::endRunOn({number,
                         {diagnostics::Parameter::ofReal(rejection.argument)},
                         std::nullopt,
                         diagnostics::Statement::kNone});
}

}  // namespace vexlo::run
