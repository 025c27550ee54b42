// Runs that share one working directory: each final report is one run's
// whole report. A run holds the report under an exclusive lock only while
// it writes it (a second run waits, then writes its own whole report),
// never while it waits at the prompt; and a run that finds no report never
// empties one that another run has written meanwhile.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/expectations.h"
#include "e2e/harness.h"

namespace e2e {
namespace {

// ------------------------------------------------------- many real pairs

struct Pair {
  pid_t pids[2];
  int inputs[2];  // the write ends of their standard input
};

// Both runs of a pair wait at the prompt; then both latitudes arrive at
// once, so that the two reports are computed and written at the same time.
Pair startPair(const std::string& work, const std::string errs[2]) {
  Pair pair{};
  for (int run = 0; run < 2; ++run) {
    int ends[2];
    EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
    pair.pids[run] = startInDirectory(work, ends[0], errs[run]);
    close(ends[0]);
    pair.inputs[run] = ends[1];
  }
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!(isSleeping(pair.pids[0]) && isSleeping(pair.pids[1])) &&
         std::chrono::steady_clock::now() < giveUp)
    usleep(200);
  return pair;
}

void release(Pair& pair, const char* const latitudes[2]) {
  for (int run = 0; run < 2; ++run)
    EXPECT_GT(write(pair.inputs[run], latitudes[run], strlen(latitudes[run])), 0);
  for (int fd : pair.inputs) close(fd);
}

// Pairs of runs (latitudes 45 and -30) in one directory, one pair after the
// other; every other pair finds no report and creates it, the others
// overwrite the last pair's.
TEST(SharedDirectory, ConcurrentPairsLeaveOneRunsWholeReport) {
  constexpr int kPairs = 300;
  const std::string& north = completeReportFor("45\n");
  const std::string& south = completeReportFor("-30\n");
  ScratchDirectory scratch;
  const std::string work = scratch.path() + "/work";
  ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
  const std::string report = work + "/VEXLO.OUT";
  const std::string errs[2] = {scratch.path() + "/a.err", scratch.path() + "/b.err"};

  int mixed = 0, badStatus = 0, badStderr = 0, northLast = 0;
  std::ostringstream firstFailures;
  for (int pair = 0; pair < kPairs; ++pair) {
    if (pair % 2 == 0) unlink(report.c_str());
    // Which run gets which latitude changes every other pair.
    const char* const latitudes[2] = {pair % 4 < 2 ? "45\n" : "-30\n",
                                      pair % 4 < 2 ? "-30\n" : "45\n"};
    Pair started = startPair(work, errs);
    release(started, latitudes);
    const int statuses[2] = {waitForExit(started.pids[0]), waitForExit(started.pids[1])};
    const std::string bytes = readWholeFile(report);
    const bool whole = bytes == north || bytes == south;
    northLast += bytes == north;
    mixed += !whole;
    for (int run = 0; run < 2; ++run) {
      badStatus += statuses[run] != 3;
      badStderr += readWholeFile(errs[run]) != kNotice;
    }
    if ((!whole || statuses[0] != 3 || statuses[1] != 3) && firstFailures.tellp() < 2000) {
      firstFailures << "pair " << pair << ": statuses " << statuses[0] << " and " << statuses[1]
                    << ", report of " << bytes.size() << " bytes"
                    << (whole ? "" : ", neither run's whole report") << "\n";
    }
  }
  EXPECT_EQ(mixed, 0) << firstFailures.str();
  EXPECT_EQ(badStatus, 0) << firstFailures.str();
  EXPECT_EQ(badStderr, 0) << "standard error other than the completion notice";
  RecordProperty("pairs whose final report is the northern one", northLast);
}

// ------------------------------------------------- one race at a time

const std::string kWaitLine = "vexlo: waiting for another run to finish writing VEXLO.OUT\r\n";

// The first run writes slowly; the second, started once the first has
// begun writing, waits for it (about a second: it says so) and then writes
// its own whole report.
TEST(SharedDirectory, SecondRunWaitsForTheFirstToFinishWriting) {
  REQUIRE_STRACE();
  Scenario scenario = pipedInput("45\n");
  scenario.env = {{"fu15bf", "2"}};
  scenario.existing = {ExistingReport::Kind::file, olderReport200000(), 0644, {}};
  scenario.straceOptions = {"-P", "VEXLO.OUT",   "-P", "{report}",
                            "-e", "trace=write", "-e", "inject=write:delay_exit=40000"};
  scenario.script = {waitForReport(kHeaderOnly), startBeside("-30\n")};
  Result r = run(scenario);
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 3) << r.describe();
  EXPECT_EQ(r.err, kNotice);
  ASSERT_EQ(r.besideRuns.size(), 1u);
  EXPECT_EQ(r.besideRuns[0].exitCode, 3);
  EXPECT_EQ(r.besideRuns[0].err, kWaitLine + kNotice);
  EXPECT_TRUE(sameReportAs(r.report.bytes, "-30\n"));
}

