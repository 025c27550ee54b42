// What the run-time options change in a whole run: where the diagnostics
// go, how they name their units, what the ignore mode leaves in the tables,
// and the console dialogue. The parsing of the options, the echo on a pipe
// and the record ends of option b are in run_options_test.cpp.
#include <gtest/gtest.h>

#include <cstddef>

#include "e2e/expectations.h"
#include "e2e/harness.h"

namespace e2e {
namespace {

// Runs the whole program with run-time options, given as arguments or in RUNOPTS, and compares the
// streams, the exit status and the report with what the option should change. withOptions builds
// the scenario, a test adjusts its streams or files where needed, and run returns the result. Most
// tests loop over a table of cases and name the current one with SCOPED_TRACE. The ignore-mode
// tests read the report by record and column, while others compare it with a reference run or with
// fixed texts.
const std::string kInvalidOption = "jwe0909i-w An invalid run-time option was detected.\r\n";
// The argument of the square root belongs to latitude 75, so this text fits only runs with that
// input.
const std::string kSquareRootAt75 = "In SQRT(x), x.lt.0.0 (x=-0.151266277e+01).\r\n";
// The echo shows the option text with its leading comma, as it stands after -Wl in the argument.
const std::string kEcho = "specified run-time options\r\n,Op\r\n";

// The unit is inserted as given, so the caller must pad it to two places: " 5" gives "unit= 5" and
// "15" gives "unit=15". The position 2 counts from zero, which is why two blanks stand before the
// question mark.
std::string invalidCharacterX(const std::string& unit) {
  return "Invalid decimal character x was detected (unit=" + unit +
         ").\r\n"
         "(the relative position causing an error in a record = 2 )\r\n45x\r\n  ?\r\n";
}

Scenario withOptions(std::string input, std::vector<std::string> args, std::string runopts = {}) {
  Scenario scenario = pipedInput(std::move(input));
  scenario.args = std::move(args);
  // An empty runopts leaves the environment of the scenario alone instead of setting RUNOPTS to an
  // empty string.
  if (!runopts.empty()) scenario.env = {{"RUNOPTS", std::move(runopts)}};
  return scenario;
}

std::string describeOptions(const std::vector<std::string>& args, const std::string& runopts) {
  std::string text = "options";
  for (const auto& arg : args) text += " " + arg;
  if (!runopts.empty()) text += " RUNOPTS=" + runopts;
  return text;
}

bool isNaNField(const std::string& field) {
  // The corrective NaN has its sign bit clear, and the formulas carry a NaN
  // operand on with its sign, so every NaN of these tables is shown without
  // a sign, whatever the compiler or the processor.
  const std::string blanks(field.size() > 3 ? field.size() - 3 : 0, ' ');
  // The value must stand at the left of the field: ten columns hold NaN and seven blanks. A field
  // with -NaN, or one shorter than three characters, does not match.
  return field == "NaN" + blanks;
}

TEST(OptionEffects, EchoOnATerminalComesBeforeThePrompt) {
  Scenario scenario;
  scenario.input = Input::terminal;
  scenario.out = Output::terminal;
  scenario.args = {"-Wl,Op"};
  // The snapshot is taken before the latitude is typed, so that the terminal's echo of the typing
  // cannot be part of it.
  scenario.script = {waitFor(kPromptOnTerminal), snapshot(), type("45\n")};
  Result r = run(scenario);
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 3) << r.describe();
  ASSERT_EQ(r.terminalSnapshots.size(), 1u);
  EXPECT_EQ(r.terminalSnapshots[0], kEcho + kPromptOnTerminal);
  EXPECT_EQ(r.err, kNotice);
  EXPECT_TRUE(sameReportAs(r.report.bytes, "45\n"));
}

TEST(OptionEffects, InvalidOptionWarningPrecedesTheRunsOwnDiagnostic) {
  // The warning is the first line; the run's own end then decides the status.
  const struct {
    std::vector<std::string> args;
    const char* runopts;
    const char* input;
    // With ls and input 75 only the notice remains, yet the status is still 8: the option hides
    // the message and not the outcome.
    std::string errAfterWarning;
    int exitCode;
  } cases[] = {
      {{}, "-Wl,Z", "75\n", diagnosticThenNotice(kSquareRootAt75), 8},
      {{"-Wl,Z"}, "", "45x\n", diagnosticThenNotice(invalidCharacterX(" 5")), 4},
      {{"-Wl,Z"}, "", "", diagnosticThenNotice(kEndOfInput), 12},
      // The minimum print severity applies to catalogued diagnostics only.
      {{"-Wl,ls,Z"}, "", "45\n", kNotice, 3},
      {{"-Wl,ls,Z"}, "", "75\n", kNotice, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(describeOptions(c.args, c.runopts) + ", input \"" + printable(c.input) + "\"");
    Result r = run(withOptions(c.input, c.args, c.runopts));
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, c.exitCode) << r.describe();
    EXPECT_EQ(r.out, kPromptRedirected);
    // One comparison of the joined text fixes the order as well as the content, and shows that the
    // warning comes once, whether the option came from an argument or from RUNOPTS.
    EXPECT_EQ(r.err, kInvalidOption + c.errAfterWarning);
  }
}

TEST(OptionEffects, IgnoreModeShowsNaNOnThePolarDaysOfTheFirstTable) {
  Result r = run(withOptions("70.0\n", {"-Wl,Re"}));
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  // Status 3 is also what a run without any fault returns, so the ignored square roots leave no
  // mark on it.
  EXPECT_EQ(r.exitCode, 3) << r.describe();
  EXPECT_EQ(r.out, kPromptRedirected);
  EXPECT_EQ(r.err, kNotice);
  Records records = splitRecords(r.report.bytes);
  ASSERT_TRUE(records.complete);
  // The header, an empty record and two tables of 365 rows make 2 + 365 + 365 = 732. Day d is
  // therefore at index 1 + d in the first table and at 366 + d in the second; day 365 of the
  // second is index 731, the last.
  ASSERT_EQ(records.lines.size(), 732u) << r.describe();
  EXPECT_EQ(records.lines[0], kHeader);
  EXPECT_EQ(records.lines[1], "");
  // The days lie on both sides of each change between polar and other days, 21 and 22 for example,
  // together with the first and last day of the year.
  const struct {
    int day;
    bool polar;
  } days[] = {{1, true},   {21, true},   {22, false},  {140, false}, {141, true},
              {204, true}, {205, false}, {322, false}, {323, true},  {365, true}};
  // Columns of the first-table fields.
  const struct {
    // SUMH is expected to be NaN on the other days too: day 1 is already polar, and a sum that has
    // taken in a NaN stays NaN. LATITUDE, DR, DELTA and A are free of NaN even on polar days.
    const char* name;
    std::size_t first;
    bool nanOnPolarDays;
    bool nanOnOtherDays;
  } fields[] = {
      {"RA", 6, true, false},      {"LATITUDE", 18, false, false}, {"DR", 28, false, false},
      {"DELTA", 38, false, false}, {"A", 48, false, false},        {"OMEGA", 58, true, false},
      {"H", 68, true, false},      {"SUMH", 78, true, true},       {"B", 88, true, false},
  };
  for (const auto& d : days) {
    const std::string& row = records.lines[1 + static_cast<std::size_t>(d.day)];
    SCOPED_TRACE("day " + std::to_string(d.day) + ": \"" + row + "\"");
    ASSERT_EQ(row.size(), kFirstTableRowLength);
    // The day is right-justified in five columns: day 21 gives three blanks and two digits.
    // Columns count from 1 and both ends are included.
    EXPECT_EQ(columns(row, 1, 5), (d.day < 10    ? "    "
                                   : d.day < 100 ? "   "
                                                 : "  ") +
                                      std::to_string(d.day));
    EXPECT_EQ(columns(row, 18, 27), "    70.000");
    for (const auto& f : fields) {
      const bool expectNaN = d.polar ? f.nanOnPolarDays : f.nanOnOtherDays;
      // First-table fields are ten wide, so RA covers columns 6 to 15.
      const std::string field = columns(row, f.first, f.first + 9);
      if (expectNaN)
        EXPECT_TRUE(isNaNField(field)) << f.name << " is \"" << field << "\"";
      else
        EXPECT_EQ(field.find("NaN"), std::string::npos) << f.name << " is \"" << field << "\"";
    }
  }
  for (int day = 1; day <= 365; ++day) {
    // The same limits as in the table of days above, here applied to all 365 rows; a change to one
    // must be made in the other.
    const bool polar = day <= 21 || (day >= 141 && day <= 204) || day >= 323;
    const std::string& second = records.lines[366 + static_cast<std::size_t>(day)];
    SCOPED_TRACE("second-table row of day " + std::to_string(day) + ": \"" + second + "\"");
    ASSERT_EQ(second.size(), kSecondTableRowLength);
    const std::string hours = columns(second, 6, 16);
    if (polar)
      EXPECT_TRUE(isNaNField(hours));
    else
      EXPECT_EQ(hours.find("NaN"), std::string::npos);
    // These two are NaN on the other days as well, so they are checked outside the polar branch.
    EXPECT_TRUE(isNaNField(columns(second, 17, 27))) << "SUMH";
    EXPECT_TRUE(isNaNField(columns(second, 28, 38))) << "P";
  }
}

TEST(OptionEffects, IgnoreModeCarriesARejectedSineThroughEveryDay) {
  // NaN meets NaN in these formulas, and the formulas decide which sign
  // comes out: sin(PHI) and cos(PHI) are the corrective NaN, so A, the
  // negated quotient, is -NaN and so are OMEGA, H, SUMH and P, which follow
  // from it; B and RA start from sin(PHI) and show NaN.
  auto nanField = [](bool negative, std::size_t width) {
    // The sign takes one of the blanks: at width 10, -NaN is followed by six blanks and NaN by
    // seven.
    return (negative ? "-NaN" : "NaN") + std::string(width - (negative ? 4 : 3), ' ');
  };
  // With three decimals 1.0E8 needs 13 characters, too many for the ten of the field, which is
  // then filled with asterisks. The negative latitude expects the same NaN signs as the positive
  // ones, so the sign of the input must not reach them.
  const struct {
    const char* input;
    const char* latitudeField;
  } cases[] = {{"1.0E8\n", "**********"}, {"INF\n", "Inf       "}, {"-1.0E8\n", "**********"}};
  for (const auto& c : cases) {
    SCOPED_TRACE("input \"" + printable(c.input) + "\"");
    Result r = run(withOptions(c.input, {"-Wl,Re"}));
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, 3) << r.describe();
    EXPECT_EQ(r.err, kNotice);
    Records records = splitRecords(r.report.bytes);
    ASSERT_TRUE(records.complete);
    ASSERT_EQ(records.lines.size(), 732u) << r.describe();
    // Latitude 45 gives a complete report, so there is an ordinary row to compare with for all 365
    // days.
    const std::string& reference = referenceRun("45\n").report.bytes;
    for (int day = 1; day <= 365; ++day) {
      const std::string& row = records.lines[1 + static_cast<std::size_t>(day)];
      const std::string& second = records.lines[366 + static_cast<std::size_t>(day)];
      SCOPED_TRACE("day " + std::to_string(day) + ": \"" + row + "\", \"" + second + "\"");
      ASSERT_EQ(row.size(), kFirstTableRowLength);
      ASSERT_EQ(second.size(), kSecondTableRowLength);
      EXPECT_EQ(columns(row, 18, 27), c.latitudeField);
      // DR and DELTA do not depend on the latitude.
      const std::string& ordinary = recordAt(reference, 1 + static_cast<std::size_t>(day));
      // Columns 28 to 47 take in DR and DELTA, two neighbouring fields of ten, in one comparison.
      EXPECT_EQ(columns(row, 28, 47), columns(ordinary, 28, 47));
      EXPECT_EQ(columns(row, 6, 15), nanField(false, 10)) << "RA";
      EXPECT_EQ(columns(row, 48, 57), nanField(true, 10)) << "A";
      EXPECT_EQ(columns(row, 58, 67), nanField(true, 10)) << "OMEGA";
      EXPECT_EQ(columns(row, 68, 77), nanField(true, 10)) << "H";
      EXPECT_EQ(columns(row, 78, 87), nanField(true, 10)) << "SUMH";
      EXPECT_EQ(columns(row, 88, 97), nanField(false, 10)) << "B";
      // The three value fields of the second table are eleven wide, one more than in the first:
      // columns 6 to 16, 17 to 27 and 28 to 38.
      for (std::size_t first : {6, 17, 28})
        EXPECT_EQ(columns(second, first, first + 10), nanField(true, 11)) << "column " << first;
    }
  }
}

