/*
 * Builds the openings of the file-failure message, each left inside an open parenthesis that the
 * template closes after the unit.
 */
#include "diagnostics/causes.h"

#include <cstring>

#include "diagnostics/diagnostics.h"

namespace vexlo::diagnostics {

std::string failedCallCause(const platform::FileFailure& failure) {
  // Without the protecting bytes a low-level call's name is folded with the message.
  const std::string operation =
      failure.lowLevel ? std::string(failure.operation) : protect(failure.operation);
  return std::string(std::strerror(failure.error)) + " (" + operation +
         ", ERRNO=" + std::to_string(failure.error) + ", ";
}

std::string failedLibraryCallCause(std::string_view call) {
  return "An " + protect("I/O") + " error was detected (" + protect("C") +
         " library=" + std::string(call) + ", ";
}

std::string readOnlyCause() { return "PERMISSION DENIED ("; }

}  // namespace vexlo::diagnostics
