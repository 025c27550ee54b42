// vexlo-table as a script uses it: the exact bytes of small tables, every
// way it can fail, and the streams around it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/table_expectations.h"
#include "vexlo/version.h"

namespace e2e {
namespace {

using vexlo::PolarPolicy;

// The exit status tells the kind of error, not how far the run got: 1 is for a stream that cannot
// be read or written and for a year cut short by --polar=stop, 2 is for a refused option,
// latitude, grid or input line, even when rows were written before it.
constexpr int kFailure = 1;
constexpr int kUsageError = 2;

// Tests compare standard error for equality with this text, so a second message, a lost line feed
// or any other output beside it fails them.
std::string message(const std::string& text) { return "vexlo-table: " + text + "\n"; }

// Serves the runs that need only arguments and input text. A test that needs other streams, a
// script or limits takes the Scenario from tableRun and changes it before calling run.
Result runTable(std::vector<std::string> args, std::string input = "") {
  return run(tableRun(std::move(args), std::move(input)));
}

// Each entry gives the whole standard output. The column line comes first for csv and tsv unless
// --no-header is given, while jsonl has none either way, so its two entries expect the same rows.
TEST(TableCommand, ExactBytesOfSmallTables) {
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"45"}, kCsvHeader + expectedRows(45.0f, PolarPolicy::clip)},
      {{"-33.75", "0", "66.5"},
       kCsvHeader + expectedRows(-33.75f, PolarPolicy::clip) +
           expectedRows(0.0f, PolarPolicy::clip) + expectedRows(66.5f, PolarPolicy::clip)},
      {{"--no-header", "45"}, expectedRows(45.0f, PolarPolicy::clip)},
      {{"--format=tsv", "45"},
       "latitude\tdoy\tra\tdr\tdelta\ta\tomega\th\tsumh\tb\tp\n" +
           expectedRows(45.0f, PolarPolicy::clip, TableFormat::tsv)},
      {{"--format", "tsv", "--no-header", "45"},
       expectedRows(45.0f, PolarPolicy::clip, TableFormat::tsv)},
      {{"--format=jsonl", "45"}, expectedRows(45.0f, PolarPolicy::clip, TableFormat::jsonl)},
      {{"--format=jsonl", "--no-header", "45"},
       expectedRows(45.0f, PolarPolicy::clip, TableFormat::jsonl)},
      {{"--units=W", "45"},
       kCsvHeader + expectedRows(45.0f, PolarPolicy::clip, TableFormat::csv, TableUnits::W)},
      {{"--units=mm", "--format=jsonl", "-12.5"},
       expectedRows(-12.5f, PolarPolicy::clip, TableFormat::jsonl, TableUnits::mm)},
      {{"--units=MJ", "45"}, kCsvHeader + expectedRows(45.0f, PolarPolicy::clip)},
      // Grids and latitudes in the order given.
      {{"10", "--grid=0:1:0.5", "-10"},
       kCsvHeader + expectedRows(10.0f, PolarPolicy::clip) + expectedRows(0.0f, PolarPolicy::clip) +
           expectedRows(0.5f, PolarPolicy::clip) + expectedRows(1.0f, PolarPolicy::clip) +
           expectedRows(-10.0f, PolarPolicy::clip)},
      {{"--", "-5"}, kCsvHeader + expectedRows(-5.0f, PolarPolicy::clip)},
      // The poles themselves, under the policies that go on.
      {{"90", "-90"},
       kCsvHeader + expectedRows(90.0f, PolarPolicy::clip) +
           expectedRows(-90.0f, PolarPolicy::clip)},
      {{"--polar=nan", "90"}, kCsvHeader + expectedRows(90.0f, PolarPolicy::nan)},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const std::string& a : c.args) trace += a + " ";
    SCOPED_TRACE(trace);
    const Result r = runTable(c.args);
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, 0) << r.describe();
    EXPECT_EQ(r.err, "");
    // Comparing inside EXPECT_TRUE keeps gtest from printing both tables when they differ, as
    // EXPECT_EQ would; at 365 rows a latitude the sizes and the run's description say enough.
    EXPECT_TRUE(r.out == c.out) << "stdout differs: " << r.out.size() << " bytes instead of "
                                << c.out.size() << "\n"
                                << r.describe();
    // Checked apart from the comparison above, so that a carriage return fails the test even if
    // the expected text were to contain one too.
    EXPECT_EQ(r.out.find('\r'), std::string::npos);
  }
}

