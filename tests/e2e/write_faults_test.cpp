// The report while it is being written: termination signals and processor
// faults that arrive in the middle of it, and single calls that fail the
// way a disk or a file system can make them fail. strace slows the writes
// down or makes one call fail; every other part of the run is real.
//
// Whatever happens, VEXLO.OUT is its old content, or exactly complete
// records of this run, or this run's whole report.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "e2e/expectations.h"
#include "e2e/harness.h"

namespace e2e {
namespace {

const std::string& fullReport() { return completeReportFor("45\n"); }

// strace sees the report by its name and, once open, by its descriptor
// (whose path it resolves absolutely).
std::vector<std::string> onTheReport(std::vector<std::string> options) {
  std::vector<std::string> all = {"-P", "VEXLO.OUT", "-P", "{report}"};
  all.insert(all.end(), options.begin(), options.end());
  return all;
}

// Every write of the report returns 50 ms late; with a 2 KiB buffer the
// report goes out in 25 writes over more than a second.
Scenario slowedWriting() {
  Scenario scenario = pipedInput("45\n");
  scenario.env = {{"fu15bf", "2"}};
  scenario.existing = {ExistingReport::Kind::file, olderReport200000(), 0644, {}};
  scenario.straceOptions =
      onTheReport({"-e", "trace=write", "-e", "inject=write:delay_exit=50000"});
  scenario.noCoreDump = true;
  return scenario;
}

// ------------------------------------------------ signals while writing

// A run whose report is being written (slowly) when `signalNumber` comes:
// it ends by the signal, at its default action, with nothing on standard
// error.
Result signalledWhileWriting(int signalNumber) {
  Scenario scenario = slowedWriting();
  scenario.script = {waitForReport(kHeaderOnly), sendSignal(signalNumber)};
  Result r = run(scenario);
  [&] {
    ASSERT_FALSE(r.timedOut) << r.describe();
    ASSERT_TRUE(r.scriptFailures.empty()) << r.describe();
  }();
  EXPECT_FALSE(r.exited) << r.describe();
  EXPECT_EQ(r.signal, signalNumber) << r.describe();
  EXPECT_EQ(r.err, "");
  return r;
}

// The signal waits until the report is whole and closed, then has its
// usual effect: no completion notice, no exit status of the program's own.
TEST(WriteFaults, TerminationSignalWhileWritingWaitsForTheWholeReport) {
  REQUIRE_STRACE();
  for (int signalNumber : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                           SIGPROF, SIGXCPU, SIGPWR, SIGSTKFLT, SIGABRT, SIGIO, SIGRTMIN + 3}) {
    SCOPED_TRACE(strsignal(signalNumber));
    const Result r = signalledWhileWriting(signalNumber);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_TRUE(sameReportAs(r.report.bytes, "45\n"));
  }
}

// A real processor-time limit (as `ulimit -t` or `prlimit --cpu` sets it)
// reached while the report is written: SIGXCPU comes from the kernel at a
// clock tick, and waits like any other ending signal. The program first
// spends over a second reading a long latitude line, then, with every
// write of the report after the first refused with EINTR for a while
// (it tries again at once), keeps running while the limit is set.
TEST(WriteFaults, ProcessorTimeLimitReachedWhileWritingWaitsForTheWholeReport) {
  REQUIRE_STRACE();
  if (kProgramIsSanitized) GTEST_SKIP() << "too slow for the sanitized program";
  Scenario scenario = pipedInput("45 ");
  scenario.generatedInput = {{std::string(1 << 20, 'z'), 3072}, {"\n"}};
  scenario.env = {{"fu15bf", "2"}};
  scenario.existing = {ExistingReport::Kind::file, olderReport200000(), 0644, {}};
  scenario.straceOptions = onTheReport(
      {"-f", "--seccomp-bpf", "-e", "trace=write", "-e", "inject=write:error=EINTR:when=2..65000"});
  scenario.noCoreDump = true;
  scenario.timeout = std::chrono::seconds(120);
  scenario.script = {waitForReport(kHeaderOnly), limitCpuTime(1)};
  Result r = run(scenario);
  ASSERT_FALSE(r.timedOut) << r.describe();
  ASSERT_TRUE(r.scriptFailures.empty()) << r.describe();
  EXPECT_FALSE(r.exited) << r.describe();
  EXPECT_EQ(r.signal, SIGXCPU) << r.describe();
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(sameReportAs(r.report.bytes, "45\n"));
}

// Ctrl-C typed on the terminal reaches the whole foreground process group;
// strace itself holds it off, the program gets it.
TEST(WriteFaults, CtrlCWhileWritingWaitsForTheWholeReport) {
  REQUIRE_STRACE();
  Scenario scenario = slowedWriting();
  scenario.input = Input::terminal;
  scenario.out = Output::terminal;
  scenario.script = {waitFor(kPromptOnTerminal), type("45\n"), waitForReport(kHeaderOnly),
                     type("\x03")};
  Result r = run(scenario);
  ASSERT_FALSE(r.timedOut) << r.describe();
  ASSERT_TRUE(r.scriptFailures.empty()) << r.describe();
  EXPECT_FALSE(r.exited) << r.describe();
  EXPECT_EQ(r.signal, SIGINT) << r.describe();
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(sameReportAs(r.report.bytes, "45\n"));
}

// Once the report is closed the signals act at once again: here while the
// completion notice waits for Enter.
TEST(WriteFaults, TerminationSignalAfterTheReportActsAtOnce) {
  for (int signalNumber : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signalNumber));
    Scenario scenario;
    scenario.input = Input::terminal;
    scenario.out = Output::terminal;
    scenario.err = Output::terminal;
    scenario.existing = {ExistingReport::Kind::file, olderReport200000(), 0644, {}};
    scenario.script = {waitFor(kPromptOnTerminal), type("45\n"),
                       waitFor("Press Enter to Continue.\r\n"), expectRunning(100),
                       sendSignal(signalNumber)};
    scenario.timeout = std::chrono::seconds(10);
    Result r = run(scenario);
    ASSERT_FALSE(r.timedOut) << r.describe();
    ASSERT_EQ(r.runningChecks, std::vector<bool>{true}) << "must be waiting for Enter";
    EXPECT_FALSE(r.exited) << r.describe();
    EXPECT_EQ(r.signal, signalNumber) << r.describe();
    EXPECT_TRUE(sameReportAs(r.report.bytes, "45\n"));
  }
}

