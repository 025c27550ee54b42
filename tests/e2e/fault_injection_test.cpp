// Faults from outside the program: a file-size limit reached in the middle
// of the report, standard streams that are not open, and signals while the
// program waits at the prompt. Whatever happens, VEXLO.OUT holds either what
// it held before or whole records of this run and nothing after them.
//
// Also covered elsewhere: VEXLO.OUT as a symlink to /dev/full, a removed
// working directory, a read-only report and a directory of that name
// (report_file_test.cpp); the standard stream combinations listed in
// missing_streams_test.cpp; signals and faults while the report is written,
// injected failures of single calls (write_faults_test.cpp); runs that share
// a directory (shared_directory_test.cpp).
#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <cstring>
#include <optional>

#include "e2e/expectations.h"
#include "e2e/harness.h"

namespace e2e {
namespace {

const std::string kSquareRootAt75 = "In SQRT(x), x.lt.0.0 (x=-0.151266277e+01).\r\n";
const std::string kFileTooLarge = "File too large (WriteFile, errno=27, unit=15).\r\n";

const std::string& fullReport() { return completeReportFor("45\n"); }

void expectCompleteRecordsOnly(const ReportAfter& report, const std::string& oldContent) {
  EXPECT_TRUE(holdsCompleteRecordsOnly(report, oldContent));
}

// ------------------------------------------------------- file-size limit

// A limit set as a shell's ulimit -f sets it, SIGXFSZ left at its default
// action: the write that reaches the limit fails like one on a full disk.
TEST(FaultInjection, FileSizeLimitKeepsTheWholeRecordsThatReachedIt) {
  // 50: inside the header; 19996: exactly after the 201st first-table row;
  // 20000: within the 202nd; 20480: ulimit -f 20; 40000: within the second
  // table.
  const std::size_t limits[] = {50, 19996, 20000, 20480, 40000};
  // With a 64 KiB buffer nothing is written before the file is closed, so
  // the failure belongs to the end of the run, which shows no traceback.
  const struct {
    const char* bufferSetting;  // fu15bf, or none
    bool traceback;
  } buffers[] = {{nullptr, true}, {"1", true}, {"64", false}};
  for (std::size_t limit : limits) {
    for (const auto& buffer : buffers) {
      for (bool overOldFile : {false, true}) {
        SCOPED_TRACE("file size limit " + std::to_string(limit) +
                     ", fu15bf=" + (buffer.bufferSetting ? buffer.bufferSetting : "(unset)") +
                     (overOldFile ? ", over a 200000-byte report" : ", new report"));
        Scenario scenario = pipedInput("45\n");
        scenario.fileSizeLimit = limit;
        if (buffer.bufferSetting) scenario.env = {{"fu15bf", buffer.bufferSetting}};
        if (overOldFile)
          scenario.existing = {ExistingReport::Kind::file, olderReport200000(), 0644, {}};
        Result r = run(scenario);
        ASSERT_TRUE(r.finishedCleanly()) << r.describe();
        EXPECT_EQ(r.exitCode, 12) << r.describe();
        EXPECT_EQ(r.out, kPromptRedirected);
        EXPECT_EQ(r.err, kFileTooLarge + (buffer.traceback ? kTraceback : "") + kNotice);
        // Not the old content: this run's records were written over it.
        expectCompleteRecordsOnly(r.report, "");
        const std::size_t expected = wholeRecordsWithin(fullReport(), limit);
        EXPECT_EQ(r.report.bytes.size(), expected)
            << "the report is cut back to the last whole record on the disk";
      }
    }
  }
}

// Under the ignore mode a report that cannot be completed ends the run with
// status 0, as a failure at an earlier write does, never with the 3 of a
// complete report. 49152 bytes: the six full buffers reach the file, the
// last part written at close does not.
TEST(FaultInjection, FileSizeLimitAtTheCloseUnderTheIgnoreMode) {
  for (std::size_t limit : {std::size_t{49152}, std::size_t{20000}}) {
    SCOPED_TRACE("file size limit " + std::to_string(limit));
    Scenario scenario = pipedInput("45\n");
    scenario.args = {"-Wl,Re"};
    scenario.fileSizeLimit = limit;
    scenario.existing = {ExistingReport::Kind::file, olderReport200000(), 0644, {}};
    Result r = run(scenario);
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, 0) << r.describe();
    EXPECT_EQ(r.err, kNotice);
    expectCompleteRecordsOnly(r.report, "");
    EXPECT_EQ(r.report.bytes.size(), wholeRecordsWithin(fullReport(), limit));
  }
}

// ---------------------------------------------------------- missing streams

enum class Reached { prompt, header, end };

TEST(FaultInjection, StandardStreamsNotOpen) {
  const struct {
    Input in;
    Output out;
    Output err;
    const char* latitude;
    int exitCode;
    std::string errText;  // when standard error is open
    Reached reached;
  } cases[] = {
      {Input::closed, Output::pipe, Output::pipe, "", 12, diagnosticThenNotice(kEndOfInput),
       Reached::prompt},
      {Input::closed, Output::closed, Output::pipe, "", 12, diagnosticThenNotice(kEndOfInput),
       Reached::prompt},
      {Input::closed, Output::pipe, Output::closed, "", 12, "", Reached::prompt},
      {Input::pipe, Output::closed, Output::pipe, "75\n", 8, diagnosticThenNotice(kSquareRootAt75),
       Reached::header},
      {Input::pipe, Output::pipe, Output::closed, "45\n", 3, "", Reached::end},
      {Input::pipe, Output::closed, Output::pipe, "45x\n", 4,
       diagnosticThenNotice(
           "Invalid decimal character x was detected (unit= 5).\r\n"
           "(the relative position causing an error in a record = 2 )\r\n45x\r\n  ?\r\n"),
       Reached::prompt},
  };
  auto name = [](Output o) { return o == Output::closed ? "closed" : "a pipe"; };
  for (const auto& c : cases) {
    for (bool overOldFile : {false, true}) {
      SCOPED_TRACE(std::string("stdin ") + (c.in == Input::closed ? "closed" : "a pipe") +
                   ", stdout " + name(c.out) + ", stderr " + name(c.err) + ", input \"" +
                   printable(c.latitude) + "\"" +
                   (overOldFile ? ", over a 200000-byte report" : ", new report"));
      Scenario scenario = pipedInput(c.latitude);
      scenario.input = c.in;
      scenario.out = c.out;
      scenario.err = c.err;
      if (overOldFile)
        scenario.existing = {ExistingReport::Kind::file, olderReport200000(), 0644, {}};
      Result r = run(scenario);
      ASSERT_TRUE(r.finishedCleanly()) << r.describe();
      EXPECT_EQ(r.exitCode, c.exitCode) << r.describe();
      EXPECT_EQ(r.out, c.out == Output::closed ? "" : kPromptRedirected);
      EXPECT_EQ(r.err, c.errText);
      const std::string old = overOldFile ? olderReport200000() : "";
      expectCompleteRecordsOnly(r.report, old);
      switch (c.reached) {
        case Reached::prompt:
          EXPECT_TRUE(r.report.bytes == old) << "VEXLO.OUT changed";
          break;
        case Reached::header:
          EXPECT_EQ(r.report.bytes, kHeaderOnly);
          break;
        case Reached::end:
          EXPECT_TRUE(sameReportAs(r.report.bytes, "45\n"));
          break;
      }
    }
  }
}

TEST(FaultInjection, ClosedStandardOutputDropsTheOptionEcho) {
  Scenario scenario = pipedInput("45\n");
  scenario.out = Output::closed;
  scenario.args = {"-Wl,Op"};
  Result r = run(scenario);
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 3) << r.describe();
  EXPECT_EQ(r.err, kNotice);
  EXPECT_TRUE(sameReportAs(r.report.bytes, "45\n"));
}