TEST(TableCommand, LatitudesFromStandardInput) {
  // The first three entries all stand for these same rows: a missing last line feed, blank lines,
  // comments and surrounding blanks must leave no trace in the output.
  const std::string rows = expectedRows(10.0f, PolarPolicy::clip) +
                           expectedRows(-20.5f, PolarPolicy::clip) +
                           expectedRows(0.0f, PolarPolicy::clip);
  const struct {
    const char* what;
    std::string input;
    std::string out;
  } cases[] = {
      {"one a line", "10\n-20.5\n0\n", kCsvHeader + rows},
      {"no line feed at the end", "10\n-20.5\n0", kCsvHeader + rows},
      {"blank lines, comments and blanks around", "# stations\n\n10\n  \t\n\t-20.5  \n  # x\n0\n",
       kCsvHeader + rows},
      {"nothing: the header alone", "", kCsvHeader},
      {"comments only", "# none\n", kCsvHeader},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each text is given once through a pipe and once as a file, so the result may not depend on
    // the kind of standard input.
    for (Input input : {Input::pipe, Input::file}) {
      // With no latitude or grid among the arguments, the program takes its latitudes from
      // standard input.
      Scenario scenario = tableRun({}, c.input);
      scenario.input = input;
      const Result r = run(scenario);
      ASSERT_TRUE(r.finishedCleanly()) << r.describe();
      EXPECT_EQ(r.exitCode, 0) << r.describe();
      EXPECT_EQ(r.err, "");
      EXPECT_TRUE(r.out == c.out) << r.describe();
    }
  }
  // In jsonl there is no column line, so empty input leads to empty output and status 0, where the
  // csv entries above still get their header.
  const Result empty = run([] {
    Scenario s = tableRun({"--format=jsonl"});
    s.input = Input::devNull;
    return s;
  }());
  EXPECT_EQ(empty.exitCode, 0) << empty.describe();
  EXPECT_EQ(empty.out, "");
}

