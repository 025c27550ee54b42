#pragma once
// What the processor-fault handler needs to leave the report whole: the
// report's descriptor and where its last complete record on disk ends. The
// writer keeps both up to date as the buffer goes out; the handler can then
// cut the file back with one async-signal-safe call.
#include <cstdint>

namespace vexlo::report {

// From the first bytes that reach the file until it is closed.
void armFaultCutBack(int fd, std::uint64_t completeRecordsEnd);
void disarmFaultCutBack();

// Called from a signal handler: cuts the armed report back to its complete
// records. Does nothing when nothing is armed.
void cutBackAfterFault();

}  // namespace vexlo::report
