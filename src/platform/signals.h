#pragma once
// Signals the report depends on. A file-size limit must be a failed write,
// not a killed process; and a signal that would end the process while the
// report is being written waits until the report is whole and closed.

namespace vexlo::platform {

// For the whole run: a write beyond the file-size limit fails with EFBIG.
void ignoreFileSizeSignal();
// For the whole run: a write to a pipe whose reader has gone fails with
// EPIPE, so the run can still make its report safe.
void ignoreBrokenPipeSignal();

// Holds back every signal whose default action ends the process and that
// can be held back, except the processor faults (SIGSEGV, SIGBUS, SIGILL,
// SIGFPE, SIGTRAP, SIGSYS): a fault raised while its signal is blocked
// kills the process at once, past the fault guard. A second call while
// they are held does nothing.
void holdTerminationSignals();
// Restores the mask found by holdTerminationSignals: a signal that arrived
// meanwhile takes its usual effect now.
void releaseTerminationSignals();

}  // namespace vexlo::platform