// Rows for the latitudes before an error are written, none after.
TEST(TableCommand, UsageErrors) {
  // The output when a good 10 comes before the error. Latitudes and grids are judged in order, so
  // 10, 95, 20 gives the rows of 10 and nothing of 20. A bad option is found before any row goes
  // out: 45 followed by --bogus writes nothing.
  const std::string rows10 = kCsvHeader + expectedRows(10.0f, PolarPolicy::clip);
  const struct {
    std::vector<std::string> args;
    std::string input;
    // Empty when the error comes before the first row: then even the column line is held back,
    // unlike a run on empty input, which writes it and succeeds.
    std::string out;
    std::string err;
  } cases[] = {
      {{"45x"}, "", "", message("invalid latitude '45x': not a plain decimal number")},
      {{"--bogus", "45"}, "", "", message("unrecognized option '--bogus'")},
      {{"45", "--bogus"}, "", "", message("unrecognized option '--bogus'")},
      {{"-x"}, "", "", message("unrecognized option '-x'")},
      {{"--format=xml", "45"},
       "",
       "",
       message("invalid value 'xml' for --format: expected csv, tsv or jsonl")},
      {{"--units=kWh"}, "", "", message("invalid value 'kWh' for --units: expected MJ, W or mm")},
      {{"--polar=pole"},
       "",
       "",
       message("invalid value 'pole' for --polar: expected clip, nan or stop")},
      {{"--jobs=0"},
       "",
       "",
       message("invalid value '0' for --jobs: expected a whole number from 1 to 1024")},
      {{"--jobs"}, "", "", message("option '--jobs' needs a value")},
      {{"--no-header=no"}, "", "", message("option '--no-header' takes no value")},
      {{"10", "95", "20"}, "", rows10, message("invalid latitude '95': not between -90 and 90")},
      {{"10", "-90.5"}, "", rows10, message("invalid latitude '-90.5': not between -90 and 90")},
      {{"10", "1e-50"},
       "",
       rows10,
       message("invalid latitude '1e-50': too close to zero for a single-precision number")},
      {{"10", "0e9999"}, "", rows10, message("invalid latitude '0e9999': exponent out of range")},
      {{"10", "4.5D1"},
       "",
       rows10,
       message("invalid latitude '4.5D1': not a plain decimal number")},
      {{"10", ""}, "", rows10, message("invalid latitude '': not a plain decimal number")},
      {{"10", "-"}, "", rows10, message("invalid latitude '-': not a plain decimal number")},
      {{"--grid=0:1"}, "", "", message("invalid grid '0:1': not of the form START:STOP:STEP")},
      {{"10", "--grid=0:-1:1", "20"},
       "",
       rows10,
       message("invalid grid '0:-1:1': STEP leads away from STOP")},
      {{"10", "--grid=0:100:1"},
       "",
       rows10,
       message("invalid grid '0:100:1': STOP is not between -90 and 90")},
      {{"10", "--grid=0:1:0"}, "", rows10, message("invalid grid '0:1:0': STEP is zero")},
      {{},
       "10\n\n45x\n20\n",
       rows10,
       message("standard input, line 3: invalid latitude '45x': not a plain decimal number")},
      // CR LF ends a line as LF does, and a byte-order mark in front is
      // dropped; a carriage return elsewhere stays.
      {{},
       "\xEF\xBB\xBF"
       "10\r\n4\r5\r\n",
       rows10,
       message("standard input, line 2: invalid latitude '4\\r5': not a plain decimal number")},
      {{},
       "10\n# two\n100\n",
       rows10,
       message("standard input, line 3: invalid latitude '100': not between -90 and 90")},
      {{},
       "10\n 4 5 \n",
       rows10,
       message("standard input, line 2: invalid latitude '4 5': not a plain decimal number")},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const std::string& a : c.args) trace += a + " ";
    SCOPED_TRACE(trace + "| " + printable(c.input));
    const Result r = runTable(c.args, c.input);
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, kUsageError) << r.describe();
    EXPECT_EQ(r.err, c.err);
    EXPECT_TRUE(r.out == c.out) << r.describe();
  }
}

