// Runs that share one working directory: each final report is one run's
// whole report. A run holds the report under an exclusive lock only while
// it writes it (a second run waits, then writes its own whole report),
// never while it waits at the prompt; and a run that finds no report never
// empties one that another run has written meanwhile.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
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

// Holds the report's lock from another process until it is let go.
class LockHolder {
 public:
  explicit LockHolder(const std::string& report) {
    int held[2];
    int release[2];
    EXPECT_EQ(pipe2(held, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(release, O_CLOEXEC), 0);
    pid_ = fork();
    if (pid_ == 0) {
      close(release[1]);
      const int fd = open(report.c_str(), O_RDWR);
      if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
      if (write(held[1], "h", 1) != 1) _exit(1);
      char byte = 0;
      while (read(release[0], &byte, 1) < 0 && errno == EINTR) {
      }
      _exit(0);  // the lock goes with the descriptor
    }
    close(held[1]);
    close(release[0]);
    release_ = release[1];
    char byte = 0;
    holding_ = pid_ > 0 && read(held[0], &byte, 1) == 1;
    close(held[0]);
  }
  ~LockHolder() {
    if (release_ >= 0) letGo();
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool holding() const { return holding_; }
  // The holder's exit status once it has let the lock go.
  int letGo() {
    close(release_);
    release_ = -1;
    return waitForExit(pid_);
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool holding_ = false;
};

// Whether the run sleeps with the report open for writing. With all its
// input there, it can only be waiting for the report's lock.
bool waitsWithTheReportOpen(pid_t pid, const std::string& report) {
  if (!isSleeping(pid)) return false;
  std::error_code error;
  const std::filesystem::path target = std::filesystem::canonical(report, error);
  const std::filesystem::path descriptors = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(descriptors, error)) {
    if (std::filesystem::read_symlink(entry.path(), error) == target) return true;
  }
  return false;
}

// Reads the run's standard error from `fd` into `got` until it holds
// `until`, or to its end when `until` is empty. Only a run that writes
// nothing for a long while is given up on, which `got` then shows.
void readStandardError(int fd, std::string& got, const std::string& until = "") {
  char buffer[512];
  while (until.empty() || got.find(until) == std::string::npos) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 30000) <= 0) {
      got += "[nothing more for 30 s]";
      return;
    }
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return;
    got.append(buffer, static_cast<std::size_t>(n));
  }
}

// Another process holds the report's lock. A run that keeps meeting it says
// so once, writes nothing while it waits, and completes as usual when the
// lock is let go; a run that meets the lock and has it at a later try,
// within the half second it waits silently, says nothing. The holder lets
// go on what the run does, never after a time of its own.
TEST(SharedDirectory, ARunBehindAnotherProcesssLockSaysItWaits) {
  const struct {
    const char* name;
    bool letGoOnceItSaysSo;  // else as soon as it has met the lock
  } cases[] = {{"let go once the run says it waits", true},
               {"let go once the run has met the lock", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    const std::string work = scratch.path() + "/work";
    ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
    const std::string report = work + "/VEXLO.OUT";
    writeFile(report, olderReport200000());
    LockHolder holder(report);
    ASSERT_TRUE(holder.holding()) << "the holder did not take the lock";

    // The run's standard error is a FIFO read here as it is written; its
    // reader is there before the run opens it, so neither open waits.
    const std::string errFifo = scratch.path() + "/err";
    ASSERT_EQ(mkfifo(errFifo.c_str(), 0600), 0);
    const int err = open(errFifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(err, 0);
    int input[2];
    ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
    const pid_t pid = startInDirectory(work, input[0], errFifo);
    close(input[0]);
    ASSERT_EQ(write(input[1], "45\n", 3), 3);
    close(input[1]);

    std::string said;
    if (c.letGoOnceItSaysSo) {
      readStandardError(err, said, kWaitLine);
      EXPECT_EQ(printable(said), printable(kWaitLine));
      EXPECT_TRUE(readWholeFile(report) == olderReport200000())
          << "the report was written while another held its lock";
    } else {
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!waitsWithTheReportOpen(pid, report) && std::chrono::steady_clock::now() < giveUp)
        usleep(200);
      EXPECT_TRUE(waitsWithTheReportOpen(pid, report)) << "the run never met the held lock";
    }
    EXPECT_EQ(holder.letGo(), 0);
    readStandardError(err, said);
    close(err);
    EXPECT_EQ(waitForExit(pid), 3);
    EXPECT_EQ(printable(said), printable((c.letGoOnceItSaysSo ? kWaitLine : "") + kNotice));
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
