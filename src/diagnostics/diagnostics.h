#pragma once
// The diagnostics facility: every failure of the program is handed here as a
// numbered request.
//
// One way of failing, everywhere: a failure is never returned to the caller
// as a code. The failing code calls an entry point whose name says that the
// run may end there: endRunOn() below. In stop-at-first-error mode the call
// writes the message and traceback and ends the run by throwing RunEnd,
// which unwinds to the run's end sequence, so the failing operation never
// continues. It returns only
// when the run goes on past the failure (the ignore mode, or a failure
// raised by the end sequence itself); the code after the call is the
// operation's corrective behaviour. Unwinding, rather than exiting where the
// failure is found, lets every end of the run close the report file and
// write the completion notice through the same end sequence.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/numbers.h"

namespace vexlo::diagnostics {

// Marks a protected span in a message text: printed as it stands, not folded.
inline constexpr char kProtect = '\xFF';

inline std::string protect(std::string_view text) {
  std::string result;
  result.reserve(text.size() + 2);
  result += kProtect;
  result += text;
  result += kProtect;
  return result;
}

struct Parameter {
  enum class Kind { real, unit, text };
  Kind kind = Kind::text;
  float real = 0.0f;
  int unit = 0;
  std::string text;
  // Unit: the name of the file the unit is connected to, empty for none. It
  // goes with the connection the failing statement works on, not with the
  // number: standard input known by the report's number is no such file.
  std::string fileName = {};

  static Parameter ofReal(float value) { return {Kind::real, value, 0, {}}; }
  static Parameter ofUnit(int unit) { return {Kind::unit, 0.0f, unit, {}}; }
  static Parameter ofUnitConnectedTo(int unit, std::string fileName) {
    return {Kind::unit, 0.0f, unit, {}, std::move(fileName)};
  }
  static Parameter ofText(std::string text) { return {Kind::text, 0.0f, 0, std::move(text)}; }
};

// The offending character of an input record: `offset` counts the
// characters in front of it in the record shown (the marker stands under
// it), `position` those in front of it in the whole input line. They differ
// when a long line is shown by the piece that holds the character.
struct OffendingCharacter {
  std::size_t offset = 0;
  std::uint64_t position = 0;
};

// The input record an input-conversion diagnostic concerns. Its characters
// stay the caller's: they are used while the request is handled, never
// copied, so a request for each of a line's bad characters costs no copy of
// the line. An observer that keeps a request must copy them.
struct InputRecord {
  std::string_view chars;
  std::optional<OffendingCharacter> offending;
};

struct Request {
  Diagnostic number{};
  std::vector<Parameter> parameters;
  std::optional<InputRecord> record;
  Statement statement = Statement::kNone;
};

// Thrown when a diagnostic ends the run; carries nothing, the exit status
// word is kept by the facility.
struct RunEnd {};

// Reports a catalogued diagnostic and ends the run (throws RunEnd). Returns
// only in the ignore mode (for a kind whose stop count is not 1) or while
// the run is already ending.
void endRunOn(const Request& request);

// The start-up warning (909): written in the standard style, never counted;
// the run goes on.
void reportStartupWarning(Diagnostic number);

// Out of memory for one of the program's own buffers: the 911 line straight
// to standard error and exit status 16, without the end sequence. The line
// is composed before it can be needed.
[[noreturn]] void endRunOutOfMemory();

// Writes one line (a line feed inside starts a new one) on the diagnostic
// unit and to the copy file; folded or as it stands.
void writeLine(std::string_view text, bool fold);

struct Settings {
  Severity minimumPrintSeverity = kWarning;
  bool ignoreMode = false;
  int diagnosticUnit = 0;
  int outputUnit = 6;  // the unit number standard output is known by
  std::optional<std::string> copyFile;
  bool fileNameSetting = false;
};
// Applies the settings; a named copy file is opened for appending here.
void configure(const Settings& settings);
// Whether a diagnostic lets the run go on with the corrective result.
bool ignoreMode();
// The descriptors the fault guard writes its lines to (-1: no copy file).
int diagnosticDescriptor();
int copyFileDescriptor();

int exitStatus();
void setExitStatusForTesting(int status);
void raiseExitStatus(Severity severity);
// The end call of a normal run: the exit status word becomes `status`. In
// the ignore mode a diagnostic that would end the run, raised while the end
// sequence runs (the report could not be completed at its close), takes the
// end call back: the run ends with the status the same failure gives at any
// earlier point.
void endCall(int status);

// The end sequence: marks the run as ending, so that diagnostics raised by its
// steps are printed without traceback and never end the run again.
void markEnding();
bool isEndingForTesting();
// While the completion notice is written every diagnostic is ignored.
void setNoticeInProgress(bool on);

int totalCountForTesting();

// Restores the state of a fresh process (for tests).
void resetForTesting();

// Tests watch every request handed to endRunOn(), before it is processed.
using RequestObserver = void (*)(const Request&);
void setRequestObserverForTesting(RequestObserver observer);

}  // namespace vexlo::diagnostics