// Latitude 75 has polar night around day 1 and midnight sun around day 172.
TEST(TableCommand, SeventyFiveUnderEachPolicy) {
  // One reference serves both policies, because the loop compares A on every day but OMEGA and H
  // only on days when the sun rises and sets, where the polar policy has no say.
  const vexlo::SolarYear vexlos = vexlo::computeYear(75.0f, PolarPolicy::nan);
  for (const char* policy : {"clip", "nan"}) {
    SCOPED_TRACE(policy);
    // Without the column line, record d is day d + 1, which is how the loop below indexes both the
    // rows and the library's arrays.
    const Result r = runTable({std::string("--polar=") + policy, "--no-header", "75"});
    ASSERT_EQ(r.exitCode, 0) << r.describe();
    const Records lines = splitRecords(r.out, "\n");
    // Fatal, since the loop reads 365 records by index.
    ASSERT_EQ(lines.lines.size(), 365u);
    int noSunrise = 0, noSunset = 0;
    for (std::size_t d = 0; d < 365; ++d) {
      const std::vector<std::string_view> f = fields(lines.lines[d]);
      ASSERT_EQ(f.size(), 11u);
      float A = 0, OMEGA = 0, H = 0;
      // Counting from 0, fields 5, 6 and 7 are a, omega and h. Under --polar=nan two of them are
      // the text nan on polar days, so readSingle has to accept that as a number for the test to
      // go on.
      ASSERT_TRUE(readSingle(f[5], A) && readSingle(f[6], OMEGA) && readSingle(f[7], H));
      EXPECT_EQ(A, vexlos.A[d]);
      // A outside [-1, 1] marks a polar day: above 1 the sun does not rise, below -1 it does not
      // set. Exactly 1 or -1 counts as an ordinary day and goes to the last branch.
      if (A > 1.0f || A < -1.0f) {
        (A > 1.0f ? noSunrise : noSunset)++;
        // Clipping gives the limits of the ordinary formula: OMEGA 0 and 0 hours without a
        // sunrise, OMEGA 3.14159 and 24 hours without a sunset.
        if (std::string(policy) == "clip") {
          EXPECT_EQ(H, A > 1.0f ? 0.0f : 24.0f) << "day " << d + 1;
          EXPECT_EQ(OMEGA, A > 1.0f ? 0.0f : 3.14159f) << "day " << d + 1;
        } else {
          // Compared as text, because a NaN is equal to nothing, itself included, so a numeric
          // comparison would fail even when the value is right.
          EXPECT_EQ(f[7], "nan");
          EXPECT_EQ(f[6], "nan");
        }
      } else {
        // Every other day as vexlo computes it.
        EXPECT_EQ(OMEGA, vexlos.OMEGA[d]) << "day " << d + 1;
        EXPECT_EQ(H, vexlos.H[d]) << "day " << d + 1;
      }
    }
    // Makes sure that both polar branches really ran; 50 is only a floor, not the number of such
    // days.
    EXPECT_GT(noSunrise, 50);
    EXPECT_GT(noSunset, 50);
  }

  const Result stopped = runTable({"--polar=stop", "75"});
  ASSERT_TRUE(stopped.finishedCleanly()) << stopped.describe();
  EXPECT_EQ(stopped.exitCode, kFailure);
  // The year ends on day 1, before any row, so the column line is missing as well.
  EXPECT_EQ(stopped.out, "");
  EXPECT_EQ(stopped.err, message("latitude '75': no sunrise on day 1 (--polar=stop)"));
}

TEST(TableCommand, StopPolicyEndsAtTheDayVexloEndsOn) {
  // The middle latitude stops part of the way through its year: the rows it gave before day 169
  // stay in the output, and 20 after it is never begun.
  const Result r = runTable({"--polar=stop", "10", "66.6", "20"});
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, kFailure);
  EXPECT_TRUE(r.out == kCsvHeader + expectedRows(10.0f, PolarPolicy::stop) +
                           expectedRows(66.6f, PolarPolicy::stop))
      << r.describe();
  EXPECT_EQ(r.err, message("latitude '66.6': no sunset on day 169 (--polar=stop)"));

  const Result fromInput = runTable({"--polar=stop", "--format=jsonl"}, "66.5\n\n-67\n20\n");
  EXPECT_EQ(fromInput.exitCode, kFailure);
  EXPECT_TRUE(fromInput.out == expectedRows(66.5f, PolarPolicy::stop, TableFormat::jsonl))
      << fromInput.describe();
  EXPECT_EQ(fromInput.err,
            message("standard input, line 3: latitude '-67': no sunset on day 1 (--polar=stop)"));
}

