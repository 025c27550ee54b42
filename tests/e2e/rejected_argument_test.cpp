// Latitudes the computation cannot take: beyond the polar circles the square
// root of day N is rejected, a huge or infinite latitude fails its sine on
// day 1. The report keeps the rows of the days before.
#include <gtest/gtest.h>

#include "e2e/expectations.h"
#include "e2e/harness.h"

namespace e2e {
namespace {

std::string squareRootRejected(const std::string& argument) {
  return diagnosticThenNotice("In SQRT(x), x.lt.0.0 (x=" + argument + ").\r\n");
}

std::string sineRejected(const std::string& argument) {
  return diagnosticThenNotice("In SIN(x) or COS(x), ABS(x).ge.8.23e+05 (x=" + argument + ").\r\n");
}

TEST(RejectedArgument, PolarLatitudeEndsTheRunOnItsFirstPolarDay) {
  const struct {
    const char* latitude;
    int rowsWritten;
    const char* latitudeField;
    const char* argument;  // 1 - A*A on the day that ends the run
  } cases[] = {
      {"75", 0, "    75.000", "-0.151266277e+01"},
      {"66.55", 171, "    66.550", "-0.853556703e-04"},
      {"66.6", 168, "    66.600", "-0.138044276e-02"},
      {"-66.6", 168, "   -66.600", "-0.138044276e-02"},
      {"67.0", 0, "    67.000", "-0.123705948e-02"},
      {"90", 0, "    90.000", "-0.112275448e+12"},
      {"-90", 0, "   -90.000", "-0.112275448e+12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("latitude ") + c.latitude);
    Result r = run(pipedInput(std::string(c.latitude) + "\n"));
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, 8) << r.describe();
    EXPECT_EQ(r.out, kPromptRedirected);
    EXPECT_EQ(r.err, squareRootRejected(c.argument));
    ASSERT_EQ(r.report.kind, ReportAfter::Kind::file) << r.describe();
    EXPECT_EQ(r.report.bytes.size(), kHeaderOnly.size() + static_cast<std::size_t>(c.rowsWritten) *
                                                              (kFirstTableRowLength + 2));
    EXPECT_TRUE(hasFirstTableRows(r.report.bytes, c.rowsWritten, c.latitudeField));
  }
}

TEST(RejectedArgument, Latitude75LeavesTheHeaderOnly) {
  Result r = run(pipedInput("75\n"));
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 8);
  EXPECT_EQ(r.report.bytes, kHeaderOnly);
  EXPECT_EQ(r.report.bytes.size(), 97u);
}

TEST(RejectedArgument, PolarCircleItselfCompletes) {
  const Result& r = referenceRun("66.5\n");
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.err, kNotice);
  EXPECT_EQ(r.report.bytes.size(), kCompleteReportBytes);
}

TEST(RejectedArgument, EarlierOlderReportIsCutBackToTheRowsWritten) {
  Scenario scenario = pipedInput("66.6\n");
  scenario.existing = {ExistingReport::Kind::file, std::string(200000, 'x'), 0644, {}};
  Result r = run(scenario);
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 8);
  EXPECT_TRUE(hasFirstTableRows(r.report.bytes, 168, "    66.600"));
  EXPECT_EQ(r.report.bytes.find('x'), std::string::npos) << "old content left behind";
}

TEST(RejectedArgument, HugeOrInfiniteLatitudeFailsTheSineOnDayOne) {
  const struct {
    const char* latitude;
    const char* argument;  // the latitude in radians
  } cases[] = {
      {"1.0E8", " 0.174532788e+07"},        {"-1.0E8", "-0.174532788e+07"},
      {"3.4028235E38", " 0.593904257e+37"}, {"inf", "inf             "},
      {"INF", "inf             "},          {"-inf", "-inf            "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("latitude ") + c.latitude);
    Result r = run(pipedInput(std::string(c.latitude) + "\n"));
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, 8) << r.describe();
    EXPECT_EQ(r.out, kPromptRedirected);
    EXPECT_EQ(r.err, sineRejected(c.argument));
    EXPECT_EQ(r.report.bytes, kHeaderOnly);
  }
}

// A finite latitude beyond the poles that the sine would take names no
// place: diagnostic 300 right after the header, exit status 8, the header
// only, as for a latitude of 75. The sine keeps its own diagnostic for the
// latitudes it refuses (above).
TEST(RejectedArgument, LatitudeBeyondThePolesIsRefused) {
  const struct {
    const char* latitude;
    const char* stored;  // as the message shows it
  } cases[] = {
      {"180", " 0.180000000e+03"},    {"-135", "-0.135000000e+03"},
      {"90.5", " 0.905000000e+02"},   {"1080000", " 0.108000000e+07"},
      {"-4.7e7", "-0.470000000e+08"}, {"90.000008", " 0.900000076e+02"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("latitude ") + c.latitude);
    Scenario scenario = pipedInput(std::string(c.latitude) + "\n");
    scenario.existing = {ExistingReport::Kind::file, olderReport200000(), 0644, {}};
    Result r = run(scenario);
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, 8) << r.describe();
    EXPECT_EQ(r.out, kPromptRedirected);
    EXPECT_EQ(r.err, diagnosticThenNotice(
                         "The station LATITUDE lies beyond the poles, ABS(x).gt.90.0 (x=" +
                         std::string(c.stored) + ").\r\n"));
    EXPECT_EQ(r.report.bytes, kHeaderOnly);
  }
}

// Let pass (option Re), the run goes on as it always has: 180 and 1080000
// give complete reports, the latter with a LATITUDE field of asterisks.
TEST(RejectedArgument, IgnoredTheLatitudeBeyondThePolesGivesTheWholeReport) {
  const struct {
    const char* latitude;
    const char* latitudeField;
    const char* firstRA;
  } cases[] = {{"180", "   180.000", "   -35.736"}, {"1080000", "**********", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("latitude ") + c.latitude);
    Scenario scenario = pipedInput(std::string(c.latitude) + "\n");
    scenario.args = {"-Wl,Re"};
    Result r = run(scenario);
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, 3) << r.describe();
    EXPECT_EQ(r.err, kNotice);
    EXPECT_EQ(r.report.bytes.size(), kCompleteReportBytes);
    EXPECT_TRUE(isCompleteReport(r.report.bytes, c.latitudeField));
    if (c.firstRA) {
      EXPECT_EQ(columns(recordAt(r.report.bytes, 2), 6, 15), c.firstRA);
    }
  }
}

TEST(RejectedArgument, NotANumberLatitudeFailsTheSineOnDayOne) {
  // The latitude's NaN goes into PHI with its sign, and the message shows it.
  const struct {
    const char* latitude;
    const char* argument;
  } cases[] = {{"NaN", "nan             "}, {"-nan", "-nan            "}};
  for (const auto& c : cases) {
    const char* latitude = c.latitude;
    SCOPED_TRACE(latitude);
    Result r = run(pipedInput(std::string(latitude) + "\n"));
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, 8) << r.describe();
    const std::string prefix = "In SIN(x) or COS(x), ABS(x).ge.8.23e+05 (x=";
    ASSERT_EQ(r.err.substr(0, prefix.size()), prefix) << r.describe();
    const std::string argument = r.err.substr(prefix.size(), 16);
    EXPECT_EQ(argument, c.argument);
    EXPECT_EQ(r.err.substr(prefix.size() + 16), ").\r\n" + kTraceback + kNotice);
    EXPECT_EQ(r.report.bytes, kHeaderOnly);
  }
}

}  // namespace
}  // namespace e2e
