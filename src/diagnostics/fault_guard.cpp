// The processor-fault guard: handlers for SIGSEGV, SIGBUS and SIGILL on an
// alternate signal stack (and for SIGFPE, SIGTRAP and SIGSYS, which only
// cut the report back). Every line a fault can bring is composed from the
// catalogue when the guard is installed; the handler cuts a report being
// written back to its complete records, tells the kind of fault and copies
// the prepared bytes out with write(2).
#include "diagnostics/fault_guard.h"

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/catalogue.h"
#include "diagnostics/message.h"
#include "platform/descriptors.h"
#include "platform/fault_cut_back.h"
#include "platform/fault_signals.h"
#include "platform/write_all.h"

namespace vexlo::diagnostics {
namespace {

// One output line with its CR LF (the diagnostic unit is a text stream),
// composed before any fault can happen so that the handler only copies bytes.
struct Line {
  char bytes[128];
  std::size_t size = 0;

  void set(std::string_view text) {
    size = std::min(text.size(), sizeof bytes - 2);
    std::memcpy(bytes, text.data(), size);
    bytes[size++] = '\r';
    bytes[size++] = '\n';
  }
};

enum FaultKind { kAccessViolation, kStackOverflow, kIllegalInstruction, kFaultKinds };

// The parameter of the fault line, by kind (the spelling is the system's).
constexpr std::string_view kExceptionCodes[kFaultKinds] = {
    "EXCEPTION_ACCESS_VIOLATION",
    "EXCEPTION_STACK_OVERFLOW",
    "EXCEPTION_ILLIGAL_INSTRUCTION",
};

// Completes the summary title, printed as it stands.
constexpr std::string_view kLanguageName = "C++";

// The kernel keeps a gap of 256 pages (stack_guard_gap) below the stack. An
// overflowing frame faults in that gap, or, when the stack size is unlimited,
// at the bottom of the region the thread library reports, just above the
// mapping that bounds it. The slack covers a large frame stepping over the
// edge at once.
constexpr std::uintptr_t kStackGuardGap = std::uintptr_t{1} << 20;
constexpr std::uintptr_t kFrameSlack = std::uintptr_t{256} << 10;
constexpr std::uintptr_t kOverflowZone = kStackGuardGap + kFrameSlack;

constexpr std::size_t kSummaryLines = 4;
constexpr std::size_t kReportLines = 2 + kSummaryLines;

struct Guard {
  int diagnosticFd = platform::kStandardErrorDescriptor;
  int copyFd = -1;
  std::uintptr_t stackLow = 0;  // 0 when the stack bounds are unknown
  Line faultLines[kFaultKinds];
  Line traceback;
  Line summary[kSummaryLines];
  Line secondFault;
  char consoleDevice[256] = "/dev/tty";
  FaultHook hook = nullptr;
};

Guard guard;
volatile sig_atomic_t handlingFault = 0;

// The handler must still run when the fault is the stack running out.
alignas(16) char alternateStack[128 * 1024];

// A fault is the first and only diagnostic counted when it is reported, so
// the summary lists entry 19 once, with a total of one.
void composeTexts() {
  const CatalogueEntry& fault = *findEntry(Diagnostic::kAbnormalTermination);
  for (int kind = 0; kind < kFaultKinds; ++kind) {
    const std::string code[] = {protect(kExceptionCodes[kind])};
    guard.faultLines[kind].set(standardStyleLine(fault.number, fault.severity, fault.pieces, code));
  }
  guard.traceback.set(tracebackLine(kMainRoutine));
  const Occurrences counted[] = {{fault.number, fault.severity, 1}};
  const std::vector<std::string> summary = summaryLines(kLanguageName, counted, 1);
  for (std::size_t i = 0; i < kSummaryLines && i < summary.size(); ++i)
    guard.summary[i].set(summary[i]);
  const UncountedMessage& second = *findUncountedMessage(Diagnostic::kSecondFault);
  guard.secondFault.set(standardStyleLine(second.number, second.severity, second.pieces));
}

// Everything below runs inside the signal handler, through the platform's
// async-signal-safe calls only: write(2), open(2), close(2), _exit(2) and
// the report's cut-back (lseek(2), fstat(2), ftruncate(2)). It is built without sanitizer checks,
// whose run-time is not async-signal-safe and whose clean-up before _exit expects the thread's own
// stack, not the alternate one.
#define VEXLO_IN_SIGNAL_HANDLER __attribute__((no_sanitize("address", "undefined")))

VEXLO_IN_SIGNAL_HANDLER
bool writeLines(int fd, const Line* const* lines, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (!platform::writeAll(fd, lines[i]->bytes, lines[i]->size)) return false;
  }
  return true;
}

// The console is standard error, or the terminal device when standard error
// is the descriptor that just failed or cannot be written either.
VEXLO_IN_SIGNAL_HANDLER
bool writeToConsole(const Line* const* lines, std::size_t count, int failedFd) {
  constexpr int kStandardError = platform::kStandardErrorDescriptor;
  if (failedFd != kStandardError && writeLines(kStandardError, lines, count)) return true;
  const int terminal = platform::openDeviceForAppending(guard.consoleDevice);
  if (terminal < 0) return false;
  const bool written = writeLines(terminal, lines, count);
  platform::closeDescriptor(terminal);
  return written;
}

VEXLO_IN_SIGNAL_HANDLER
bool isStackOverflowAddress(const void* address) {
  if (guard.stackLow == 0) return false;
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  const std::uintptr_t lowest = guard.stackLow > kOverflowZone ? guard.stackLow - kOverflowZone : 0;
  return at >= lowest && at < guard.stackLow + kOverflowZone;
}

VEXLO_IN_SIGNAL_HANDLER
FaultKind classify(const platform::ProcessorFault& fault) {
  if (fault.illegalInstruction) return kIllegalInstruction;
  if (fault.address != nullptr && isStackOverflowAddress(fault.address)) return kStackOverflow;
  return kAccessViolation;
}

[[noreturn]] VEXLO_IN_SIGNAL_HANDLER void reportFault(FaultKind kind) {
  const Line* const lines[kReportLines] = {&guard.faultLines[kind], &guard.traceback,
                                           &guard.summary[0],       &guard.summary[1],
                                           &guard.summary[2],       &guard.summary[3]};
  int status = kFaultExitStatus;
  if (!writeLines(guard.diagnosticFd, lines, kReportLines) &&
      !writeToConsole(lines, kReportLines, guard.diagnosticFd)) {
    status = kFaultReportLostStatus;
  }
  if (guard.copyFd >= 0) writeLines(guard.copyFd, lines, kReportLines);
  platform::exitImmediately(status);
}

VEXLO_IN_SIGNAL_HANDLER
void onFault(const platform::ProcessorFault& fault) {
  if (handlingFault) {
    platform::cutBackAfterFault();
    const Line* const line[] = {&guard.secondFault};
    writeToConsole(line, 1, -1);
    platform::exitImmediately(kFaultExitStatus);
  }
  handlingFault = 1;
  // The report first: whatever happens to the lines, it keeps its complete
  // records and nothing after them.
  platform::cutBackAfterFault();
  if (guard.hook != nullptr) guard.hook();
  reportFault(classify(fault));
}

// The other processor faults have no message of their own, and the
// signals that stand for them cannot be held back while the report is
// written. The report is cut back as for the faults above, then the signal
// takes its default action, as it would without the guard.
VEXLO_IN_SIGNAL_HANDLER
void beforeOtherFault() { platform::cutBackAfterFault(); }

}  // namespace

void installFaultGuard(int diagnosticFd, int copyFd) {
  guard.diagnosticFd = diagnosticFd;
  guard.copyFd = copyFd;
  guard.stackLow = platform::mainStackLow();
  composeTexts();
  platform::runFaultHandlersOn(alternateStack, sizeof alternateStack);
  platform::catchProcessorFaults(onFault, beforeOtherFault);
}

void setFaultHookForTesting(FaultHook hook) { guard.hook = hook; }

void setConsoleDeviceForTesting(const char* path) {
  std::strncpy(guard.consoleDevice, path, sizeof guard.consoleDevice - 1);
  guard.consoleDevice[sizeof guard.consoleDevice - 1] = '\0';
}

}  // namespace vexlo::diagnostics