// ------------------------------------------------------ signals at the prompt

const std::string kFaultSummary = kTraceback +
                                  "error summary (C++)\r\n"
                                  "error number  error level  error count\r\n"
                                  "  jwe0019i         u           1      \r\n"
                                  "total error count = 1\r\n";

std::string faultLine(const std::string& exceptionCode) {
  return "jwe0019i-u The program was terminated abnormally with Exception Code " + exceptionCode +
         ".\r\n";
}

// Standard input and output on the terminal, so that the line end written
// just before the read tells that the program now waits; standard error is
// captured on its own.
Result signalAtThePrompt(int signalNumber, std::vector<std::string> args, bool overOldFile) {
  Scenario scenario;
  scenario.input = Input::terminal;
  scenario.out = Output::terminal;
  scenario.err = Output::pipe;
  scenario.args = std::move(args);
  scenario.noCoreDump = true;
  scenario.script = {waitFor(kPromptOnTerminal), expectRunning(100), sendSignal(signalNumber)};
  scenario.timeout = std::chrono::seconds(10);
  if (overOldFile) scenario.existing = {ExistingReport::Kind::file, olderReport200000(), 0644, {}};
  return run(scenario);
}

TEST(FaultInjection, SignalAtThePrompt) {
  const struct {
    int signalNumber;
    std::vector<std::string> args;
    std::optional<std::string> exceptionCode;  // none: the signal's default action
  } cases[] = {
      {SIGSEGV, {}, "EXCEPTION_ACCESS_VIOLATION"},
      {SIGBUS, {}, "EXCEPTION_ACCESS_VIOLATION"},
      {SIGILL, {}, "EXCEPTION_ILLIGAL_INSTRUCTION"},
      // Without the fault guard the kernel's default action applies.
      {SIGSEGV, {"-Wl,i"}, std::nullopt},
      {SIGBUS, {"-Wl,i"}, std::nullopt},
      // Not processor faults: the guard leaves them alone, and nothing holds
      // them back before the report is written.
      {SIGTERM, {}, std::nullopt},
      {SIGINT, {}, std::nullopt},
      {SIGHUP, {}, std::nullopt},
      {SIGQUIT, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    for (bool overOldFile : {false, true}) {
      SCOPED_TRACE(std::string(strsignal(c.signalNumber)) +
                   (c.args.empty() ? "" : " with " + c.args[0]) +
                   (overOldFile ? ", over a 200000-byte report" : ", new report"));
      Result r = signalAtThePrompt(c.signalNumber, c.args, overOldFile);
      ASSERT_FALSE(r.timedOut) << r.describe();
      ASSERT_TRUE(r.scriptFailures.empty()) << r.describe();
      ASSERT_EQ(r.runningChecks, std::vector<bool>{true}) << "must be waiting at the prompt";
      if (c.exceptionCode) {
        ASSERT_TRUE(r.exited) << r.describe();
        EXPECT_EQ(r.exitCode, 240) << r.describe();
        EXPECT_EQ(r.err, faultLine(*c.exceptionCode) + kFaultSummary) << "no completion notice";
      } else if (kProgramIsSanitized && (c.signalNumber == SIGSEGV || c.signalNumber == SIGBUS)) {
        EXPECT_FALSE(r.exited && r.exitCode == 240) << r.describe();
      } else {
        EXPECT_FALSE(r.exited) << r.describe();
        EXPECT_EQ(r.signal, c.signalNumber) << r.describe();
        EXPECT_EQ(r.err, "");
      }
      // The end sequence never ran: the pending line end stays unwritten.
      EXPECT_EQ(r.terminal, kPromptOnTerminal);
      const std::string old = overOldFile ? olderReport200000() : "";
      expectCompleteRecordsOnly(r.report, old);
      EXPECT_TRUE(r.report.bytes == old)
          << "VEXLO.OUT is " << r.report.bytes.size() << " bytes now";
    }
  }
}

}  // namespace
}  // namespace e2e
