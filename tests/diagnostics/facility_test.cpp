/*
 * Checks the facility that turns a Request into printed lines, an exit status and the end of the
 * run. A test sets Settings, captures descriptor 1 or 2, raises a request through raiseAndCatch
 * and then compares the text, the status and the total count. Settings, counts, status and the
 * ending and notice flags outlive a single call, so FacilityTest resets them around each of its
 * tests. Where a test needs the end sequence, it calls markEnding before raising, because from
 * then on endRunOn returns instead of throwing RunEnd.
 */
#include "diagnostics/diagnostics.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/standard_streams.h"
#include "support/captured_stream.h"

namespace vexlo::diagnostics {
namespace {

// The seven characters of _MAIN__ are padded to a field of eight and followed by two blanks, which
// makes three blanks before the line end. Dropping one of them breaks the comparisons, which are
// exact.
constexpr char kTracebackLine[] = " Error occurs at _MAIN__   \r\n";
// The number fills a sixteen-character field, with the minus sign in the place a positive value
// leaves blank. SQRT keeps its capitals while the exponent letter is folded to lower case.
constexpr char kSquareRootLine[] = "In SQRT(x), x.lt.0.0 (x=-0.250000000e+00).\r\n";

using Captured = testing_support::CapturedStream;

// The usual request of these tests: it has severity 8, prints up to five times and shows no
// record, so a message is just this line and the traceback.
Request squareRootOfMinusAQuarter() {
  return {Diagnostic{226}, {Parameter::ofReal(-0.25f)}, {}, Statement::kNone};
}

// A request with the parameters its template expects.
Request requestFor(int number) {
  // The diagnostic number is held in 16 bits, so the cast would change a number above 32767. The
  // numbers used here stay far below that.
  const Diagnostic diagnostic{static_cast<std::int16_t>(number)};
  switch (number) {
    case 22:
      // The text parameter brings the opening parenthesis itself and the unit follows it, which
      // gives "Permission denied (unit=15)." once folded.
      return {diagnostic,
              {Parameter::ofText("PERMISSION DENIED ("), Parameter::ofUnit(15)},
              {},
              Statement::kConnect};
    case 171:
    case 176:
      return {diagnostic, {Parameter::ofText("1E39"), Parameter::ofUnit(5)}, {}, Statement::kRead};
    case 173:
      // The 0xFF bytes mark x as protected from folding. The letter x is not a hexadecimal digit
      // and so ends the first escape; a character such as a or 4 in its place would be read as
      // part of the escape.
      return {diagnostic,
              {Parameter::ofText("\xFFx\xFF"), Parameter::ofUnit(5)},
              InputRecord{"45x", OffendingCharacter{2, 2}},
              Statement::kRead};
    case 19:
      return {diagnostic, {}, {}, Statement::kNone};
    case 202:
    case 226:
      return {diagnostic, {Parameter::ofReal(-0.25f)}, {}, Statement::kNone};
    // Covers 21, 72, 182, 184 and 185 of the suites below, whose one parameter is the unit.
    // Without a record, 184 prints its message line and no record display.
    default:
      return {diagnostic, {Parameter::ofUnit(5)}, {}, Statement::kRead};
  }
}

// True when the request ended the run.
bool raiseAndCatch(const Request& request) {
  // endRunOn ends the run by throwing RunEnd and returns when the run goes on, so reaching the
  // last line means that the diagnostic was ignored or came up during the end sequence.
  try {
    endRunOn(request);
  } catch (const RunEnd&) {
    return true;
  }
  return false;
}

class FacilityTest : public testing::Test {
 protected:
  // The facility's state belongs to the process, not to the fixture. Resetting before a test
  // shields it from what ran earlier, and resetting after it closes a copy file and leaves nothing
  // behind for tests outside this fixture.
  void SetUp() override { resetForTesting(); }
  void TearDown() override { resetForTesting(); }
  static void useSettings(const Settings& settings) { configure(settings); }
};

// --- The exit status word. ---

struct StatusCase {
  // The status before the diagnostic is raised. The expected value is the larger of this and the
  // severity of the diagnostic.
  int initial;
  int number;
  int expected;
};

std::ostream& operator<<(std::ostream& out, const StatusCase& c) {
  return out << c.number << " after status " << c.initial;
}

class ExitStatusWord : public FacilityTest, public testing::WithParamInterface<StatusCase> {};

// The capture is there to keep the message off the real standard error; what is checked is that
// the run ends and which status it leaves.
TEST_P(ExitStatusWord, IsRaisedToTheSeverityButNeverLowered) {
  const StatusCase& c = GetParam();
  setExitStatusForTesting(c.initial);
  Captured error(2);
  EXPECT_TRUE(raiseAndCatch(requestFor(c.number)));
  EXPECT_EQ(exitStatus(), c.expected);
}

// The first rows start from 0 and so show each severity itself: 4, 8, 12 or 16. The later ones
// start higher: 3 with 173 rises to 4, while 12 with 226 stays 12 because 8 is lower, and 240
// stays 240.
INSTANTIATE_TEST_SUITE_P(
    Severities, ExitStatusWord,
    testing::Values(StatusCase{0, 173, 4}, StatusCase{0, 182, 4}, StatusCase{0, 226, 8},
                    StatusCase{0, 202, 8}, StatusCase{0, 171, 8}, StatusCase{0, 176, 8},
                    StatusCase{0, 184, 8}, StatusCase{0, 185, 8}, StatusCase{0, 72, 8},
                    StatusCase{0, 21, 12}, StatusCase{0, 22, 12}, StatusCase{0, 19, 16},
                    StatusCase{3, 173, 4}, StatusCase{8, 173, 8}, StatusCase{12, 226, 12},
                    StatusCase{16, 21, 16}, StatusCase{240, 226, 240}));

// A startup warning has severity 4: it lifts a status of 0 to 4 and leaves 8 alone. It returns to
// its caller, so no RunEnd is caught here, and it stays out of the total count. Its second
// printing shows that no limit of one applies.
TEST_F(FacilityTest, StartupWarningRaisesTheStatusAndGoesOn) {
  Captured error(2);
  reportStartupWarning(Diagnostic::kInvalidRunTimeOption);
  EXPECT_EQ(exitStatus(), 4);
  EXPECT_EQ(totalCountForTesting(), 0);
  setExitStatusForTesting(8);
  reportStartupWarning(Diagnostic::kInvalidRunTimeOption);
  EXPECT_EQ(exitStatus(), 8);
  EXPECT_EQ(error.text(),
            "jwe0909i-w An invalid run-time option was detected.\r\n"
            "jwe0909i-w An invalid run-time option was detected.\r\n");
}

// --- The minimum print severity. ---

struct PrintSeverityCase {
  // Compared as a number with the severity, so it need not be one of the severities in use: with
  // 9, a diagnostic of severity 8 is held back.
  int minimum;
  int number;
  bool printed;
};

std::ostream& operator<<(std::ostream& out, const PrintSeverityCase& c) {
  return out << c.number << " with minimum " << c.minimum;
}

class MinimumPrintSeverity : public FacilityTest,
                             public testing::WithParamInterface<PrintSeverityCase> {};

// Not printing changes nothing else: the run still ends with the status.
TEST_P(MinimumPrintSeverity, DecidesOnlyWhetherTheMessageIsPrinted) {
  const PrintSeverityCase& c = GetParam();
  Settings settings;
  settings.minimumPrintSeverity = static_cast<Severity>(c.minimum);
  useSettings(settings);
  Captured error(2);
  EXPECT_TRUE(raiseAndCatch(requestFor(c.number)));
  EXPECT_EQ(!error.text().empty(), c.printed) << error.text();
  EXPECT_EQ(totalCountForTesting(), 1);
  // Repeats the severities of the three numbers used in this suite, 173, 21 and 226. A new number
  // in the list with another severity needs a branch here, or it is expected to have 8.
  const int severity = c.number == 173 ? 4 : c.number == 21 ? 12 : 8;
  EXPECT_EQ(exitStatus(), severity);
}

// A message is printed when its severity is at least the minimum: 226 with 8 passes at equality
// and fails at 9, and 21 with 12 passes while a minimum of 16 holds it back.
INSTANTIATE_TEST_SUITE_P(
    Severities, MinimumPrintSeverity,
    testing::Values(PrintSeverityCase{12, 226, false}, PrintSeverityCase{12, 21, true},
                    PrintSeverityCase{16, 21, false}, PrintSeverityCase{8, 226, true},
                    PrintSeverityCase{8, 173, false}, PrintSeverityCase{4, 173, true},
                    PrintSeverityCase{0, 173, true}, PrintSeverityCase{9, 226, false}));

// Even kUnrecoverable as the minimum lets this warning through, although it raises the status by
// no more than 173 does, which a minimum of 8 already silences.
TEST_F(FacilityTest, MinimumPrintSeverityDoesNotApplyToTheStartupWarning) {
  Settings settings;
  settings.minimumPrintSeverity = kUnrecoverable;
  useSettings(settings);
  Captured error(2);
  reportStartupWarning(Diagnostic::kInvalidRunTimeOption);
  EXPECT_EQ(error.text(), "jwe0909i-w An invalid run-time option was detected.\r\n");
}

// --- The ignore mode. ---

struct IgnoreCase {
  int number;
  bool endsRun;  // stop count 1
};

std::ostream& operator<<(std::ostream& out, const IgnoreCase& c) { return out << c.number; }

class IgnoreMode : public FacilityTest, public testing::WithParamInterface<IgnoreCase> {};

// Nothing is printed, counted or raised; only a stop count of 1 ends the run.
TEST_P(IgnoreMode, PrintsNothingAndEndsOnlyOnStopCountOne) {
  const IgnoreCase& c = GetParam();
  Settings settings;
  settings.ignoreMode = true;
  useSettings(settings);
  // A start of 3 lies below each severity in the list, so a status raised by mistake shows up, and
  // so does one reset to 0.
  setExitStatusForTesting(3);
  Captured error(2);
  EXPECT_EQ(raiseAndCatch(requestFor(c.number)), c.endsRun);
  EXPECT_EQ(error.text(), "");
  EXPECT_EQ(exitStatus(), 3);
  EXPECT_EQ(totalCountForTesting(), 0);
}

// Of these entries, 21 and 22 have a stop count of 1. The others let the program carry on after
// the failed operation, although outside the ignore mode they end the run as well.
INSTANTIATE_TEST_SUITE_P(Catalogue, IgnoreMode,
                         testing::Values(IgnoreCase{21, true}, IgnoreCase{22, true},
                                         IgnoreCase{72, false}, IgnoreCase{171, false},
                                         IgnoreCase{173, false}, IgnoreCase{176, false},
                                         IgnoreCase{182, false}, IgnoreCase{184, false},
                                         IgnoreCase{185, false}, IgnoreCase{202, false},
                                         IgnoreCase{226, false}));

// An ignored diagnostic leaves its occurrence count alone: a print limit of 1
// still lets the first counted one print.
TEST_F(FacilityTest, IgnoredDiagnosticIsNotCounted) {
  Settings settings;
  settings.ignoreMode = true;
  useSettings(settings);
  // These calls stand outside a try block on purpose: in the ignore mode 182 has to return, and a
  // RunEnd thrown here would fail the test.
  endRunOn(requestFor(182));
  endRunOn(requestFor(182));
  // The settings are replaced without a call of resetForTesting in between. A count left behind by
  // the two ignored calls would therefore still be there and use up the print limit of 1.
  useSettings(Settings{});
  Captured error(2);
  EXPECT_TRUE(raiseAndCatch(requestFor(182)));
  EXPECT_NE(error.text(), "");
}

// A report that cannot be completed at its close under the ignore mode ends
// the run with the status an earlier failure of the same kind gives, never
// the 3 of a complete report; one that can leaves the end call alone.
TEST_F(FacilityTest, IgnoreModeTakesTheEndCallBackForAFailureWhileEnding) {
  // 21 and 22 have a stop count of 1, so the status 3 of the end call is taken back to 0. 226 and
  // 72 do not, and the 3 stands.
  const struct {
    int number;
    int status;
  } cases[] = {{22, 0}, {21, 0}, {226, 3}, {72, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    // SetUp runs once for the whole test, so each round has to reset the facility itself.
    // Otherwise the status and the ending flag of the round before would carry over.
    resetForTesting();
    Settings settings;
    settings.ignoreMode = true;
    useSettings(settings);
    // The end call sets the status first and the end sequence begins after it. The failure raised
    // below is thus one that happens while the run is already ending with 3.
    endCall(3);
    markEnding();
    Captured error(2);
    EXPECT_FALSE(raiseAndCatch(requestFor(c.number)));
    EXPECT_EQ(error.text(), "");
    EXPECT_EQ(exitStatus(), c.status);
  }
}

// The counterpart without the ignore mode: the status 3 of the end call is raised to 12, the
// severity of 22, and is not taken back. The request still returns, since the run is ending
// already.
TEST_F(FacilityTest, FailureWhileEndingRaisesTheEndCallsStatusOutsideTheIgnoreMode) {
  endCall(3);
  markEnding();
  Captured error(2);
  EXPECT_FALSE(raiseAndCatch(requestFor(22)));
  EXPECT_EQ(exitStatus(), 12);
}

TEST_F(FacilityTest, IgnoreModeSilencesTheStartupWarning) {
  Settings settings;
  settings.ignoreMode = true;
  useSettings(settings);
  Captured error(2);
  reportStartupWarning(Diagnostic::kInvalidRunTimeOption);
  EXPECT_EQ(error.text(), "");
  EXPECT_EQ(exitStatus(), 0);
}

// --- Print limits. ---

TEST_F(FacilityTest, PrintLimitOneAllowsOnlyTheFirstMessage) {
  // One capture spans both raises, so the text after the second must equal the text after the
  // first. The second occurrence is still counted and still ends the run; the limit holds back its
  // output and nothing else.
  Captured error(2);
  EXPECT_TRUE(raiseAndCatch(requestFor(182)));
  const std::string first = error.text();
  EXPECT_EQ(first,
            "A LIST-DIRECTED input data item for a non-character list item is a character constant "
            "(unit= 5).\r\n" +
                std::string(kTracebackLine));
  EXPECT_TRUE(raiseAndCatch(requestFor(182)));
  EXPECT_EQ(error.text(), first);
  EXPECT_EQ(totalCountForTesting(), 2);
  EXPECT_EQ(exitStatus(), 4);
}

// Seven occurrences against a limit of five: the text holds five message and traceback pairs,
// while the total count reaches 7.
TEST_F(FacilityTest, PrintLimitFivePrintsFiveTimes) {
  Captured error(2);
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(raiseAndCatch(squareRootOfMinusAQuarter()));
  std::string expected;
  for (int i = 0; i < 5; ++i) expected += std::string(kSquareRootLine) + kTracebackLine;
  EXPECT_EQ(error.text(), expected);
  EXPECT_EQ(totalCountForTesting(), 7);
}

// Entry 19 has a print limit of 0: never printed, yet it ends the run.
TEST_F(FacilityTest, PrintLimitZeroNeverPrints) {
  Captured error(2);
  EXPECT_TRUE(raiseAndCatch(requestFor(19)));
  EXPECT_EQ(error.text(), "");
  EXPECT_EQ(exitStatus(), 16);
  EXPECT_EQ(totalCountForTesting(), 1);
}

// --- The end sequence and the completion notice. ---

TEST_F(FacilityTest, WhileEndingADiagnosticIsPrintedWithoutTracebackAndReturns) {
  // The status moves from 3 to 8 with 226, to 12 with 22, and stays at 12 with 173, whose severity
  // is 4. The text shows that the record display remains during the end sequence while the
  // traceback line is left out.
  setExitStatusForTesting(3);
  markEnding();
  EXPECT_TRUE(isEndingForTesting());
  Captured error(2);
  EXPECT_FALSE(raiseAndCatch(squareRootOfMinusAQuarter()));
  EXPECT_EQ(exitStatus(), 8);
  EXPECT_FALSE(raiseAndCatch(requestFor(22)));
  EXPECT_EQ(exitStatus(), 12);
  EXPECT_FALSE(raiseAndCatch(requestFor(173)));
  EXPECT_EQ(exitStatus(), 12);
  EXPECT_EQ(error.text(), std::string(kSquareRootLine) +
                              "Permission denied (unit=15).\r\n"
                              "Invalid decimal character x was detected (unit= 5).\r\n"
                              "(the relative position causing an error in a record = 2 )\r\n"
                              "45x\r\n"
                              "  ?\r\n");
  EXPECT_EQ(totalCountForTesting(), 3);
}

// 21 has a print limit of 1, and its second occurrence stays silent here just as it would before
// the end sequence.
TEST_F(FacilityTest, WhileEndingThePrintLimitStillHolds) {
  markEnding();
  Captured error(2);
  EXPECT_FALSE(raiseAndCatch(requestFor(21)));
  EXPECT_FALSE(raiseAndCatch(requestFor(21)));
  EXPECT_EQ(error.text(), "An endfile record was detected in a READ statement (unit= 5).\r\n");
}

TEST_F(FacilityTest, WhileTheNoticeIsWrittenEverythingIsIgnored) {
  markEnding();
  setExitStatusForTesting(3);
  Captured error(2);
  // The flag has to be set before the diagnostics are raised and cleared after the notice. While
  // it is set, diagnostics leave no text, count or status, yet writeLine still writes: the notice
  // appears, with its inner newline turned into CR LF.
  setNoticeInProgress(true);
  for (int number : {21, 22, 173, 226}) EXPECT_FALSE(raiseAndCatch(requestFor(number))) << number;
  writeLine("Program Completed\nPress Enter to Continue.", false);
  setNoticeInProgress(false);
  EXPECT_EQ(error.text(), "Program Completed\r\nPress Enter to Continue.\r\n");
  EXPECT_EQ(exitStatus(), 3);
  EXPECT_EQ(totalCountForTesting(), 0);
}

// Also before the end sequence, should the notice be written then.
TEST_F(FacilityTest, NoticeInProgressIgnoresEvenWithoutEnding) {
  Captured error(2);
  setNoticeInProgress(true);
  EXPECT_FALSE(raiseAndCatch(squareRootOfMinusAQuarter()));
  setNoticeInProgress(false);
  EXPECT_EQ(error.text(), "");
  EXPECT_EQ(exitStatus(), 0);
}

// --- A diagnostic unit that cannot be written. ---

// The message is lost, but the failure still ends the run with its status:
// a message that cannot be written must not turn a failure into success.
// Each case runs in a child process, since the broken stream stays broken.
void raiseWithBrokenStandardError(bool closedPipe) {
  // Meant to run in a child and does not return: each path leaves through _exit, which skips the
  // exit handlers inherited from the test program. Exit code 0 means success, 1 that the run did
  // not end, 2 a wrong status and 3 that no pipe could be made.
  if (closedPipe) {
    // Writing to a pipe without a reader raises SIGPIPE, which would kill the child before the
    // facility sees anything. With the signal ignored, the write fails with EPIPE instead.
    signal(SIGPIPE, SIG_IGN);
    int ends[2];
    if (pipe(ends) != 0) _exit(3);
    close(ends[0]);
    // Descriptor 2 becomes the writing end of a pipe whose reading end is already closed. The
    // spare descriptor is then closed, so that 2 is the one left.
    dup2(ends[1], 2);
    close(ends[1]);
  } else {
    close(2);
  }
  // The death tests below use no fixture, so the child resets the facility itself, after its
  // standard error has been broken.
  resetForTesting();
  bool ended = false;
  try {
    endRunOn(squareRootOfMinusAQuarter());
  } catch (const RunEnd&) {
    ended = true;
  }
  if (!ended) _exit(1);
  if (exitStatus() != 8) _exit(2);
  // Lines written later go nowhere, without harm.
  writeLine("Program Completed\nPress Enter to Continue.", false);
  _exit(0);
}

// Descriptor 2 is closed altogether, so a write fails at once with EBADF. GoogleTest runs suites
// whose names end in DeathTest ahead of the others, before those can leave threads behind that a
// fork would not copy.
TEST(FacilityDeathTest, ClosedStandardErrorStillEndsTheRun) {
  EXPECT_EXIT(raiseWithBrokenStandardError(false), testing::ExitedWithCode(0), "");
}

TEST(FacilityDeathTest, StandardErrorIntoAClosedPipeStillEndsTheRun) {
  EXPECT_EXIT(raiseWithBrokenStandardError(true), testing::ExitedWithCode(0), "");
}

// --- The copy file. ---

std::string readFile(const std::string& path) {
  // Binary mode keeps CR LF as two bytes for the comparison. A file that is missing or cannot be
  // opened gives an empty string rather than an error, so a test sees it as missing text.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The process id keeps test programs running at the same time from sharing a file. Two calls with
// the same stem in one process give the same path.
std::string tempPath(const char* stem) {
  return testing::TempDir() + stem + std::to_string(getpid());
}

TEST_F(FacilityTest, CopyFileReceivesEveryLine) {
  const std::string path = tempPath("vexlo_copy_");
  {
    // The inner scope closes this stream, and so flushes it, before the facility opens the same
    // file. The text shows later that the copy file is appended to and not emptied.
    std::ofstream earlier(path, std::ios::binary | std::ios::trunc);
    earlier << "earlier\r\n";
  }
  Settings settings;
  settings.copyFile = path;
  useSettings(settings);
  std::string shown;
  {
    // The text is fetched before the capture goes out of scope. The sequence takes in a startup
    // warning, a message with its record and traceback, and the completion notice, so each kind of
    // line has to reach the copy.
    Captured error(2);
    reportStartupWarning(Diagnostic::kInvalidRunTimeOption);
    EXPECT_TRUE(raiseAndCatch(requestFor(173)));
    markEnding();
    writeLine("Program Completed\nPress Enter to Continue.", false);
    shown = error.text();
  }
  resetForTesting();  // closes the copy file
  EXPECT_EQ(shown,
            "jwe0909i-w An invalid run-time option was detected.\r\n"
            "Invalid decimal character x was detected (unit= 5).\r\n"
            "(the relative position causing an error in a record = 2 )\r\n"
            "45x\r\n"
            "  ?\r\n" +
                std::string(kTracebackLine) + "Program Completed\r\nPress Enter to Continue.\r\n");
  EXPECT_EQ(readFile(path), "earlier\r\n" + shown);
  unlink(path.c_str());
}

// A copy file that cannot be opened takes nothing away from the diagnostic unit.
TEST_F(FacilityTest, UnopenableCopyFileLeavesTheMessage) {
  Settings settings;
  // No directory of that name is created, so opening a file inside it fails.
  settings.copyFile = tempPath("vexlo_no_such_directory_") + "/copy";
  useSettings(settings);
  Captured error(2);
  EXPECT_TRUE(raiseAndCatch(squareRootOfMinusAQuarter()));
  EXPECT_EQ(error.text(), std::string(kSquareRootLine) + kTracebackLine);
}

// --- The diagnostic unit. ---

struct UnitCase {
  // The message goes to standard output when this equals outputUnit, whatever the number is, and
  // otherwise to standard error.
  int diagnosticUnit;
  int outputUnit;
  bool toStandardOutput;
};

std::ostream& operator<<(std::ostream& out, const UnitCase& c) {
  return out << "diagnostic unit " << c.diagnosticUnit << ", output unit " << c.outputUnit;
}

class DiagnosticUnit : public FacilityTest, public testing::WithParamInterface<UnitCase> {};

TEST_P(DiagnosticUnit, OutputUnitMeansStandardOutput) {
  const UnitCase& c = GetParam();
  Settings settings;
  settings.diagnosticUnit = c.diagnosticUnit;
  settings.outputUnit = c.outputUnit;
  useSettings(settings);
  std::string output, error;
  {
    // Both descriptors are captured at once, so the test sees that the whole message reaches one
    // of them and also that nothing leaks to the other.
    Captured capturedOutput(1);
    Captured capturedError(2);
    EXPECT_TRUE(raiseAndCatch(squareRootOfMinusAQuarter()));
    output = capturedOutput.text();
    error = capturedError.text();
  }
  const std::string expected = std::string(kSquareRootLine) + kTracebackLine;
  EXPECT_EQ(output, c.toStandardOutput ? expected : "");
  EXPECT_EQ(error, c.toStandardOutput ? "" : expected);
}

// The pair 7 and 7 shows that equality decides, not the number 6. Unit 0 differs from the output
// unit 6 and stands for standard error.
INSTANTIATE_TEST_SUITE_P(Units, DiagnosticUnit,
                         testing::Values(UnitCase{0, 6, false}, UnitCase{6, 6, true},
                                         UnitCase{7, 7, true}));

// A record held back on standard output (the prompt) is ended before the
// message, which then stands on a line of its own.
TEST_F(FacilityTest, MessageOnStandardOutputEndsTheHeldBackRecord) {
  Settings settings;
  // outputUnit keeps its default, which has to be 6 for the message to reach standard output here.
  settings.diagnosticUnit = 6;
  useSettings(settings);
  std::string output;
  {
    Captured capturedOutput(1);
    platform::standardOutput().write(" PROMPT");
    // Marks the prompt as a record whose line end is still owed. The message has to supply that CR
    // LF first, or it would follow PROMPT on the same line.
    platform::standardOutput().setLineEndPending(true);
    EXPECT_TRUE(raiseAndCatch(squareRootOfMinusAQuarter()));
    output = capturedOutput.text();
  }
  // The standard output object is shared by the whole process, so the flag is cleared by hand. A
  // flag left set would put a stray line end before the next output of another test.
  platform::standardOutput().setLineEndPending(false);
  EXPECT_EQ(output, " PROMPT\r\n" + std::string(kSquareRootLine) + kTracebackLine);
}

}  // namespace
}  // namespace vexlo::diagnostics
