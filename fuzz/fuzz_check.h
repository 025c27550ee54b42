#pragma once
// How the fuzz targets of vexlo-table's readers stop on a broken invariant:
// the line of the check goes to standard error, then a trap, which libFuzzer
// reports as a crash and keeps the input for. (clang 14 has no
// std::source_location; its builtins give the caller's place.)
#include <cstdio>

namespace vexlo::fuzz {

[[noreturn]] inline void fail(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  std::fprintf(stderr, "invariant broken: %s:%d\n", file, line);
  __builtin_trap();
}

inline void check(bool condition, const char* file = __builtin_FILE(),
                  int line = __builtin_LINE()) {
  if (!condition) fail(file, line);
}

}  // namespace vexlo::fuzz