TEST(OptionEffects, DiagnosticUnitOnStandardOutput) {
  // m6 names standard output; p9,m9 renames it and names it again.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-Wl,m6"}, std::vector<std::string>{"-Wl,p9,m9"}}) {
    const struct {
      const char* input;
      std::string diagnostic;  // what follows the prompt and its held-back line end
      int exitCode;
    } cases[] = {
        {"75\n", diagnosticThenNotice(kSquareRootAt75), 8},
        {"45x\n", diagnosticThenNotice(invalidCharacterX(" 5")), 4},
        {"", diagnosticThenNotice(kEndOfInput), 12},
        {"45\n", kNotice, 3},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(describeOptions(args, "") + ", input \"" + printable(c.input) + "\"");
      Result r = run(withOptions(c.input, args));
      ASSERT_TRUE(r.finishedCleanly()) << r.describe();
      EXPECT_EQ(r.exitCode, c.exitCode) << r.describe();
      // Prompt and diagnostic now share one stream, so their order is checked too. A run without a
      // fault moves its closing notice there as well.
      EXPECT_EQ(r.out, kPromptRedirected + c.diagnostic);
      EXPECT_EQ(r.err, "");
    }
  }
}

TEST(OptionEffects, DiagnosticUnitOnAClosedStandardOutput) {
  // The message cannot be written; the run still ends with its status.
  Scenario scenario = withOptions("75\n", {"-Wl,m6"});
  scenario.out = Output::closed;
  Result r = run(scenario);
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 8) << r.describe();
  // The lost message must not turn up on standard error instead.
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.report.bytes, kHeaderOnly);
}