TEST(TableCommand, HelpAndVersion) {
  const Result help = runTable({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: vexlo-table [OPTIONS] [LATITUDE...]\n")) << help.out;
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(runTable({"-h"}).out, help.out);
  // -h wins as soon as it is reached: the latitude before it gives no rows and the unknown option
  // after it is not reported.
  EXPECT_EQ(runTable({"45", "-h", "--bogus"}).out, help.out);

  const Result version = runTable({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, std::string("vexlo-table ") + vexlo::kVersion + "\n");
  // The line above follows kVersion by itself; this one spells the number out, so a change of
  // version has to be made here too.
  EXPECT_EQ(version.out, "vexlo-table 1.0.0\n");
  EXPECT_EQ(version.err, "");
}

// A standard output that cannot take the rows is a failure, never a quiet
// truncation.
TEST(TableCommand, StandardOutputThatFails) {
  // On /dev/full opening succeeds and each write fails with "No space left on device"; on a closed
  // descriptor each write fails with "Bad file descriptor". Help and version are held to the same
  // rule as rows.
  const struct {
    const char* what;
    Output out;
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {"full",
       Output::devFull,
       {"45"},
       kFailure,
       message("write error on standard output: No space left on device")},
      {"full, a grid",
       Output::devFull,
       {"--grid=-90:90:0.5"},
       kFailure,
       message("write error on standard output: No space left on device")},
      {"full, help",
       Output::devFull,
       {"--help"},
       kFailure,
       message("write error on standard output: No space left on device")},
      {"full, version",
       Output::devFull,
       {"--version"},
       kFailure,
       message("write error on standard output: No space left on device")},
      {"closed",
       Output::closed,
       {"45"},
       kFailure,
       message("write error on standard output: Bad file descriptor")},
      {"closed, many jobs",
       Output::closed,
       {"--jobs=8", "--grid=0:10:0.1"},
       kFailure,
       message("write error on standard output: Bad file descriptor")},
      {"closed, version",
       Output::closed,
       {"--version"},
       kFailure,
       message("write error on standard output: Bad file descriptor")},
      // With nothing to write, a closed output is no failure of its own.
      {"closed, a bad latitude",
       Output::closed,
       {"45x"},
       kUsageError,
       message("invalid latitude '45x': not a plain decimal number")},
      {"closed, a polar day",
       Output::closed,
       {"--polar=stop", "80"},
       kFailure,
       message("latitude '80': no sunrise on day 1 (--polar=stop)")},
      {"full, a bad latitude",
       Output::devFull,
       {"45x"},
       kUsageError,
       message("invalid latitude '45x': not a plain decimal number")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario scenario = tableRun(c.args);
    scenario.out = c.out;
    const Result r = run(scenario);
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, c.status) << r.describe();
    EXPECT_EQ(r.err, c.err);
  }

  // The rows before the full disk went out; a write error outranks the
  // latitude error that follows.
  Scenario limited = tableRun({"10", "20", "45x"});
  // A bad latitude alone gives status 2 even on a full device, as in the table above. Here the
  // rows of 10 and 20 come first and cannot be written, so the run ends with 1 and says nothing of
  // 45x.
  limited.out = Output::devFull;
  const Result r = run(limited);
  EXPECT_EQ(r.exitCode, kFailure) << r.describe();
  EXPECT_EQ(r.err, message("write error on standard output: No space left on device"));
}

// A failed read is not the same as empty input: the status is 1 and no column line is written,
// where an input that merely ends at once gives the header and status 0.
TEST(TableCommand, StandardInputThatFails) {
  const struct {
    const char* what;
    Input input;
    std::string err;
  } cases[] = {
      {"a directory", Input::directory, message("read error on standard input: Is a directory")},
      {"closed", Input::closed, message("read error on standard input: Bad file descriptor")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario scenario = tableRun({});
    scenario.input = c.input;
    const Result r = run(scenario);
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, kFailure);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
  // With latitudes on the command line standard input is never read.
  Scenario closed = tableRun({"10"});
  // The closed input would be a read error if the program touched it, so status 0 shows that it
  // did not.
  closed.input = Input::closed;
  const Result r = run(closed);
  EXPECT_EQ(r.exitCode, 0) << r.describe();
  EXPECT_TRUE(r.out == kCsvHeader + expectedRows(10.0f, PolarPolicy::clip));
}

// Rows of a latitude typed into a pipe come out before the pipe is closed.
TEST(TableCommand, RowsStreamAsLatitudesArrive) {
  for (const char* jobs : {"--jobs=1", "--jobs=4"}) {
    SCOPED_TRACE(jobs);
    // Without the column line the first output is exactly the rows of 10, which the first waitFor
    // looks for.
    Scenario scenario = tableRun({jobs, "--no-header"});
    scenario.input = Input::livePipe;
    const std::string rows10 = expectedRows(10.0f, PolarPolicy::clip);
    const std::string rows20 = expectedRows(20.0f, PolarPolicy::clip);
    // 20 is typed only after the rows of 10 have come out, and the pipe stays open until the end.
    // A program that held its rows back until end of input, or until a batch was full, would leave
    // the first waitFor unmet.
    scenario.script = {type("10\n"),      waitFor(rows10, Step::Stream::standardOutput),
                       type("20\n"),      waitFor(rows20, Step::Stream::standardOutput),
                       expectRunning(50), closeInput()};
    const Result r = run(scenario);
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    // One entry for the single expectRunning step: with both latitudes answered, the program must
    // still be there waiting for more input.
    EXPECT_EQ(r.runningChecks, std::vector<bool>{true});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out == rows10 + rows20);
  }
}

TEST(TableCommand, AnyNumberOfJobsGivesTheSameBytes) {
  const Result one = runTable({"--jobs=1", "--grid=-90:90:0.5", "--format=jsonl"});
  ASSERT_EQ(one.exitCode, 0) << one.describe();
  // From -90 to 90 by 0.5 is 180 / 0.5 + 1 = 361 latitudes, 131,765 records in all. Without this
  // count, outputs that were all cut short in the same way would still compare equal below.
  EXPECT_EQ(splitRecords(one.out, "\n").lines.size(), 361u * 365u);
  for (const char* jobs : {"--jobs=2", "--jobs=7", "--jobs=64"}) {
    SCOPED_TRACE(jobs);
    const Result many = runTable({jobs, "--grid=-90:90:0.5", "--format=jsonl"});
    EXPECT_EQ(many.exitCode, 0);
    EXPECT_TRUE(many.out == one.out);
  }
}

// --- Runs outside the harness: a reader that goes away, and memory. ---

struct Outcome {
  // As wait4 fills it in, so it has to be taken apart with WIFEXITED, WIFSIGNALED and the like; it
  // is not an exit code.
  int status = -1;  // wait status
  // Linux gives ru_maxrss in kilobytes, and the memory test counts its allowance in the same unit.
  long maxResidentKilobytes = 0;
};

// Runs vexlo-table with standard output to `out` (closed in the parent
// once the child has it) and standard error to /dev/null.
Outcome runWithOutput(const std::vector<std::string>& args, int out, bool ignorePipeSignal) {
  // Takes over `out`: the caller must not use or close it afterwards. It must not be descriptor 1,
  // since the child closes the original after copying it there.
  TableCommandLine command(args);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out, 1);
    close(out);
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, 0);
    dup2(devNull, 2);
    // Set in both cases, because an ignored signal stays ignored across execv: the child would
    // otherwise start with whatever the test process had inherited.
    signal(SIGPIPE, ignorePipeSignal ? SIG_IGN : SIG_DFL);
    execv(command.argv()[0], command.argv());
    // Reached only when execv fails. _exit leaves out the exit handlers and buffered output that
    // the child copied from the test process.
    _exit(127);
  }
  close(out);
  Outcome outcome;
  rusage usage{};
  // wait4 reports the usage of this one child. getrusage with RUSAGE_CHILDREN gives the largest of
  // all children waited for, so an earlier, bigger run would hide a later one.
  wait4(pid, &outcome.status, 0, &usage);
  outcome.maxResidentKilobytes = usage.ru_maxrss;
  return outcome;
}

