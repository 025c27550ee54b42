// A latitude that cannot be read ends the run at the prompt with its
// diagnostic; the report file is then created but holds no record.
#include <gtest/gtest.h>

#include "e2e/expectations.h"
#include "e2e/harness.h"

namespace e2e {
namespace {

// Feeds the program latitudes it cannot read, or input that holds none, and checks the exit
// status, the prompt, the diagnostic and the report file. The small builders above the table put
// together the expected message texts, and the table pairs them with inputs and statuses. The
// tests pass an input through pipedInput and run, then compare standard error with the message
// wrapped by diagnosticThenNotice. One test goes the other way and shows that an empty line before
// a good latitude does no harm.
std::string invalidCharacter(const std::string& character, int offset, const std::string& line) {
  return "Invalid decimal character " + character + " was detected (unit= 5).\r\n" +
         "(the relative position causing an error in a record = " + std::to_string(offset) +
         " )\r\n" + line + "\r\n" + std::string(static_cast<std::size_t>(offset), ' ') + "?\r\n";
}

// The token must be given as the message shows it, with a small exponent letter: input 1E39 is
// quoted as 1e39.
std::string outOfRange(const std::string& token) {
  return "Real number (" + token + ")is out of range (unit= 5).\r\n";
}

// Quotes the line as typed, but unlike invalidCharacter gives no position and no marker line below
// it.
std::string invalidRepeatCount(const std::string& line) {
  return "The invalid REPEAT count was detected in LIST-DIRECTED or NAMELIST input data (unit= "
         "5).\r\n" +
         line + "\r\n";
}

const std::string kCharacterConstant =
    "A LIST-DIRECTED input data item for a non-character list item is a character constant (unit= "
    "5).\r\n";

struct Rejected {
  std::string input;
  std::string message;  // the lines before the traceback
  int exitCode;
};

// Status 4 goes with a bad character or a character constant, 8 with a complex constant, a bad
// repeat count or a number out of range, and 12 with end of input. The range cases lie close to
// the limits of single precision: 3.40282357E38 is just above the largest finite value, and 1E-45
// is below the smallest subnormal, about 1.4E-45. 0e5000 is refused for its exponent although its
// value is zero.
std::vector<Rejected> rejectedInputs() {
  return {
      {"45x\n", invalidCharacter("x", 2, "45x"), 4},
      {"45X\n", invalidCharacter("X", 2, "45X"), 4},
      {"abc\n", invalidCharacter("a", 0, "abc"), 4},
      {"4.5.6\n", invalidCharacter(".", 3, "4.5.6"), 4},
      {"45;\n", invalidCharacter(";", 2, "45;"), 4},
      {"x*45\n", invalidCharacter("x", 0, "x*45"), 4},
      // The position counts from the start of the line, not of the value.
      {"   45x  \n", invalidCharacter("x", 5, "   45x  "), 4},
      {"\n45x\n", invalidCharacter("x", 2, "45x"), 4},
      {"'45'\n", kCharacterConstant, 4},
      {"\"45\"\n", kCharacterConstant, 4},
      {"(45,0)\n",
       "An invalid complex constant was detected in LIST-DIRECTED or NAMELIST input data (unit= "
       "5).\r\n"
       "(45,0)\r\n",
       8},
      {"*45\n", invalidRepeatCount("*45"), 8},
      {"0*45\n", invalidRepeatCount("0*45"), 8},
      {"-2*45\n", invalidRepeatCount("-2*45"), 8},
      {"99999999999*45\n",
       "Integer(kind=1), integer(kind=2) or integer(kind=4) number (99999999999)is out of range "
       "(unit= 5).\r\n",
       8},
      {"1E39\n", outOfRange("1e39"), 8},
      {"3.5E38\n", outOfRange("3.5e38"), 8},
      {"3.40282357E38\n", outOfRange("3.40282357e38"), 8},
      {"1E-45\n", outOfRange("1e-45"), 8},
      {"0.7E-45\n", outOfRange("0.7e-45"), 8},
      {"1E-46\n", outOfRange("1e-46"), 8},
      {"0e5000\n", outOfRange("0e5000"), 8},
      {"", kEndOfInput, 12},
      {"\n", kEndOfInput, 12},
      {"\n  \n\t\n", kEndOfInput, 12},
  };
}

TEST(InputDiagnostics, RejectedLatitudeEndsTheRunAtThePrompt) {
  for (const Rejected& c : rejectedInputs()) {
    SCOPED_TRACE("input \"" + printable(c.input) + "\"");
    Result r = run(pipedInput(c.input));
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, c.exitCode) << r.describe();
    EXPECT_EQ(r.out, kPromptRedirected);
    EXPECT_EQ(r.err, diagnosticThenNotice(c.message));
    // The kind is checked before the bytes, so that the empty string below is known to be the
    // content of a file.
    ASSERT_EQ(r.report.kind, ReportAfter::Kind::file) << r.describe();
    EXPECT_EQ(r.report.bytes, "") << "no record may be written before the latitude is read";
  }
}

TEST(InputDiagnostics, InvalidSpecialValuesAreInvalidCharacters) {
  // These begin like the special values INF and NAN but go on with further letters.
  for (const char* input : {"INFINITY\n", "INFO\n", "NANA\n"}) {
    SCOPED_TRACE(input);
    Result r = run(pipedInput(input));
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, 4) << r.describe();
    // rfind with position 0 can match only at the start, so this is a prefix test; the character
    // and its position are left open.
    EXPECT_EQ(r.err.rfind("Invalid decimal character ", 0), 0u) << r.describe();
  }
}

TEST(InputDiagnostics, EmptyLineThenLatitudeCompletes) {
  Result r = run(pipedInput("\n45\n"));
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.err, kNotice);
  EXPECT_EQ(r.report.bytes.size(), kCompleteReportBytes);
}

TEST(InputDiagnostics, StandardInputWithoutDataIsEndOfInput) {
  for (Input input : {Input::devNull, Input::closed, Input::file}) {
    SCOPED_TRACE(static_cast<int>(input));
    Scenario scenario = pipedInput("");
    scenario.input = input;
    Result r = run(scenario);
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, 12) << r.describe();
    EXPECT_EQ(r.out, kPromptRedirected);
    EXPECT_EQ(r.err, diagnosticThenNotice(kEndOfInput));
    ASSERT_EQ(r.report.kind, ReportAfter::Kind::file) << r.describe();
    EXPECT_EQ(r.report.bytes, "");
  }
}

TEST(InputDiagnostics, FailingReadIsAnIoError) {
  // A directory as standard input: every read fails without end of file.
  Scenario scenario = pipedInput("");
  scenario.input = Input::directory;
  Result r = run(scenario);
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 12) << r.describe();
  EXPECT_EQ(r.out, kPromptRedirected);
  // End of input also gives status 12, so only this text tells the two failures apart.
  EXPECT_EQ(r.err,
            diagnosticThenNotice("An I/O error was detected (C library=fgets, unit= 5).\r\n"));
  EXPECT_EQ(r.report.bytes, "");
}

}  // namespace
}  // namespace e2e
