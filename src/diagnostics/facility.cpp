// The diagnostics facility: the run-wide state (exit status word, counts,
// settings) and the raising of diagnostics.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "diagnostics/catalogue.h"
#include "diagnostics/diagnostics.h"
#include "diagnostics/message.h"
#include "platform/standard_streams.h"

namespace vexlo::diagnostics {
namespace {

constexpr std::string_view kMainRoutine = "_MAIN__";

struct State {
  Settings settings;
  int exitStatus = 0;
  int total = 0;
  bool ending = false;
  bool noticeInProgress = false;
  int copyFd = -1;
  RequestObserver observer = nullptr;
};

State& state() {
  static State s;
  return s;
}

platform::TextOutput& diagnosticStream() {
  const Settings& s = state().settings;
  if (s.diagnosticUnit != 0 && s.diagnosticUnit == s.outputUnit) return platform::standardOutput();
  return platform::standardError();
}

void copyLine(const std::string& line) {
  const int fd = state().copyFd;
  if (fd < 0) return;
  std::string bytes;
  for (char c : line) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  platform::writeAll(fd, bytes.data(), bytes.size());
}

// One line (line feeds inside start new ones) on the diagnostic unit and
// the copy file. False when the diagnostic unit did not take it.
bool emitLine(std::string line) {
  line += '\n';
  platform::TextOutput& stream = diagnosticStream();
  bool written = stream.endPendingLine() && stream.write(line) && stream.flush();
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
        printedParameter(p, p.kind == Parameter::Kind::Unit ? unitName(p) : std::nullopt));
  std::string line = foldCase(joinTemplate(entry.pieces, printed));
  capitalise(line);
  return line;
}

// Writes the message and what goes with it. Whether the lines could be
// written changes nothing about how the diagnostic ends the run.
void printMessage(const CatalogueEntry& entry, const Request& request) {
  if (!emitLine(composeCatalogued(entry, request))) return;
  if ((entry.flags & kShowsRecord) && request.record) {
    const InputRecord& record = *request.record;
    if (record.offending) emitLine(positionLine(record.offending->position));
    emitLine(std::string(record.chars));
    if (record.offending) emitLine(markerLine(record.offending->offset));
  }
  if ((entry.flags & kTraceback) && !state().ending) emitLine(tracebackLine(kMainRoutine));
}

bool shouldPrint(const CatalogueEntry& entry) {
  if (entry.severity < state().settings.minimumPrintSeverity) return false;
  return (entry.flags & kPrintAlways) || occurrenceCount(entry) < entry.printLimit;
}

}  // namespace

void raise(const Request& request) {
  State& s = state();
  if (s.observer) s.observer(request);
  if (s.noticeInProgress) return;
  const CatalogueEntry* entry = findEntry(request.number);
  if (entry == nullptr) entry = findEntry(22);  // an uncatalogued number is a failed call of ours
  if (s.settings.ignoreMode) {
    if (entry->stopCount == 1 && !s.ending) throw RunEnd{};
    return;
  }
  raiseExitStatus(entry->severity);
  if (shouldPrint(*entry)) printMessage(*entry, request);
  std::uint8_t& count = occurrenceCount(*entry);
  if (count < 255) ++count;
  ++s.total;
  if (!s.ending) throw RunEnd{};
}

void raiseStartupWarning(int number) {
  State& s = state();
  if (s.settings.ignoreMode) return;
  const SeriesNineHundred* warning = findSeriesNineHundred(number);
  if (warning == nullptr) return;
  std::string line = identifier(number, warning->severity) + foldCase(warning->text);
  capitalise(line, 11);
  emitLine(line);
  raiseExitStatus(warning->severity);
}

void outOfMemory() {
  static const char kLine[] =
      "jwe0911i-u A work area cannot be reserved because of insufficient area. \r\n";
  platform::writeAll(2, kLine, sizeof kLine - 1);
  state().exitStatus = 16;
  platform::standardOutput().flush();
  _exit(16);
}

void writeLine(std::string_view text, bool fold) {
  std::string line = fold ? foldCase(text) : std::string(text);
  if (fold) capitalise(line);
  emitLine(std::move(line));
}

void configure(const Settings& settings) {
  State& s = state();
  s.settings = settings;
  if (s.copyFd >= 0) close(s.copyFd);
  s.copyFd = -1;
  if (settings.copyFile)
    s.copyFd = open(settings.copyFile->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0664);
}

const Settings& settings() { return state().settings; }
int copyFileDescriptor() { return state().copyFd; }
int diagnosticDescriptor() { return diagnosticStream().fd(); }

int exitStatus() { return state().exitStatus; }
void setExitStatus(int status) { state().exitStatus = status; }
void raiseExitStatus(int severity) { state().exitStatus = std::max(state().exitStatus, severity); }

void markEnding() { state().ending = true; }
bool isEnding() { return state().ending; }
void setNoticeInProgress(bool on) { state().noticeInProgress = on; }
int totalCount() { return state().total; }

void resetForTesting() {
  State& s = state();
  if (s.copyFd >= 0) close(s.copyFd);
  s = State{};
  resetCatalogue();
}

void setRequestObserverForTesting(RequestObserver observer) { state().observer = observer; }

}  // namespace vexlo::diagnostics