TEST(OptionEffects, CopyFileReceivesEveryLineOnTheDiagnosticUnit) {
  const struct {
    std::vector<std::string> args;
    const char* input;
    int exitCode;
  } cases[] = {
      {{"-Wl,Rm:copy.txt"}, "75\n", 8},
      {{"-Wl,Rm:copy.txt"}, "45x\n", 4},
      {{"-Wl,Rm:copy.txt"}, "45\n", 3},
      {{"-Wl,Rm:copy.txt,Z"}, "45\n", 3},
      // The name ends at the comma; the following option still counts.
      {{"-Wl,Rm:copy.txt,ls"}, "75\n", 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(describeOptions(c.args, "") + ", input \"" + printable(c.input) + "\"");
    Scenario scenario = withOptions(c.input, c.args);
    // Asks for the copy file to be handed back in r.files after the run.
    scenario.collect = {"copy.txt"};
    Result r = run(scenario);
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, c.exitCode) << r.describe();
    EXPECT_EQ(r.out, kPromptRedirected);
    // This has to come before the lookup below, since operator[] would add an empty entry for a
    // file that is absent.
    ASSERT_EQ(r.files.count("copy.txt"), 1u) << r.describe();
    // The copy is held against the standard error of the same run, so it must also contain the
    // option warning of the Z case and lack the message that ls hides.
    EXPECT_EQ(printable(r.files["copy.txt"]), printable(r.err));
    // Without this, two empty texts would pass as equal.
    EXPECT_NE(r.err.find("Program Completed\r\n"), std::string::npos);
  }
}

