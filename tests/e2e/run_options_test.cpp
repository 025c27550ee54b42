// Run-time options from RUNOPTS and the command line, as far as a user
// sees them: the echo, the invalid-option warning, and the settings that
// change the diagnostics and the report.
#include <gtest/gtest.h>

#include "e2e/expectations.h"
#include "e2e/harness.h"

namespace e2e {
namespace {

// Runs the program with option lists from the command line, from RUNOPTS or from both, and checks
// how they show in the streams, the exit code and the report. The tests go through withOptions to
// build the scenario and then compare with fixed texts or with the report of a plain run. Latitude
// 45 serves where the run should complete, 75 and 70 where a square root is rejected, so that
// hiding or ignoring a diagnostic becomes visible.
const std::string kInvalidOption = "jwe0909i-w An invalid run-time option was detected.\r\n";

// An empty runopts sets no variable at all, so "" in the tables below means no RUNOPTS, not an
// empty one.
Scenario withOptions(std::string input, std::vector<std::string> args, std::string runopts = {}) {
  Scenario scenario = pipedInput(std::move(input));
  scenario.args = std::move(args);
  if (!runopts.empty()) scenario.env = {{"RUNOPTS", std::move(runopts)}};
  return scenario;
}

std::string withoutCarriageReturns(std::string bytes) {
  std::string result;
  for (char c : bytes)
    if (c != '\r') result += c;
  return result;
}

// The rows pair up with the valid options below: e32768 is one above the accepted e00032767, and
// X8 fails where X9 passes. The first row alone takes its option from RUNOPTS.
TEST(RunOptions, InvalidOptionWarnsAndTheRunEndsNormally) {
  const struct {
    std::vector<std::string> args;
    const char* runopts;
  } cases[] = {
      {{}, "-Wl,Z"},        {{"-Wl,Z"}, ""},      {{"-Wl,e"}, ""},    {{"-Wl,d0"}, ""},
      {{"-Wl,e32768"}, ""}, {{"-Wl,t10000"}, ""}, {{"-Wl,lq"}, ""},   {{"-Wl,X8"}, ""},
      {{"-Wl,Rmx"}, ""},    {{"-Wlx"}, ""},       {{"-Wl,e10x"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.args.empty() ? std::string("RUNOPTS=") + c.runopts : c.args[0]));
    Result r = run(withOptions("45\n", c.args, c.runopts));
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, 3) << "the normal end replaces the warning's 4";
    EXPECT_EQ(r.out, kPromptRedirected);
    EXPECT_EQ(r.err, kInvalidOption + kNotice);
    EXPECT_TRUE(sameReportAs(r.report.bytes, "45\n"));
  }
}

TEST(RunOptions, ValidOptionsAreSilent) {
  for (const char* option : {"-Wl,e00032767", "-Wl,Ra", "-Wl,i", "-Wl,-e10", "-Wl,lw", "-Wl,X9"}) {
    SCOPED_TRACE(option);
    Result r = run(withOptions("45\n", {option}));
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.out, kPromptRedirected);
    EXPECT_EQ(r.err, kNotice);
  }
}

// Options are echoed with their leading comma and a tab between them, so Op,ls gives ",Op", tab,
// ",ls". A slash may start a list right after other text, as in x/Wl,Op.
TEST(RunOptions, EchoComesBeforeThePrompt) {
  const struct {
    std::vector<std::string> args;
    const char* runopts;
    const char* echoed;
  } cases[] = {
      {{"-Wl,Op"}, "", ",Op"},      {{"-Wl,Op,ls"}, "", ",Op\t,ls"}, {{"x/Wl,Op"}, "", ",Op"},
      {{"-Wl,Op"}, "-Wl,Z", ",Op"},  // the last option examined was valid: no warning
      {{}, "-Wl,Op", ",Op"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.args.empty() ? std::string() : c.args[0]) + " RUNOPTS=" + c.runopts);
    Result r = run(withOptions("45\n", c.args, c.runopts));
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.out, "specified run-time options\r\n" + std::string(c.echoed) + "\r\n" +
                         kPromptRedirected);
    EXPECT_EQ(r.err, kNotice);
  }
}

// Differs from the x/Wl,Op row above only in the hyphen, which needs a blank before it to start a
// list; hence neither echo nor warning.
TEST(RunOptions, OptionTextNotAfterABlankIsNoOptionList) {
  Result r = run(withOptions("45\n", {"x-Wl,Op"}));
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.out, kPromptRedirected);
  EXPECT_EQ(r.err, kNotice);
}

TEST(RunOptions, LineFeedOnlyRecordEnds) {
  // The line-feed-only expectation is derived from this reference run, so the reference is checked
  // first.
  ASSERT_TRUE(sameReportAs(referenceRun("45\n").report.bytes, "45\n"));
  const std::string reference = referenceRun("45\n").report.bytes;
  // Without a number the option covers the report too; with numbers only the listed units count,
  // so b6 leaves the report, unit 15, unchanged.
  const struct {
    const char* option;
    bool lineFeedOnly;
  } cases[] = {{"-Wl,b", true}, {"-Wl,b15", true}, {"-Wl,b6", false}, {"-Wl,b6,b15", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    Result r = run(withOptions("45\n", {c.option}));
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, 3);
    if (c.lineFeedOnly) {
      EXPECT_EQ(r.report.bytes.size(), kCompleteReportBytesLineFeedOnly);
      EXPECT_TRUE(r.report.bytes == withoutCarriageReturns(reference)) << "reports differ";
      EXPECT_TRUE(isCompleteReport(r.report.bytes, "    45.000", "\n"));
    } else {
      EXPECT_TRUE(sameReportAs(r.report.bytes, "45\n"));
    }
    // The console streams keep CR LF.
    EXPECT_EQ(r.err, kNotice);
  }
}