// Another process holds the report's lock for a while: a run that waits
// for it says so once, after about half a second, and then completes as
// usual; a run that waits less says nothing.
TEST(SharedDirectory, ARunBehindAnotherProcesssLockSaysItWaits) {
  const struct {
    int holdMilliseconds;
    bool said;
  } cases[] = {{1500, true}, {100, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("held for " + std::to_string(c.holdMilliseconds) + " ms");
    ScratchDirectory scratch;
    const std::string work = scratch.path() + "/work";
    ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
    const std::string report = work + "/VEXLO.OUT";
    writeFile(report, olderReport200000());
    int held[2];
    ASSERT_EQ(pipe2(held, O_CLOEXEC), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
      const int fd = open(report.c_str(), O_RDWR);
      if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
      if (write(held[1], "h", 1) != 1) _exit(1);
      usleep(static_cast<useconds_t>(c.holdMilliseconds) * 1000);
      _exit(0);
    }
    close(held[1]);
    char byte = 0;
    ASSERT_EQ(read(held[0], &byte, 1), 1) << "the holder did not take the lock";
    close(held[0]);
    int input[2];
    ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
    const std::string err = scratch.path() + "/err";
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = startInDirectory(work, input[0], err);
    close(input[0]);
    ASSERT_EQ(write(input[1], "45\n", 3), 3);
    close(input[1]);
    EXPECT_EQ(waitForExit(pid), 3);
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(waitForExit(holder), 0);
    EXPECT_GE(waited, std::chrono::milliseconds(c.holdMilliseconds));
    EXPECT_EQ(printable(readWholeFile(err)), printable((c.said ? kWaitLine : "") + kNotice));
    EXPECT_TRUE(sameReportAs(readWholeFile(report), "45\n"));
  }
}

// A run waiting for its latitude holds nothing: another run in the same
// directory completes meanwhile.
TEST(SharedDirectory, RunAtThePromptDoesNotHoldTheReport) {
  Scenario scenario;
  scenario.input = Input::livePipe;
  scenario.script = {expectRunning(200), startBeside("-30\n"), awaitBeside(),
                     expectRunning(0),   type("45\n"),         closeInput()};
  scenario.timeout = std::chrono::seconds(10);
  Result r = run(scenario);
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.runningChecks, (std::vector<bool>{true, true}));
  EXPECT_EQ(r.exitCode, 3) << r.describe();
  ASSERT_EQ(r.besideRuns.size(), 1u);
  EXPECT_EQ(r.besideRuns[0].exitCode, 3);
  EXPECT_TRUE(sameReportAs(r.report.bytes, "45\n"));
}

// The connection finds no report, and before it creates one another run
// writes a whole report there (strace holds the creating open back). The
// creation then finds the file and leaves it as it is.
TEST(SharedDirectory, ConnectionRacingAFinishedRunKeepsItsReport) {
  REQUIRE_STRACE();
  const struct {
    const char* input;
    int exitCode;
    const char* finalReportOf;
  } cases[] = {{"", 12, "45\n"}, {"-30\n", 3, "-30\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("input \"") + printable(c.input) + "\"");
    Scenario scenario = pipedInput(c.input);
    scenario.straceOptions = {
        "-P", "VEXLO.OUT",    "-P", "{report}",
        "-e", "trace=openat", "-e", "inject=openat:delay_enter=1500000:when=1"};
    // strace logs the held-back open as it begins: the look-up has found
    // nothing by then.
    scenario.script = {waitForTrace("openat(AT_FDCWD, \"VEXLO.OUT\""), startBeside("45\n"),
                       awaitBeside(), expectRunning(0)};
    Result r = run(scenario);
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.runningChecks, std::vector<bool>{true})
        << "the other run must end while this one is held back";
    ASSERT_EQ(r.besideRuns.size(), 1u);
    EXPECT_EQ(r.besideRuns[0].exitCode, 3);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.describe();
    EXPECT_TRUE(sameReportAs(r.report.bytes, c.finalReportOf));
  }
}

}  // namespace
}  // namespace e2e