// ---------------------------------------------- a fault while writing

// The fault guard cuts the report back to the complete records that had
// reached the file before it leaves with 240: nothing of the older report
// stays after them.
TEST(WriteFaults, ProcessorFaultWhileWritingKeepsTheCompleteRecords) {
  REQUIRE_STRACE();
  for (int signalNumber : {SIGSEGV, SIGBUS, SIGILL}) {
    SCOPED_TRACE(strsignal(signalNumber));
    Scenario scenario = slowedWriting();
    scenario.script = {waitForReport(kHeaderOnly), sendSignal(signalNumber)};
    Result r = run(scenario);
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, 240) << r.describe();
    EXPECT_TRUE(r.err.starts_with("jwe0019i-u The program was terminated abnormally"))
        << r.describe();
    EXPECT_EQ(r.err.find("Program Completed"), std::string::npos) << r.describe();
    EXPECT_TRUE(holdsCompleteRecordsOnly(r.report, ""));
    EXPECT_GE(r.report.bytes.size(), kHeaderOnly.size());
    EXPECT_LT(r.report.bytes.size(), kCompleteReportBytes);
  }
}

// The signals of the other processor faults cannot wait (a fault raised
// while its signal is blocked kills at once), so sent while the report is
// written they find the report cut back to its complete records, then end
// the process as they always have.
TEST(WriteFaults, OtherFaultSignalWhileWritingKeepsTheCompleteRecords) {
  REQUIRE_STRACE();
  for (int signalNumber : {SIGFPE, SIGTRAP, SIGSYS}) {
    SCOPED_TRACE(strsignal(signalNumber));
    const Result r = signalledWhileWriting(signalNumber);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_TRUE(holdsCompleteRecordsOnly(r.report, ""));
    EXPECT_GE(r.report.bytes.size(), kHeaderOnly.size());
    EXPECT_LT(r.report.bytes.size(), kCompleteReportBytes);
  }
}

// ------------------------------------------------ single calls failing

struct InjectedFault {
  const char* what;
  std::vector<std::string> straceOptions;
  std::vector<std::string> args;
  int exitCode;
  std::string err;
  // The report afterwards: the old one untouched (-1), the whole one
  // (kCompleteReportBytes), or the whole records within that many bytes.
  long reportBytes;
  bool promptShown = true;
};

std::string fileFailure(const std::string& cause) { return cause + "\r\n"; }

