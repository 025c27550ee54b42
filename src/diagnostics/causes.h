#pragma once
// The cause texts diagnostic 22 shows in front of its unit, one for each way
// a call of the file layer can fail. The text is the request's first
// parameter and is folded like the rest of the message.
#include <string>
#include <string_view>

#include "platform/files.h"

namespace vexlo::diagnostics {

// A file service or a low-level call failed: the system's text for the
// error number, the call's name (protected for a file service) and the
// number, as in "No space left on device (WriteFile, ERRNO=28, ".
std::string failedCallCause(const platform::FileFailure& failure);

// A standard-library stream call failed: "An I/O error was detected (C
// library=fgets, ".
std::string failedLibraryCallCause(std::string_view call);

// The file to be written may not be written: "PERMISSION DENIED (".
std::string readOnlyCause();

}  // namespace vexlo::diagnostics
