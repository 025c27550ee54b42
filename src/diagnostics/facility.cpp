// The diagnostics facility: the run-wide state (exit status word, counts,
// settings) and the raising of diagnostics.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

#include "diagnostics/catalogue.h"
#include "diagnostics/diagnostics.h"
#include "diagnostics/message.h"
#include "platform/descriptors.h"
#include "platform/files.h"
#include "platform/standard_streams.h"

namespace vexlo::diagnostics {
namespace {

// The 911 line as standard error receives it, composed while there is
// memory to compose it.
std::string outOfMemoryBytes() {
  const UncountedMessage& message = *findUncountedMessage(Diagnostic::kOutOfMemory);
  // The line goes out through a raw descriptor write that bypasses the text stream, so its line
  // end is converted here, in advance.
  return platform::textStreamBytes(
      standardStyleLine(message.number, message.severity, message.pieces) + '\n');
}

// The struct does not close copyFd when it is destroyed or overwritten; configure() and
// resetForTesting() close it by hand first.
struct State {
  Settings settings;
  int exitStatus = 0;
  // Empty until endCall() runs; holds the status that endCall() replaced.
  std::optional<int> statusBeforeEndCall;
  int total = 0;
  std::array<std::uint8_t, kCatalogueSize> occurrences{};  // by catalogue index
  bool ending = false;
  bool noticeInProgress = false;
  int copyFd = -1;
  RequestObserver observer = nullptr;
  std::string outOfMemoryLine = outOfMemoryBytes();
};

// Built on the first call, which also composes the 911 line, so that call has to come while memory
// can still be allocated.
State& state() {
  static State s;
  return s;
}

platform::TextOutput& diagnosticStream() {
  const Settings& s = state().settings;
  // Unit 0 selects standard error even if outputUnit is 0 too.
  if (s.diagnosticUnit != 0 && s.diagnosticUnit == s.outputUnit) return platform::standardOutput();
  return platform::standardError();
}

void copyLine(const std::string& line) {
  const int fd = state().copyFd;
  if (fd < 0) return;
  const std::string bytes = platform::textStreamBytes(line);
  platform::writeAll(fd, bytes.data(), bytes.size());
}

// One line (line feeds inside start new ones) on the diagnostic unit and
// the copy file. False when the diagnostic unit did not take it.
bool emitLine(std::string line) {
  line += '\n';
  platform::TextOutput& stream = diagnosticStream();
  bool written = stream.endPendingLine() && stream.write(line) && stream.flush();
  // The copy file gets the line even when the stream refused it, and a failed copy does not affect
  // the result.
  copyLine(line);
  return written && !stream.isMissing();
}

// The file a unit parameter's connection names, shown with the file-name
// setting only.
UnitName unitName(const Parameter& unit) {
  if (!state().settings.fileNameSetting || unit.fileName.empty()) return std::nullopt;
  return std::string_view(unit.fileName);
}

std::string composeCatalogued(const CatalogueEntry& entry, const Request& request) {
  std::vector<std::string> printed;
  printed.reserve(request.parameters.size());
  for (const Parameter& p : request.parameters)
    printed.push_back(
        printedParameter(p, p.kind == Parameter::Kind::unit ? unitName(p) : std::nullopt));
  return messageLine(entry.pieces, printed);
}

// Writes the message and what goes with it. Whether the lines could be
// written changes nothing about how the diagnostic ends the run.
void printMessage(const CatalogueEntry& entry, const Request& request) {
  // When the diagnostic unit refuses the message line, the record and traceback are skipped for
  // the copy file as well.
  if (!emitLine(composeCatalogued(entry, request))) return;
  if ((entry.flags & kShowsRecord) && request.record) {
    const InputRecord& record = *request.record;
    if (record.offending) emitLine(positionLine(record.offending->position));
    emitLine(std::string(record.chars));
    if (record.offending) emitLine(markerLine(record.offending->offset));
  }
  if ((entry.flags & kTraceback) && !state().ending) emitLine(tracebackLine(kMainRoutine));
}

std::uint8_t& occurrenceCount(const CatalogueEntry& entry) {
  return state().occurrences[indexOf(entry)];
}

bool shouldPrint(const CatalogueEntry& entry) {
  // Severity is tested first, so kPrintAlways lifts the print limit but not the minimum severity.
  // The count is read before endRunOn() increments it: with a limit of 10, counts 0 to 9 print and
  // the eleventh occurrence is silent.
  if (entry.severity < state().settings.minimumPrintSeverity) return false;
  return (entry.flags & kPrintAlways) || occurrenceCount(entry) < entry.printLimit;
}

}  // namespace

void endRunOn(const Request& request) {
  State& s = state();
  if (s.observer) s.observer(request);
  if (s.noticeInProgress) return;
  const CatalogueEntry* entry = findEntry(request.number);
  // An uncatalogued number is a failed call of ours.
  if (entry == nullptr) entry = findEntry(Diagnostic::kFileFailure);
  // In the ignore mode nothing is printed or counted and the exit status is not raised; only a
  // stop count of 1 still ends the run.
  if (s.settings.ignoreMode) {
    if (entry->stopCount == 1) {
      if (!s.ending) throw RunEnd{};
      // Undoes endCall(): if the status was 0 and endCall(8) made it 8, it returns to 0, the
      // status that throwing before the end call would have left.
      if (s.statusBeforeEndCall) s.exitStatus = *s.statusBeforeEndCall;
    }
    return;
  }
  raiseExitStatus(entry->severity);
  if (shouldPrint(*entry)) printMessage(*entry, request);
  std::uint8_t& count = occurrenceCount(*entry);
  // Held at 255, since wrapping to 0 would bring the entry back under its print limit and make it
  // print again.
  if (count < 255) ++count;
  ++s.total;
  // Thrown last, so the message, count and status are in place before unwinding starts. During the
  // end sequence the call returns instead.
  if (!s.ending) throw RunEnd{};
}

void reportStartupWarning(Diagnostic number) {
  State& s = state();
  if (s.settings.ignoreMode) return;
  const UncountedMessage* warning = findUncountedMessage(number);
  if (warning == nullptr) return;
  emitLine(standardStyleLine(number, warning->severity, warning->pieces));
  raiseExitStatus(warning->severity);
}

void endRunOutOfMemory() {
  State& s = state();
  // Only bytes composed earlier are written, so reporting the lack of memory needs no new line to
  // be built.
  platform::writeAll(platform::kStandardErrorDescriptor, s.outOfMemoryLine.data(),
                     s.outOfMemoryLine.size());
  s.exitStatus = kUnrecoverable;
  // Flushed by hand because the immediate exit skips the end sequence.
  platform::standardOutput().flush();
  platform::exitImmediately(kUnrecoverable);
}

void writeLine(std::string_view text, bool fold) {
  std::string line = fold ? foldCase(text) : std::string(text);
  if (fold) capitalise(line);
  emitLine(std::move(line));
}

void configure(const Settings& settings) {
  State& s = state();
  s.settings = settings;
  if (s.copyFd >= 0) platform::closeDescriptor(s.copyFd);
  // Cleared so that a configuration without a copy file cannot leave the closed descriptor in use.
  // Counts and exit status survive a new configuration.
  s.copyFd = -1;
  if (settings.copyFile) s.copyFd = platform::openForAppending(settings.copyFile->c_str());
}

int copyFileDescriptor() { return state().copyFd; }
int diagnosticDescriptor() { return diagnosticStream().fd(); }

bool ignoreMode() { return state().settings.ignoreMode; }

int exitStatus() { return state().exitStatus; }
void setExitStatusForTesting(int status) { state().exitStatus = status; }
void raiseExitStatus(Severity severity) {
  // The status only rises here: after 12, a warning of 4 leaves it at 12.
  state().exitStatus = std::max(state().exitStatus, static_cast<int>(severity));
}
void endCall(int status) {
  State& s = state();
  // Saved before the overwrite, which, unlike raiseExitStatus(), may lower the status.
  s.statusBeforeEndCall = s.exitStatus;
  s.exitStatus = status;
}

void markEnding() { state().ending = true; }
bool isEndingForTesting() { return state().ending; }
void setNoticeInProgress(bool on) { state().noticeInProgress = on; }
int totalCountForTesting() { return state().total; }

void resetForTesting() {
  State& s = state();
  if (s.copyFd >= 0) platform::closeDescriptor(s.copyFd);
  // Also drops the observer and composes the 911 line afresh.
  s = State{};
}

void setRequestObserverForTesting(RequestObserver observer) { state().observer = observer; }

}  // namespace vexlo::diagnostics
