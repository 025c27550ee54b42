// Standard streams that are not open: what would go there is dropped, the
// exit status still tells the outcome, and the report never takes their place.
#include <gtest/gtest.h>

#include "e2e/expectations.h"
#include "e2e/harness.h"

namespace e2e {
namespace {

// Runs the program with standard output, standard error or both closed, and judges the outcome by
// what is left: the exit status, the streams still open and the report. withStreams sets the two
// outputs on a piped-input scenario, and a test may then change its input or the existing report
// before calling run. Input 45 completes the report, 75 stops after the header, and 45x or no
// input leaves the file empty.
Scenario withStreams(std::string input, Output out, Output err) {
  Scenario scenario = pipedInput(std::move(input));
  scenario.out = out;
  scenario.err = err;
  return scenario;
}

TEST(MissingStreams, ClosedStandardOutputStillGivesTheReport) {
  Result r = run(withStreams("45\n", Output::closed, Output::pipe));
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 3) << r.describe();
  EXPECT_EQ(r.err, kNotice);
  EXPECT_TRUE(sameReportAs(r.report.bytes, "45\n"));
}

TEST(MissingStreams, ClosedStandardErrorKeepsTheDiagnosticsExitStatus) {
  Result r = run(withStreams("75\n", Output::pipe, Output::closed));
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 8) << r.describe();
  EXPECT_EQ(r.out, kPromptRedirected);
  // Comparing the whole content also catches a diagnostic that strayed into the report.
  EXPECT_EQ(r.report.bytes, kHeaderOnly);
}

TEST(MissingStreams, ExitStatusWithoutAnyOutputStream) {
  const struct {
    const char* input;
    int exitCode;
    std::size_t reportBytes;
  } cases[] = {
      {"45\n", 3, kCompleteReportBytes},
      {"75\n", 8, kHeaderOnly.size()},
      {"45x\n", 4, 0},
      {"", 12, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("input \"" + printable(c.input) + "\"");
    Result r = run(withStreams(c.input, Output::closed, Output::closed));
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, c.exitCode) << r.describe();
    EXPECT_EQ(r.report.bytes.size(), c.reportBytes);
    // A newly opened file gets the lowest free descriptor, which can be that of a closed standard
    // stream. Console text written there would then land in the report.
    EXPECT_EQ(r.report.bytes.find("ENTER"), std::string::npos) << "the prompt went into the report";
    EXPECT_EQ(r.report.bytes.find("Program"), std::string::npos)
        << "the notice went into the report";
  }
}

TEST(MissingStreams, NothingIsClosedStandardInputIsEndOfInput) {
  Scenario scenario = withStreams("", Output::closed, Output::closed);
  scenario.input = Input::closed;
  Result r = run(scenario);
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 12) << r.describe();
  ASSERT_EQ(r.report.kind, ReportAfter::Kind::file);
  EXPECT_EQ(r.report.bytes, "");
}

TEST(MissingStreams, ReportFailureWithClosedStandardError) {
  Scenario scenario = withStreams("45\n", Output::pipe, Output::closed);
  // A directory standing where the report should go makes the report fail, with no standard error
  // to say so.
  scenario.existing.kind = ExistingReport::Kind::directory;
  Result r = run(scenario);
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 8) << r.describe();
  EXPECT_EQ(r.report.kind, ReportAfter::Kind::directory);
}

}  // namespace
}  // namespace e2e
