#pragma once
// The diagnostics facility: every failure of the program is handed here as a
// numbered request. In stop-at-first-error mode the facility raises the exit
// status word, writes the message and traceback on the diagnostic unit and
// ends the run by throwing RunEnd, which the run catches to perform its end
// sequence. Only the ignore mode (and the end sequence itself) returns to
// the failing operation, which then goes on with its corrective behaviour.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexlo::diagnostics {

// Marks a protected span in a message text: printed as it stands, not folded.
inline constexpr char kProtect = '\xFF';

enum Severity : int16_t { kInfo = 0, kWarning = 4, kError = 8, kSerious = 12, kUnrecoverable = 16 };

struct Parameter {
  enum class Kind { Real, Unit, Text };
  Kind kind = Kind::Text;
  float real = 0.0f;
  int unit = 0;
  std::string text;
  // Unit: the name of the file the unit is connected to, empty for none. It
  // goes with the connection the failing statement works on, not with the
  // number: standard input known by the report's number is no such file.
  std::string fileName = {};

  static Parameter ofReal(float value) { return {Kind::Real, value, 0, {}}; }
  static Parameter ofUnit(int unit) { return {Kind::Unit, 0.0f, unit, {}}; }
  static Parameter ofUnitConnectedTo(int unit, std::string fileName) {
    return {Kind::Unit, 0.0f, unit, {}, std::move(fileName)};
  }
  static Parameter ofText(std::string text) { return {Kind::Text, 0.0f, 0, std::move(text)}; }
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
// stay the caller's: they are used while the request is raised, never
// copied, so a request for each of a line's bad characters costs no copy of
// the line. An observer that keeps a request must copy them.
struct InputRecord {
  std::string_view chars;
  std::optional<OffendingCharacter> offending;
};

struct Request {
  int number = 0;
  std::vector<Parameter> parameters;
  std::optional<InputRecord> record;
  int statement = 0;
};

// Thrown when a diagnostic ends the run; carries nothing, the exit status
// word is kept by the facility.
struct RunEnd {};

// Raises a catalogued diagnostic. Returns only in the ignore mode (for a
// kind whose stop count is not 1) or while the run is already ending.
void raise(const Request& request);

// Raises a diagnostic of the 900 series (909): written in the standard
// style, never counted, always returns.
void raiseStartupWarning(int number);

// Out of memory for one of the program's own buffers: the 911 line straight
// to standard error and exit status 16, without the end sequence.
[[noreturn]] void outOfMemory();

// Writes one line (a line feed inside starts a new one) on the diagnostic
// unit and to the copy file; folded or as it stands.
void writeLine(std::string_view text, bool fold);

struct Settings {
  int minimumPrintSeverity = kWarning;
  bool ignoreMode = false;
  int diagnosticUnit = 0;
  int outputUnit = 6;  // the unit number standard output is known by
  std::optional<std::string> copyFile;
  bool fileNameSetting = false;
};
// Applies the settings; a named copy file is opened for appending here.
void configure(const Settings& settings);
const Settings& settings();
// The descriptors the fault guard writes its lines to (-1: no copy file).
int diagnosticDescriptor();
int copyFileDescriptor();

int exitStatus();
void setExitStatus(int status);
void raiseExitStatus(int severity);

// The end sequence: marks the run as ending, so that diagnostics raised by its
// steps are printed without traceback and never end the run again.
void markEnding();
bool isEnding();
// While the completion notice is written every diagnostic is ignored.
void setNoticeInProgress(bool on);

int totalCount();

// Restores the state of a fresh process (for tests).
void resetForTesting();

// Tests watch every request handed to raise(), before it is processed.
using RequestObserver = void (*)(const Request&);
void setRequestObserverForTesting(RequestObserver observer);

}  // namespace vexlo::diagnostics
