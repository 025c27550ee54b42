#pragma once
// The signals of the processor faults, for the fault guard: the handlers run
// on a stack of their own, so that they still run when the stack has run
// out, and a fault inside a handler reaches it again.
#include <cstddef>
#include <cstdint>

namespace vexlo::platform {

// What a fault handler learns of the fault.
struct ProcessorFault {
  bool illegalInstruction = false;  // SIGILL; otherwise SIGSEGV or SIGBUS
  // The address that faulted; null when a process sent the signal.
  const void* address = nullptr;
};

using FaultHandler = void (*)(const ProcessorFault& fault);
using FaultHook = void (*)();

// The handlers run on `size` bytes from `stack`, which must live as long as
// they are installed.
void runFaultHandlersOn(void* stack, std::size_t size);

// SIGSEGV, SIGBUS and SIGILL go to `handler`, which must not return.
// SIGFPE, SIGTRAP and SIGSYS, which have no message of their own, call
// `beforeDefault` once and then take their default action, as they would
// without it. All six are unblocked: a fault raised while its signal is
// blocked would kill the process past the handlers. `handler` and
// `beforeDefault` run inside a signal handler.
void catchProcessorFaults(FaultHandler handler, FaultHook beforeDefault);

// The lowest address the main thread's stack may grow down to, 0 when it is
// not known: a fault just below it is the stack running out. Called on the
// main thread, before any fault.
std::uintptr_t mainStackLow();

}  // namespace vexlo::platform