// Only the printing is suppressed: the rejected square root still ends the run with 8 and leaves
// the header only.
TEST(RunOptions, RaisedPrintSeverityHidesTheDiagnosticButNotItsStatus) {
  for (const auto& [args, runopts] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"-Wl,ls"}, ""}, {{"-Wl,le"}, ""}, {{}, "-Wl,ls"}}) {
    SCOPED_TRACE(args.empty() ? "RUNOPTS=" + runopts : args[0]);
    Result r = run(withOptions("75\n", args, runopts));
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, 8) << r.describe();
    if (args == std::vector<std::string>{"-Wl,le"}) {
      // Severity E is still at the minimum.
      EXPECT_EQ(r.err, diagnosticThenNotice("In SQRT(x), x.lt.0.0 (x=-0.151266277e+01).\r\n"));
    } else {
      EXPECT_EQ(r.err, kNotice);
    }
    EXPECT_EQ(r.report.bytes, kHeaderOnly);
  }
}

// On the command line the slash ends the first list and opens a second, so both ls and Op are
// echoed. In RUNOPTS the part after the slash is dropped without a warning. In both runs ls is in
// force, as the missing diagnostic shows.
TEST(RunOptions, ListEndedBySlashStartsTheNextOnlyOnTheCommandLine) {
  Result onCommandLine = run(withOptions("75\n", {"-Wl,ls/Wl,Op"}));
  ASSERT_TRUE(onCommandLine.finishedCleanly()) << onCommandLine.describe();
  EXPECT_EQ(onCommandLine.exitCode, 8);
  EXPECT_EQ(onCommandLine.out, "specified run-time options\r\n,ls\t,Op\r\n" + kPromptRedirected);
  EXPECT_EQ(onCommandLine.err, kNotice);

  Result inEnvironment = run(withOptions("75\n", {}, "-Wl,ls/Wl,Op"));
  ASSERT_TRUE(inEnvironment.finishedCleanly()) << inEnvironment.describe();
  EXPECT_EQ(inEnvironment.exitCode, 8);
  EXPECT_EQ(inEnvironment.out, kPromptRedirected);
  EXPECT_EQ(inEnvironment.err, kNotice);
}

TEST(RunOptions, IgnoreModeCarriesNaNThroughThePolarDays) {
  Result r = run(withOptions("70\n", {"-Wl,Re"}));
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 3) << r.describe();
  EXPECT_EQ(r.err, kNotice);
  Records records = splitRecords(r.report.bytes);
  ASSERT_EQ(records.lines.size(), 732u) << r.describe();
  for (int day = 1; day <= 365; ++day) {
    const std::string& second = records.lines[366 + static_cast<std::size_t>(day)];
    // At latitude 70 this makes 21 + 64 + 43 = 128 polar days.
    const bool polar = day <= 21 || (day >= 141 && day <= 204) || day >= 323;
    // The refused square root gives the corrective NaN, sign bit clear, and
    // the formulas carry it on with that sign.
    const std::string hours = columns(second, 6, 16);
    // Comparing the two truth values also catches a NaN on a day that is not polar. The field is
    // 11 columns wide, NaN at its left.
    EXPECT_EQ(hours == "NaN        ", polar) << "day " << day << ": \"" << second << "\"";
    // No polar condition here: this field is NaN on all 365 days.
    EXPECT_EQ(columns(second, 17, 27), "NaN        ") << "day " << day << ": \"" << second << "\"";
  }
}

// With each letter taken as zero, abc reads as 000, hence the comparison with input 0.
TEST(RunOptions, IgnoreModeReadsAnInvalidCharacterAsZero) {
  Result r = run(withOptions("abc\n", {"-Wl,Re"}));
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 3) << r.describe();
  EXPECT_EQ(r.err, kNotice);
  EXPECT_TRUE(sameReportAs(r.report.bytes, "0\n"));
}

TEST(RunOptions, IgnoreModeEndsSilentlyAtEndOfInput) {
  Result r = run(withOptions("", {"-Wl,Re"}));
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  // Neither the 12 of the unignored end of input nor the 3 of a completed run.
  EXPECT_EQ(r.exitCode, 0) << r.describe();
  EXPECT_EQ(r.err, kNotice);
  EXPECT_EQ(r.report.bytes, "");
}

TEST(RunOptions, IgnoreModeHidesTheInvalidOptionWarning) {
  Result r = run(withOptions("45\n", {"-Wl,Re,Z"}));
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.err, kNotice);
}

TEST(RunOptions, CopyFileReceivesTheMessage) {
  // The message must reach both the error stream and the copy file.
  Scenario scenario = withOptions("75\n", {"-Wl,Rm:copy.txt"});
  scenario.collect = {"copy.txt"};
  Result r = run(scenario);
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 8);
  EXPECT_EQ(r.err, diagnosticThenNotice("In SQRT(x), x.lt.0.0 (x=-0.151266277e+01).\r\n"));
  ASSERT_EQ(r.files.count("copy.txt"), 1u) << r.describe();
  // Searches for the message instead of comparing the whole file, so other text in the copy does
  // not matter.
  EXPECT_NE(r.files["copy.txt"].find("In SQRT(x), x.lt.0.0 (x=-0.151266277e+01)."),
            std::string::npos)
      << printable(r.files["copy.txt"]);
}

}  // namespace
}  // namespace e2e
