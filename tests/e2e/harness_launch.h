// The launch's parts that the scripted session uses: the descriptors of a
// run and the child that becomes the program.
#pragma once

#include <string>
#include <vector>

#include "e2e/harness.h"

namespace e2e::detail {

// Exit codes of the child when it could not get as far as the program.
inline constexpr int kExecFailed = 127;
inline constexpr int kSetupFailed = 126;

void setNonBlocking(int fd);

// Descriptors of one run: what the child gets as 0, 1, 2, and the parent's ends.
struct Plumbing {
  int childSide[3] = {-1, -1, -1};
  int inputWriter = -1;  // Pipe and LivePipe
  int outReader = -1;
  int errReader = -1;
  int master = -1;
  int slave = -1;
  std::vector<int> childOnly;  // closed in the parent after fork
};

inline bool usesTerminal(const Scenario& scenario) {
  return scenario.input == Input::terminal || scenario.out == Output::terminal ||
         scenario.err == Output::terminal;
}

Plumbing plumb(const Scenario& scenario, const std::string& root);

// Everything the child needs, built before fork so that the child only
// makes system calls.
struct ChildLaunch {
  std::string program;  // what is executed: the program or its wrapper
  std::vector<std::string> argStrings;
  std::vector<std::string> envStrings;
  std::vector<char*> argv;
  std::vector<char*> envp;
  std::string workDir;
};

// The command line: [setpriv ...] [strace ...] program args.
ChildLaunch prepareLaunch(const Scenario& scenario, const std::string& workDir,
                          const std::string& program, const std::string& tracePath,
                          const Plumbing& p);

// In the child after fork: its session, descriptors, signals and limits,
// then the program.
[[noreturn]] void childMain(const Scenario& scenario, const Plumbing& p, const ChildLaunch& launch);

}  // namespace e2e::detail
