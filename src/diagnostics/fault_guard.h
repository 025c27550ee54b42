#pragma once
// The processor-fault guard: signal handlers for SIGSEGV, SIGBUS and SIGILL
// that report the fault with its message line, the traceback line and the
// diagnostics summary, then leave the process with exit status 240. The
// completion notice and the rest of the end sequence do not run. A report
// being written is first cut back to the complete records on disk. SIGFPE,
// SIGTRAP and SIGSYS only cut the report back and then take their default
// action.
//
// The handler only calls write(2), open(2), lseek(2), fstat(2),
// ftruncate(2) and _exit(2); every text it writes is composed when the
// guard is installed.

namespace vexlo::diagnostics {

inline constexpr int kFaultExitStatus = 240;
// The fault lines could be written neither on the diagnostic unit nor on the
// console.
inline constexpr int kFaultReportLostStatus = 16;

// Installs the handlers on an alternate signal stack. Must be called on the
// program's only thread, whose stack bounds tell a stack overflow from any
// other invalid access.
// diagnosticFd: where the fault lines go (2, or 1 when the diagnostics were
// moved to standard output). copyFd: the copy file, or -1 for none.
void installFaultGuard(int diagnosticFd, int copyFd);

// Called by the handler once it has taken charge of a fault, before any line
// is written; a test makes it fault again to reach the second-fault path.
using FaultHook = void (*)();
void setFaultHookForTesting(FaultHook hook);

// The device written when the lines cannot go to the diagnostic unit and
// standard error is not available either ("/dev/tty" normally).
void setConsoleDeviceForTesting(const char* path);

}  // namespace vexlo::diagnostics
