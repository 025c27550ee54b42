#pragma once

namespace vexlo::run {

// The whole run from start-up to the exit status: start-up, the run proper,
// then the end sequence that every run passes through.
int runProgram(int argc, const char* const* argv);

}  // namespace vexlo::run
