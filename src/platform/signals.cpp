#include "platform/signals.h"

#include <signal.h>

#include <initializer_list>

namespace vexlo::platform {
namespace {

bool held = false;
sigset_t maskBeforeHold;

}  // namespace

void ignoreFileSizeSignal() { signal(SIGXFSZ, SIG_IGN); }

void holdTerminationSignals() {
  if (held) return;
  sigset_t termination;
  sigemptyset(&termination);
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaddset(&termination, signal);
  if (sigprocmask(SIG_BLOCK, &termination, &maskBeforeHold) == 0) held = true;
}

void releaseTerminationSignals() {
  if (!held) return;
  held = false;
  sigprocmask(SIG_SETMASK, &maskBeforeHold, nullptr);
}

}  // namespace vexlo::platform