TEST(TableCommand, AReaderThatGoesAway) {
  for (bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "SIGPIPE ignored" : "SIGPIPE at its default");
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // Closed before the fork, so the child does not inherit a read end either. Were one left open
    // anywhere, writes would fill the pipe and block instead of failing.
    close(ends[0]);  // nobody will read
    const Outcome o = runWithOutput({"--grid=-90:90:1"}, ends[1], ignored);
    // With the signal ignored, the write fails with EPIPE and the program has to end by itself
    // with its failure status; at the default, the signal kills it and there is no exit status to
    // look at.
    if (ignored) {
      ASSERT_TRUE(WIFEXITED(o.status));
      EXPECT_EQ(WEXITSTATUS(o.status), kFailure);
    } else {
      ASSERT_TRUE(WIFSIGNALED(o.status));
      EXPECT_EQ(WTERMSIG(o.status), SIGPIPE);
    }
  }
}

// A hundred times the latitudes take about the same memory.
TEST(TableCommand, MemoryDoesNotGrowWithTheLatitudes) {
  const auto peak = [](const char* grid) {
    const int devNull = open("/dev/null", O_WRONLY);
    // The number of jobs is the same for both grids, so the difference between the two peaks comes
    // from the number of latitudes and not from more threads.
    const Outcome o = runWithOutput({"--jobs=4", grid}, devNull, false);
    EXPECT_TRUE(WIFEXITED(o.status) && WEXITSTATUS(o.status) == 0);
    return o.maxResidentKilobytes;
  };
  const long few = peak("--grid=-90:90:1");
  const long many = peak("--grid=-90:90:0.01");
  // The allowance is 4 MiB. The larger grid has 18,001 * 365 = 6,570,365 rows against 66,065, so
  // keeping a single byte for each further row would already take some 6,350 KB and fail.
  EXPECT_LT(many, few + 4096) << few << " KB for 181 latitudes, " << many << " KB for 18001";
}

