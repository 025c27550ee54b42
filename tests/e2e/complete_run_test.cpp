// A latitude answered on a redirected standard input: the whole report,
// the console dialogue and the exit status of a normal run.
#include <gtest/gtest.h>

#include "e2e/expectations.h"
#include "e2e/harness.h"

namespace e2e {
namespace {

// One expected record, compared as a whole line. The latitude has no line end, because the test
// appends it. With the header at 0 and the empty record at 1, day d of the first table is record 1
// + d and day d of the second is 366 + d, so day 172 is found at 173 and 538.
struct ListedRow {
  const char* latitude;
  std::size_t record;  // 0 is the header
  const char* text;
};

// Rows of the report at three latitudes, days 1, 172 and 365 of both tables.
const ListedRow kListedRows[] = {
    {"45", 2,
     "    1    10.726      45.000     1.033    -0.402     0.425     1.132     8.649     8.649     "
     "0.276"},
    {"45", 173,
     "  172    41.922      45.000     0.968     0.409    -0.434     2.019    15.428  2101.453     "
     "1.153"},
    {"45", 366,
     "  365    10.676      45.000     1.033    -0.403     0.426     1.130     8.636  4380.000     "
     "0.275"},
    {"45", 367, "    1      8.649   4380.000      0.197"},
    {"45", 538, "  172     15.428   4380.000      0.352"},
    {"45", 731, "  365      8.636   4380.000      0.197"},
    {"-30", 2,
     "    1    43.805     -30.000     1.033    -0.402    -0.245     1.819    13.893    13.893     "
     "1.128"},
    {"-30", 173,
     "  172    18.437     -30.000     0.968     0.409     0.250     1.318    10.066  2042.863     "
     "0.507"},
    {"-30", 366,
     "  365    43.831     -30.000     1.033    -0.403    -0.246     1.819    13.900  4379.999     "
     "1.129"},
    {"-30", 367, "    1     13.893   4379.999      0.317"},
    {"-30", 538, "  172     10.066   4379.999      0.230"},
    {"-30", 731, "  365     13.900   4379.999      0.317"},
    // At the equator A is a signed zero: negative on day 172, shown without a sign.
    {"0", 2,
     "    1    35.736       0.000     1.033    -0.402     0.000     1.571    12.000    12.000     "
     "0.920"},
    {"0", 173,
     "  172    33.362       0.000     0.968     0.409     0.000     1.571    12.000  2064.000     "
     "0.917"},
    {"0", 366,
     "  365    35.717       0.000     1.033    -0.403     0.000     1.571    12.000  4380.000     "
     "0.920"},
    {"0", 367, "    1     12.000   4380.000      0.274"},
    {"0", 538, "  172     12.000   4380.000      0.274"},
    {"0", 731, "  365     12.000   4380.000      0.274"},
};

TEST(CompleteRun, LatitudeFromPipeOrFileGivesTheWholeReport) {
  for (Input input : {Input::pipe, Input::file}) {
    SCOPED_TRACE(input == Input::pipe ? "stdin from a pipe" : "stdin from a file");
    Scenario scenario = pipedInput("45\n");
    scenario.input = input;
    Result r = run(scenario);
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, 3) << r.describe();
    // Not a terminal: the third line end of the prompt waits for the end of the run.
    EXPECT_EQ(r.out, kPromptRedirected);
    EXPECT_EQ(r.err, kNotice);
    // An ASSERT, because the checks below read the bytes of the report and mean nothing unless a
    // regular file was left.
    ASSERT_EQ(r.report.kind, ReportAfter::Kind::file) << r.describe();
    // The size follows from the layout: 95 bytes of header, 2 of the empty record, 365 rows of 97
    // + 2 and 365 rows of 38 + 2 give 50832.
    EXPECT_EQ(r.report.bytes.size(), kCompleteReportBytes);
    EXPECT_TRUE(isCompleteReport(r.report.bytes, "    45.000"));
    EXPECT_EQ(r.report.bytes.substr(0, 4), " DOY");
    // The header text is 93 characters long, so offset 93 holds its own CR LF and offset 95 that
    // of the empty record.
    EXPECT_EQ(r.report.bytes.substr(93, 4), "\r\n\r\n") << "record 2 must be empty";
    EXPECT_EQ(r.report.bytes.substr(r.report.bytes.size() - 2), "\r\n");
  }
}

TEST(CompleteRun, ListedRowsAtThreeLatitudes) {
  for (const ListedRow& row : kListedRows) {
    // The trace counts records from 1, as the failure messages of the report checks do, while the
    // table counts from 0.
    SCOPED_TRACE(std::string("latitude ") + row.latitude + ", record " +
                 std::to_string(row.record + 1));
    // The 18 listed rows need only three runs, since rows of the same latitude share one cached
    // result.
    const Result& r = referenceRun(std::string(row.latitude) + "\n");
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, 3);
    // A record that does not exist comes back as an empty string, so a report that is too short
    // fails here as a mismatch.
    EXPECT_EQ(recordAt(r.report.bytes, row.record), row.text);
  }
}

