#pragma once
// Signals the report depends on. A file-size limit must be a failed write,
// not a killed process; and a request to terminate that arrives while the
// report is being written waits until the report is whole and closed.

namespace vexlo::platform {

// For the whole run: a write beyond the file-size limit fails with EFBIG.
void ignoreFileSizeSignal();

// Holds back SIGTERM, SIGINT, SIGHUP and SIGQUIT; a second call while they
// are held does nothing.
void holdTerminationSignals();
// Restores the mask found by holdTerminationSignals: a signal that arrived
// meanwhile takes its usual effect now.
void releaseTerminationSignals();

}  // namespace vexlo::platform