// A line of standard input beyond 64 KiB is refused with its number and
// its first bytes, exit status 2, the rows before it written: however long
// the line is (100 MB here, under a 256 MiB address-space limit), its rest
// is never read in.
TEST(TableCommand, ALineTooLongIsRefused) {
  if (kProgramIsSanitized) GTEST_SKIP() << "the sanitized program cannot run under the limit";
  const struct {
    const char* name;
    // Parts are joined in order, a number being how often the text is repeated. The first case has
    // 65,536 fours and a 5 before the line feed, 65,537 bytes, the shortest line that is refused.
    std::vector<InputPart> line;
    std::string head;  // as the message quotes it
  } cases[] = {
      {"one byte over", {{std::string(65536, '4')}, {"5\n"}}, std::string(32, '4')},
      {"100 MB", {{"0", 100'000'000}, {"\n-30\n"}}, std::string(32, '0')},
      {"100 MB of NULs without a line feed",
       {{std::string(1, '\0'), 100'000'000}},
       [] {
         // The message writes a NUL as the four characters \x00, so the 32 bytes it quotes become
         // 128 characters here.
         std::string nuls;
         for (int i = 0; i < 32; ++i) nuls += "\\x00";
         return nuls;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario scenario = tableRun({"--no-header"}, "45\n");
    scenario.generatedInput = c.line;
    scenario.addressSpaceLimit = 256u << 20;
    scenario.timeout = std::chrono::seconds(60);
    const Result r = run(scenario);
    ASSERT_FALSE(r.timedOut) << r.describe();
    EXPECT_EQ(r.exitCode, kUsageError) << r.describe();
    // Only the rows of 45: in the second case a good -30 follows the long line, and it must not be
    // tabled once that line has been refused.
    EXPECT_TRUE(r.out == expectedRows(45.0f, PolarPolicy::clip)) << r.describe();
    // The message may not grow with the line: it quotes 32 bytes of it, whether the line has
    // 65,537 bytes or 100 million.
    EXPECT_LT(r.err.size(), 4096u);
    EXPECT_EQ(r.err, message("standard input, line 2: line longer than 65536 bytes, beginning '" +
                             c.head + "'"));
  }
}

}  // namespace
}  // namespace e2e