TEST(OptionEffects, CopyFileThatCannotBeOpenedLeavesTheMessageAlone) {
  Scenario scenario = withOptions("75\n", {"-Wl,Rm:no-such-directory/copy.txt"});
  Result r = run(scenario);
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 8) << r.describe();
  // The failed copy file adds no message of its own and does not change the status of the run.
  EXPECT_EQ(r.err, diagnosticThenNotice(kSquareRootAt75));
  EXPECT_EQ(r.report.bytes, kHeaderOnly);
}

TEST(OptionEffects, FileNameSettingNamesTheReportInItsDiagnostics) {
  const struct {
    // The values are the kind, the content, the permission bits and the link target. 0444 is octal
    // and makes the old report read-only, and a link to /dev/full lets the file open but fails its
    // writes with errno 28. Empty braces take the defaults.
    ExistingReport existing;
    const char* input;
    std::string message;
    int exitCode;
    // Cases that list no options of their own run with E alone.
    const char* options = "-Wl,E";
  } cases[] = {
      {{ExistingReport::Kind::file, "old\r\n", 0444, {}},
       "45\n",
       "Permission denied (unit=15,file=vexlo.out).\r\n",
       12},
      {{ExistingReport::Kind::directory, {}, 0, {}},
       "45\n",
       "An I/O statement cannot be executed for a directory (unit=15,file=vexlo.out).\r\n",
       8},
      {{ExistingReport::Kind::symlink, {}, 0, "/dev/full"},
       "45\n",
       "No space left on device (WriteFile, errno=28, unit=15,file=vexlo.out).\r\n",
       12},
      // Standard input has no file name, even under the report's number.
      {{}, "45x\n", invalidCharacterX(" 5"), 4},
      {{}, "", kEndOfInput, 12},
      {{}, "45x\n", invalidCharacterX("15"), 4, "-Wl,r15,E"},
      {{},
       "",
       "An endfile record was detected in a READ statement (unit=15).\r\n",
       12,
       "-Wl,r15,E"},
      {{ExistingReport::Kind::file, "old\r\n", 0444, {}},
       "45\n",
       "Permission denied (unit=15,file=vexlo.out).\r\n",
       12,
       "-Wl,r15,E"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.options) + ", input \"" + printable(c.input) + "\", expecting " +
                 printable(c.message));
    Scenario scenario = withOptions(c.input, {c.options});
    scenario.existing = c.existing;
    Result r = run(scenario);
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, c.exitCode) << r.describe();
    // The prompt appears in full even where the report cannot be opened or written.
    EXPECT_EQ(r.out, kPromptRedirected);
    EXPECT_EQ(r.err, diagnosticThenNotice(c.message));
    // A refused report must leave the old file as it was, not cut to nothing. The other kinds have
    // no old content to compare.
    if (c.existing.kind == ExistingReport::Kind::file) {
      EXPECT_EQ(r.report.bytes, c.existing.bytes);
    }
  }
}

