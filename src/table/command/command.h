#pragma once
// The vexlo-table command as a whole: options, latitudes in order, rows on
// standard output, messages on standard error, and the exit status:
//   0  success
//   1  a failure while running: a polar day under --polar=stop, a read error
//      on standard input, a write error on standard output
//   2  a usage error: an unknown option or a bad value, a bad latitude or grid
// Rows for the latitudes before an error are written, none after.
#include <string_view>

namespace vexlo::table {

inline constexpr int kSuccess = 0;
inline constexpr int kFailure = 1;
inline constexpr int kUsageError = 2;

int runCommand(int argc, char** argv);

// One line on standard error, "vexlo-table: " in front.
void writeMessage(std::string_view text);

}  // namespace vexlo::table
