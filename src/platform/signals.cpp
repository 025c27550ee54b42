#include "platform/signals.h"

#include <signal.h>

#include <initializer_list>

namespace vexlo::platform {
namespace {

bool held = false;
sigset_t maskBeforeHold;

// Every signal, less those whose default action does not end the process
// (they need no holding, and a terminal stop stays possible) and the
// processor faults. The C library keeps its own signals out of any mask.
sigset_t terminationSignals() {
  sigset_t signals;
  sigfillset(&signals);
  for (int kept : {SIGCHLD, SIGCONT, SIGURG, SIGWINCH, SIGTSTP, SIGTTIN, SIGTTOU, SIGSTOP, SIGKILL,
                   SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS})
    sigdelset(&signals, kept);
  return signals;
}

}  // namespace

void ignoreFileSizeSignal() { signal(SIGXFSZ, SIG_IGN); }
void ignoreBrokenPipeSignal() { signal(SIGPIPE, SIG_IGN); }

void holdTerminationSignals() {
  if (held) return;
  const sigset_t termination = terminationSignals();
  if (sigprocmask(SIG_BLOCK, &termination, &maskBeforeHold) == 0) held = true;
}

void releaseTerminationSignals() {
  if (!held) return;
  held = false;
  sigprocmask(SIG_SETMASK, &maskBeforeHold, nullptr);
}

}  // namespace vexlo::platform