// A unit number below 10 is padded to two places, as in "unit= 7", while longer ones are shown in
// full, up to 2147483647, the largest 32-bit signed value.
TEST(OptionEffects, DefaultInputUnitNumberShowsInTheInputDiagnostics) {
  const struct {
    const char* option;
    const char* input;
    std::string message;
    int exitCode;
  } cases[] = {
      {"-Wl,r7", "45x\n", invalidCharacterX(" 7"), 4},
      {"-Wl,r7", "", "An endfile record was detected in a READ statement (unit= 7).\r\n", 12},
      {"-Wl,r0", "45x\n", invalidCharacterX(" 0"), 4},
      {"-Wl,r12", "45x\n", invalidCharacterX("12"), 4},
      {"-Wl,r2147483647", "45x\n", invalidCharacterX("2147483647"), 4},
      {"-Wl,r12", "1E39\n", "Real number (1e39)is out of range (unit=12).\r\n", 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + ", input \"" + printable(c.input) + "\"");
    Result r = run(withOptions(c.input, {c.option}));
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, c.exitCode) << r.describe();
    EXPECT_EQ(r.out, kPromptRedirected);
    EXPECT_EQ(r.err, diagnosticThenNotice(c.message));
    EXPECT_EQ(r.report.bytes, "");
  }
}

TEST(OptionEffects, DefaultInputUnitNumberLeavesTheReportsDiagnostics) {
  Scenario scenario = withOptions("45\n", {"-Wl,r7"});
  scenario.existing = {ExistingReport::Kind::file, "old\r\n", 0444, {}};
  Result r = run(scenario);
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 12) << r.describe();
  // r7 renumbers only the unit that is read, so the report keeps 15; and as E is not given, no
  // file name follows.
  EXPECT_EQ(r.err, diagnosticThenNotice("Permission denied (unit=15).\r\n"));
}

