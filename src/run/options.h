#pragma once
// Run-time options: option lists after "-Wl" or "/Wl" in the environment
// variable RUNOPTS and on the command line. Reading them is a pure function
// of the two texts; the run applies the result to each subsystem.
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "diagnostics/numbers.h"

namespace vexlo::run {

struct RunOptions {
  bool echo = false;                                                   // Op
  diagnostics::Severity minimumPrintSeverity = diagnostics::kWarning;  // l with i, w, e, s
  bool ignoreMode = false;                                             // Re
  int diagnosticUnit = 0;                                              // m
  std::optional<std::string> copyFile;                                 // Rm:name
  bool fileNameSetting = false;                                        // E
  bool faultHandler = true;                                            // i switches it off
  bool keepAwakeSuppressed = false;                                    // Ra
  bool lineFeedOnlyAllUnits = false;                                   // b alone
  std::set<long long> lineFeedOnlyUnits;  // b with unit numbers, adding up
  int inputUnit = 5;                      // r
  int outputUnit = 6;                     // p
  bool olderStyleReads = false;           // X7 on, X9 off

  bool lineFeedOnlyFor(int unit) const {
    return lineFeedOnlyAllUnits || lineFeedOnlyUnits.count(unit) != 0;
  }

  bool operator==(const RunOptions&) const = default;
};

struct OptionReading {
  RunOptions options;
  bool valid = true;       // decided by the last option or list examined
  std::string echoRecord;  // every accepted option's text, each followed by a tab
  // Bytes set aside for the echo record: 1024 at first, one more step of
  // 1024 whenever the next entry would not fit.
  std::size_t echoCapacity = 0;
};

inline constexpr std::size_t echoCapacityStep = 1024;

// runopts: the value of RUNOPTS, or nullopt when it is unset.
// commandLine: the command-line text as built by commandLineText().
OptionReading readOptions(std::optional<std::string_view> runopts, std::string_view commandLine);

// The text the option scanner reads from the command line: argv[0] skipped,
// then one blank in front of each further argument.
std::string commandLineText(int argc, const char* const* argv);

// The two echo lines ("specified run-time options" and the entries separated
// by tabs), each ended by a line feed; empty when there is nothing to echo.
std::string echoText(const OptionReading& reading);

}  // namespace vexlo::run
