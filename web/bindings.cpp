// The page's entry into vexlo-table: the command itself, run on an argument
// list the page builds from its options. Its standard output and standard
// error reach the page through capture.js, so the page gets the very bytes
// the program writes.
#include <pthread.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

#include "table/command/command.h"

// emscripten's C library without threads has no default thread attributes;
// the table asks for them only to size the stacks of threads that the page
// never starts.
extern "C" int pthread_getattr_default_np(pthread_attr_t*) { return ENOSYS; }
extern "C" int pthread_setattr_default_np(const pthread_attr_t*) { return ENOSYS; }

// `args` holds `count` arguments, each ended by a NUL; the result is the
// program's exit status.
extern "C" int vexlo_table(const char* args, int count) {
  std::vector<std::string> words;
  words.reserve(static_cast<std::size_t>(count) + 1);
  words.emplace_back("vexlo-table");
  for (int i = 0; i < count; ++i) {
    words.emplace_back(args);
    args += words.back().size() + 1;
  }
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return vexlo::table::runCommand(static_cast<int>(words.size()), argv.data());
}
