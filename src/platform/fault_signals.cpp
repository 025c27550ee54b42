#include "platform/fault_signals.h"

#include <pthread.h>
#include <signal.h>

namespace vexlo::platform {
namespace {

FaultHandler faultHandler = nullptr;
FaultHook hookBeforeDefault = nullptr;

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL};
constexpr int kOtherFaultSignals[] = {SIGFPE, SIGTRAP, SIGSYS};

// Inside the signal handler: built without the sanitizers' checks, which are
// not async-signal-safe.
__attribute__((no_sanitize("address", "undefined"))) void onFault(int signal, siginfo_t* info,
                                                                  void*) {
  ProcessorFault fault;
  fault.illegalInstruction = signal == SIGILL;
  // A signal sent by a process (si_code 0 or below) carries no fault address.
  if (info->si_code > 0) fault.address = info->si_addr;
  faultHandler(fault);
}

__attribute__((no_sanitize("address", "undefined"))) void onOtherFault(int signal) {
  hookBeforeDefault();
  raise(signal);  // the handler was reset to the default on entry
}

}  // namespace

void runFaultHandlersOn(void* stack, std::size_t size) {
  stack_t alternate{};
  alternate.ss_sp = stack;
  alternate.ss_size = size;
  sigaltstack(&alternate, nullptr);
}

void catchProcessorFaults(FaultHandler handler, FaultHook beforeDefault) {
  faultHandler = handler;
  hookBeforeDefault = beforeDefault;
  struct sigaction action {};
  action.sa_sigaction = onFault;
  sigemptyset(&action.sa_mask);
  // SA_NODEFER lets a fault inside the handler reach it again (and be
  // reported as a second fault) instead of killing the process.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigset_t faults;
  sigemptyset(&faults);
  for (int signal : kFaultSignals) {
    sigaction(signal, &action, nullptr);
    sigaddset(&faults, signal);
  }
  struct sigaction other {};
  other.sa_handler = onOtherFault;
  sigemptyset(&other.sa_mask);
  other.sa_flags = SA_ONSTACK | SA_NODEFER | SA_RESETHAND;
  for (int signal : kOtherFaultSignals) {
    sigaction(signal, &other, nullptr);
    sigaddset(&faults, signal);
  }
  pthread_sigmask(SIG_UNBLOCK, &faults, nullptr);
}

}  // namespace vexlo::platform