TEST(OptionEffects, OlderStyleConsoleReadOnATerminal) {
  // The last X decides, wherever it came from.
  const struct {
    std::vector<std::string> args;
    const char* runopts;
    // True where the X7 setting is the last. The third case has X7 in RUNOPTS and X9 as argument
    // and expects false, so the arguments must be taken after RUNOPTS.
    bool olderStyle;
  } cases[] = {
      {{"-Wl,X7,X9"}, "", false},
      {{"-Wl,X9,X7"}, "", true},
      {{"-Wl,X9"}, "-Wl,X7", false},
      {{}, "-Wl,X7", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(describeOptions(c.args, c.runopts));
    Scenario scenario;
    scenario.input = Input::terminal;
    scenario.out = Output::terminal;
    scenario.args = c.args;
    if (*c.runopts) scenario.env = {{"RUNOPTS", c.runopts}};
    // Standard error stays a pipe: no wait for Enter at the end.
    scenario.script = {waitFor(kPromptBeforeHeldLineEnd), expectRunning(300), snapshot(),
                       type("45\n")};
    Result r = run(scenario);
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, 3) << r.describe();
    // The script holds one expectRunning step, so there is exactly one result.
    ASSERT_EQ(r.runningChecks, std::vector<bool>{true}) << "must wait for the latitude";
    ASSERT_EQ(r.terminalSnapshots.size(), 1u);
    // In the older style the line end after the prompt is still held back while the program waits
    // for input. The script therefore waits for the shorter text, which both styles show; waiting
    // for the full prompt would not succeed with X7.
    EXPECT_EQ(r.terminalSnapshots[0], c.olderStyle ? kPromptBeforeHeldLineEnd : kPromptOnTerminal);
    EXPECT_TRUE(sameReportAs(r.report.bytes, "45\n"));
  }
}

TEST(OptionEffects, OptionsWithoutVisibleEffectChangeNothing) {
  // Ra (no keep-awake service here), i (no fault occurs), X7 and X9 away
  // from a terminal, p9 (no diagnostic about standard output), b6 (not the
  // report's unit) and m0 (the default diagnostic unit).
  const char* options[] = {"-Wl,Ra", "-Wl,i",  "-Wl,X7", "-Wl,X9",
                           "-Wl,p9", "-Wl,b6", "-Wl,m0", "-Wl,Ra,i"};
  // The inputs cover four outcomes: a complete report, a stop right after the header, a latitude
  // that cannot be read, and a stop partway through the first table.
  for (const char* input : {"45\n", "75\n", "45x\n", "66.6\n"}) {
    const Result& plain = referenceRun(input);
    ASSERT_TRUE(plain.finishedCleanly()) << plain.describe();
    for (const char* option : options) {
      SCOPED_TRACE(std::string(option) + ", input \"" + printable(input) + "\"");
      Result r = run(withOptions(input, {option}));
      ASSERT_TRUE(r.finishedCleanly()) << r.describe();
      EXPECT_EQ(r.exitCode, plain.exitCode) << r.describe();
      // Expected values come from a run without options and not from constants, so this test
      // states only that the option makes no difference.
      EXPECT_EQ(r.out, plain.out);
      EXPECT_EQ(r.err, plain.err);
      EXPECT_TRUE(r.report.bytes == plain.report.bytes)
          << "report of " << r.report.bytes.size() << " bytes instead of "
          << plain.report.bytes.size();
    }
  }
}

TEST(OptionEffects, LineFeedOnlyRecordEndsInAReportCutShort) {
  const struct {
    const char* option;
    const char* input;
    // Rows finished before the square root fails: none at latitude 75, and 168 at 66.6, where the
    // run stops in the middle of the first table.
    int rows;
    const char* latitudeField;
  } cases[] = {
      {"-Wl,b", "75\n", 0, "    75.000"},
      {"-Wl,b15", "66.6\n", 168, "    66.600"},
      {"-Wl,b", "66.6\n", 168, "    66.600"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + ", input \"" + printable(c.input) + "\"");
    Result r = run(withOptions(c.input, {c.option}));
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, 8) << r.describe();
    // The whole report is searched, so the record ends written before the run was cut short and
    // the very last one must all lack the carriage return.
    EXPECT_EQ(r.report.bytes.find('\r'), std::string::npos);
    EXPECT_TRUE(hasFirstTableRows(r.report.bytes, c.rows, c.latitudeField, "\n"));
    // The console streams keep their CR LF.
    EXPECT_EQ(r.out, kPromptRedirected);
  }
}

}  // namespace
}  // namespace e2e
