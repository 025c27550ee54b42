#include "platform/fault_signals.h"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__GLIBC__)
// The start-up frame of the main thread, recorded by the C library.
extern "C" void* __libc_stack_end;
#endif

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

// What the thread library reports; on the main thread it reads the process's
// memory map, which costs more than the rest of start-up together.
std::uintptr_t threadLibraryStackLow() {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
  void* low = nullptr;
  std::size_t size = 0;
  const int result = pthread_attr_getstack(&attributes, &low, &size);
  pthread_attr_destroy(&attributes);
  return result == 0 ? reinterpret_cast<std::uintptr_t>(low) : 0;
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

// The stack may grow down from its top by the stack size limit. Its top is
// the end of the page that holds the start-up frame, as the thread library
// counts it; the arguments and environment above that are a few pages at
// most, well inside the slack the fault guard allows. Without a limit the
// bound is the mapping below the stack, which only the thread library knows.
std::uintptr_t mainStackLow() {
#if defined(__GLIBC__)
  rlimit limit{};
  if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t top =
        (reinterpret_cast<std::uintptr_t>(__libc_stack_end) & ~(page - 1)) + page;
    if (limit.rlim_cur < top) return (top - limit.rlim_cur) & ~(page - 1);
  }
#endif
  return threadLibraryStackLow();
}

}  // namespace vexlo::platform
