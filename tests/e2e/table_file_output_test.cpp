// vexlo-table with its standard output a regular file, where each large
// write has its blocks taken first: the file holds the bytes a pipe gets,
// for any number of jobs, after whatever the file held when it appends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/table_expectations.h"

namespace e2e {
namespace {

// Runs vexlo-table with standard output `path` opened with `flags`, and
// standard input and error /dev/null; its wait status.
int runIntoFile(const std::vector<std::string>& args, const std::string& path, int flags) {
  TableCommandLine command(args);
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(path.c_str(), flags, 0644);
    const int devNull = open("/dev/null", O_RDWR);
    if (out < 0 || devNull < 0) _exit(127);
    dup2(out, 1);
    dup2(devNull, 0);
    dup2(devNull, 2);
    execv(command.argv()[0], command.argv());
    _exit(127);
  }
  int status = -1;
  waitpid(pid, &status, 0);
  return status;
}

TEST(TableFileOutput, HoldsThePipesBytesForAnyNumberOfJobs) {
  const std::vector<std::string> grid = {"--grid=-90:90:0.5"};
  const Result piped = run(tableRun(grid));
  ASSERT_EQ(piped.exitCode, 0) << piped.describe();
  const std::string before = "what the file held\n";
  const struct {
    const char* jobs;
    int flags;
    std::string before;
  } cases[] = {
      {"--jobs=1", O_WRONLY | O_CREAT | O_TRUNC, ""},
      {"--jobs=3", O_WRONLY | O_CREAT | O_TRUNC, ""},
      {"--jobs=8", O_WRONLY | O_CREAT | O_TRUNC, ""},
      {"--jobs=8", O_WRONLY | O_APPEND, before},
  };
  ScratchDirectory scratch;
  const std::string path = scratch.path() + "/grid.csv";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.jobs) + (c.before.empty() ? "" : ", appended"));
    writeFile(path, c.before);
    std::vector<std::string> args = {c.jobs};
    args.insert(args.end(), grid.begin(), grid.end());
    const int status = runIntoFile(args, path, c.flags);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string got = readWholeFile(path);
    EXPECT_EQ(got.size(), c.before.size() + piped.out.size());
    EXPECT_TRUE(got == c.before + piped.out);
  }
}

}  // namespace
}  // namespace e2e