TEST(WriteFaults, InjectedFailuresOfSingleCalls) {
  REQUIRE_STRACE();
  const long kOld = -1;
  const long kWhole = static_cast<long>(kCompleteReportBytes);
  const InjectedFault cases[] = {
      // Only "no such file" means there is none: the old report is left
      // as it is and the run ends before the prompt.
      {"stat fails with EIO",
       onTheReport({"-e", "trace=%%stat", "-e", "inject=%%stat:error=EIO:when=1"}),
       {},
       12,
       diagnosticThenNotice(fileFailure("Input/output error (stat, errno=5, unit=15).")),
       kOld,
       false},
      {"the third write finds the disk full",
       onTheReport({"-e", "trace=write", "-e", "inject=write:error=ENOSPC:when=3"}),
       {},
       12,
       diagnosticThenNotice(fileFailure("No space left on device (WriteFile, errno=28, unit=15).")),
       2 * 8192},
      {"the final write, at the close, finds the disk full",
       onTheReport({"-e", "trace=write", "-e", "inject=write:error=ENOSPC:when=7"}),
       {},
       12,
       fileFailure("No space left on device (WriteFile, errno=28, unit=15).") + kNotice,
       6 * 8192},
      {"the final write finds the disk full under the ignore mode",
       onTheReport({"-e", "trace=write", "-e", "inject=write:error=ENOSPC:when=7"}),
       {"-Wl,Re"},
       0,
       kNotice,
       6 * 8192},
      {"an earlier write finds the disk full under the ignore mode",
       onTheReport({"-e", "trace=write", "-e", "inject=write:error=ENOSPC:when=2"}),
       {"-Wl,Re"},
       0,
       kNotice,
       1 * 8192},
      {"close fails with ENOSPC",
       onTheReport({"-e", "trace=close", "-e", "inject=close:error=ENOSPC:when=1"}),
       {},
       12,
       fileFailure("No space left on device (CloseHandle, errno=28, unit=15).") + kNotice,
       kWhole},
      {"the cut-back is interrupted and done again",
       onTheReport({"-e", "trace=ftruncate", "-e", "inject=ftruncate:error=EINTR:when=1"}),
       {},
       3,
       kNotice,
       kWhole},
      {"a write is interrupted and done again",
       onTheReport({"-e", "trace=write", "-e", "inject=write:error=EINTR:when=2..3"}),
       {},
       3,
       kNotice,
       kWhole},
      // The read-write open is refused by a read-only file system; the
      // read-only one succeeds, and the write names the first refusal.
      {"the read-write open fails with EROFS",
       onTheReport({"-e", "trace=openat", "-e", "inject=openat:error=EROFS:when=1"}),
       {},
       12,
       diagnosticThenNotice(fileFailure("Read-only file system (WriteFile, errno=30, unit=15).")),
       kOld},
  };
  for (const InjectedFault& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario scenario = pipedInput("45\n");
    scenario.existing = {ExistingReport::Kind::file, olderReport200000(), 0644, {}};
    scenario.straceOptions = c.straceOptions;
    scenario.args = c.args;
    Result r = run(scenario);
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, c.exitCode) << r.describe();
    EXPECT_EQ(r.out, c.promptShown ? kPromptRedirected : "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_TRUE(holdsCompleteRecordsOnly(r.report, olderReport200000()));
    if (c.reportBytes == kOld) {
      EXPECT_TRUE(r.report.bytes == olderReport200000())
          << "the old report changed; now " << r.report.bytes.size() << " bytes";
    } else if (c.reportBytes == kWhole) {
      EXPECT_TRUE(sameReportAs(r.report.bytes, "45\n"));
    } else {
      EXPECT_EQ(r.report.bytes.size(),
                wholeRecordsWithin(fullReport(), static_cast<std::size_t>(c.reportBytes)));
    }
  }
}

// Only a descriptor that is not open makes a standard stream missing; one
// whose status cannot be read is still the user's standard error.
TEST(WriteFaults, StatusOfStandardErrorUnreadableAtStartUp) {
  REQUIRE_STRACE();
  Scenario scenario = pipedInput("45\n");
  scenario.straceOptions = {"-P",           "{stderr}", "-e",
                            "trace=%%stat", "-e",       "inject=%%stat:error=EIO:when=1"};
  Result r = run(scenario);
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 3) << r.describe();
  EXPECT_EQ(r.err, kNotice);
  EXPECT_TRUE(sameReportAs(r.report.bytes, "45\n"));
}

}  // namespace
}  // namespace e2e