TEST(CompleteRun, EveryLatitudeGivesAWellFormedReport) {
  // The expected field is the latitude as printed in columns 18 to 27: ten characters,
  // right-aligned, three decimals, so 12.3456 becomes 12.346. The value 66.5 must still give a
  // complete report, whereas the BufferSize tests expect 66.55 to end with status 8 after 171
  // rows.
  const struct {
    const char* input;
    const char* latitudeField;
  } cases[] = {
      {"45\n", "    45.000"},   {"-30\n", "   -30.000"}, {"0\n", "     0.000"},
      {"66.5\n", "    66.500"}, {"-45\n", "   -45.000"}, {"12.3456\n", "    12.346"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(printable(c.input));
    const Result& r = referenceRun(c.input);
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, 3) << r.describe();
    EXPECT_EQ(r.err, kNotice);
    EXPECT_EQ(r.report.bytes.size(), kCompleteReportBytes);
    EXPECT_TRUE(isCompleteReport(r.report.bytes, c.latitudeField));
  }
}

// The input goes to the program without a line end, and the result must match the run that had
// one. It is run directly, as only the reference belongs in the cache.
TEST(CompleteRun, LastLineWithoutLineEndIsRead) {
  Result r = run(pipedInput("45"));
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_TRUE(sameReportAs(r.report.bytes, "45\n"));
}

TEST(CompleteRun, NewReportFileGetsMode0664LessTheUmask) {
  // Each mode is 0664 with the umask bits cleared: 022 takes the group's write bit and gives 0644,
  // and 027 also takes the read bit of others and gives 0640. Umask 002 changes nothing, because
  // 0664 has no write bit for others.
  const struct {
    mode_t umask;
    mode_t mode;
  } cases[] = {{0, 0664}, {002, 0664}, {022, 0644}, {027, 0640}};
  for (const auto& c : cases) {
    // std::to_string prints the umask in decimal, so 022 shows up as 18 and 027 as 23.
    SCOPED_TRACE("umask " + std::to_string(c.umask));
    // The exit status is left unchecked for both inputs; the test needs only a clean finish and a
    // report file whose mode can be read.
    for (const char* input : {"45\n", ""}) {
      Scenario scenario = pipedInput(input);
      scenario.umask = c.umask;
      Result r = run(scenario);
      ASSERT_TRUE(r.finishedCleanly()) << r.describe();
      ASSERT_EQ(r.report.kind, ReportAfter::Kind::file) << r.describe();
      EXPECT_EQ(r.report.mode, c.mode) << "input \"" << printable(input) << "\"";
    }
  }
}

TEST(CompleteRun, CommandLineWordsThatAreNoOptionsAreIgnored) {
  Scenario scenario = pipedInput("45\n");
  // Even --help must not bring up a help text: both output streams, the status and the report have
  // to equal those of a run without arguments.
  scenario.args = {"station", "x-Wl,Op", "--help"};
  Result r = run(scenario);
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.out, kPromptRedirected);
  EXPECT_EQ(r.err, kNotice);
  EXPECT_TRUE(sameReportAs(r.report.bytes, "45\n"));
}

}  // namespace
}  // namespace e2e
