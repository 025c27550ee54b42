// vexlo-table --hourly as a user runs it: the periods of dated days at a
// longitude, checked against FAO-56 eqs. 28 to 33 in binary64, bit for bit
// against the library, against the daily rows, and every refusal.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/table_expectations.h"
#include "support/fao56_reference.h"
#include "vexlo/hourly.h"
#include "vexlo/solar.h"

namespace e2e {
namespace {

// Each test runs the program on real arguments and checks its exit status, message, raw bytes or
// table fields. Runs expected to succeed mostly go through tableOf, which checks the run and
// parses its csv; those whose status, error text or exact output matters call runTable and pick
// the result apart themselves. Rows are found by position, so the tests rest on the output order:
// latitude or station first, then day, then period. Fields are compared as text where the format
// counts, and as singles by their bits where the library's own value is expected. The tests share
// nothing but constants and helpers, so they can run in any order.
constexpr int kUsageError = 2;

Result runTable(std::vector<std::string> args, std::string input = "") {
  return run(tableRun(std::move(args), std::move(input)));
}

// A csv table's rows as fields by column name.
struct Table {
  // Column names in output order; csvOf pairs them with the fields of a row by index.
  std::vector<std::string> header;
  // Tests read with at(), so a column the run did not write throws and fails the test instead of
  // reading as an empty field.
  std::vector<std::map<std::string, std::string>> rows;
};

// Cuts at each separator and knows nothing of quotes: "a,,b" gives three fields, the middle one
// empty, and an empty line gives one empty field. A quoted field with a comma inside comes out as
// two. For the last field end is npos, and substr clamps the oversized count to the rest of the
// line.
std::vector<std::string> split(const std::string& line, char separator = ',') {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = line.find(separator, start);
    fields.push_back(line.substr(start, end - start));
    if (end == std::string::npos) return fields;
    start = end + 1;
  }
}

// Takes the first line as the header and keys the later ones by it. It counts on a newline after
// each line, the last included, since the next line starts at end + 1. Empty text gives no header
// and no rows. Fields beyond the header's length are dropped, and columns missing from a short row
// are left out of its map.
Table csvOf(const std::string& text) {
  Table table;
  std::size_t start = 0;
  bool first = true;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::vector<std::string> fields = split(text.substr(start, end - start));
    start = end + 1;
    if (first) {
      table.header = fields;
      first = false;
      continue;
    }
    std::map<std::string, std::string> row;
    for (std::size_t i = 0; i < fields.size() && i < table.header.size(); ++i)
      row[table.header[i]] = fields[i];
    table.rows.push_back(std::move(row));
  }
  return table;
}

// The checks are EXPECT because ASSERT needs a function that returns void. A failed run therefore
// still returns whatever table it wrote, which is why callers assert the number of rows before
// they index them.
Table tableOf(const std::vector<std::string>& args) {
  const Result r = runTable(args);
  EXPECT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 0) << r.describe();
  EXPECT_EQ(r.err, "");
  return csvOf(r.out);
}

// Reads straight to binary32, without a first rounding to double that could change the last bit.
float single(const std::string& text) { return std::strtof(text.c_str(), nullptr); }
// Comparing bit patterns is stricter than ==: it tells 0 from -0.
std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// Runs parallel to kLatitudeTexts: entry n here must be the value of text n, because the expected
// latitude of a row is looked up by index.
constexpr float kLatitudes[] = {0.0f, -20.0f, 16.22f, 45.0f, 60.0f, 70.0f, 80.0f, -89.0f};
const char* const kLatitudeTexts[] = {"0", "-20", "16.22", "45", "60", "70", "80", "-89"};
const char* const kLongitudes[] = {"0", "-16.25", "100.5", "-179.9"};

TEST(TableHourly, HoursAgreeWithFao56AndWithTheLibraryBitForBit) {
  // Only recorded with the test result, to show how close the agreement is; the limit itself is
  // the EXPECT_NEAR below.
  double largest = 0.0;
  for (const char* longitude : kLongitudes)
    for (const char* date : {"2024-03-20", "2024-12-21"}) {
      // The closing "--" ends the options, so that -20 and -89 are taken as latitudes.
      std::vector<std::string> args = {"--hourly", "--declination=fao56",
                                       std::string("--dates=") + date + ":" + date,
                                       std::string("--longitude=") + longitude, "--"};
      args.insert(args.end(), std::begin(kLatitudeTexts), std::end(kLatitudeTexts));
      const Table table = tableOf(args);
      ASSERT_EQ(table.header, (std::vector<std::string>{"latitude", "longitude", "time", "doy",
                                                        "ra", "omega", "omega1", "omega2"}));
      // Eight latitudes times the 24 hours of one day.
      ASSERT_EQ(table.rows.size(), 8u * 24u);
      // 2024 is a leap year: March 20 is 31 + 29 + 20 = 80, and December 21 is 366 - 10 = 356.
      const int J = std::string(date) == "2024-03-20" ? 80 : 356;
      vexlo::PeriodOptions options;
      options.solar.declination = vexlo::Declination::fao56;
      for (std::size_t i = 0; i < table.rows.size(); ++i) {
        const auto& row = table.rows[i];
        // Each latitude fills 24 rows in a row: row 50 is 50 / 24 = 2, latitude 16.22, at hour 50
        // % 24 = 2.
        const float latitude = kLatitudes[i / 24];
        const int hour = static_cast<int>(i % 24);
        SCOPED_TRACE(row.at("latitude") + " " + longitude + " " + row.at("time"));
        char time[32];
        std::snprintf(time, sizeof time, "%sT%02d:00Z", date, hour);
        EXPECT_EQ(row.at("time"), time);
        EXPECT_EQ(row.at("doy"), std::to_string(J));
        EXPECT_EQ(single(row.at("latitude")), latitude);
        // The reference takes the middle of the period in hours and its length in minutes, so the
        // hour from 05:00 is 5.5 and 60.
        const reference::Period expected =
            reference::fao56Period(latitude, std::atof(longitude), J, hour + 0.5, 60);
        // Read as a double, so that the difference from the binary64 reference is not rounded
        // again.
        const double ra = std::strtod(row.at("ra").c_str(), nullptr);
        EXPECT_NEAR(ra, expected.ra, 2e-4);
        largest = std::max(largest, std::fabs(ra - expected.ra));
        // The library takes the start of the period in minutes of the day, not its middle: 05:00
        // is 300. The options must name the same declination as the command line for the bits to
        // match.
        const vexlo::PeriodValues v =
            vexlo::computePeriod(latitude, single(longitude), {{2024, J}, hour * 60}, options);
        EXPECT_EQ(bits(single(row.at("ra"))), bits(v.RA));
        EXPECT_EQ(bits(single(row.at("omega"))), bits(v.OMEGA));
        EXPECT_EQ(bits(single(row.at("omega1"))), bits(v.OMEGA1));
        EXPECT_EQ(bits(single(row.at("omega2"))), bits(v.OMEGA2));
      }
    }
  RecordProperty("largest_ra_difference", std::to_string(largest));
}

TEST(TableHourly, PeriodsStartAtTheirIsoTimes) {
  const Table hours =
      tableOf({"--hourly", "--dates=2024-10-01:2024-10-02", "--longitude=-16.25", "16.22"});
  ASSERT_EQ(hours.rows.size(), 48u);
  EXPECT_EQ(hours.rows[14].at("time"), "2024-10-01T14:00Z");
  EXPECT_EQ(hours.rows[24].at("time"), "2024-10-02T00:00Z");
  EXPECT_EQ(hours.rows[47].at("time"), "2024-10-02T23:00Z");

  const Table halves = tableOf(
      {"--hourly", "--period=30", "--dates=2024-10-01:2024-10-01", "--longitude=-16.25", "16.22"});
  ASSERT_EQ(halves.rows.size(), 48u);
  for (std::size_t i = 0; i < 48; ++i) {
    char time[32];
    // Two rows an hour: row 29 is 29 / 2 = 14 and 29 % 2 * 30 = 30, so 14:30.
    std::snprintf(time, sizeof time, "2024-10-01T%02zu:%02zuZ", i / 2, i % 2 * 30);
    EXPECT_EQ(halves.rows[i].at("time"), time);
  }
  // Here the values stand as arguments of their own, among them a longitude that begins with a
  // minus sign. The leap day is 31 + 29 = 60, and its last minute is row 1439.
  const Table minutes = tableOf({"--hourly", "--period", "1", "--dates=2024-02-29:2024-02-29",
                                 "--longitude", "-16.25", "16.22"});
  ASSERT_EQ(minutes.rows.size(), 1440u);
  EXPECT_EQ(minutes.rows[1439].at("time"), "2024-02-29T23:59Z");
  EXPECT_EQ(minutes.rows[1439].at("doy"), "60");
}

// The hours of each UTC day of 2024 add up to that day's ra.
TEST(TableHourly, AUtcDayOfHoursAddsUpToTheDailyRa) {
  const Table days = tableOf({"--year=2024", "16.22"});
  const Table hours = tableOf({"--hourly", "--year=2024", "--longitude=-16.25", "16.22"});
  ASSERT_EQ(days.rows.size(), 366u);
  ASSERT_EQ(hours.rows.size(), 366u * 24u);
  for (std::size_t d = 0; d < 366; ++d) {
    double sum = 0.0;
    for (std::size_t h = 0; h < 24; ++h) {
      const auto& row = hours.rows[d * 24 + h];
      // The first ten characters of the time are its date; this keeps the two tables in step, so
      // that a shifted row fails here and not as a wrong sum.
      ASSERT_EQ(row.at("time").substr(0, 10), days.rows[d].at("date"));
      sum += std::strtod(row.at("ra").c_str(), nullptr);
    }
    const double daily = std::strtod(days.rows[d].at("ra").c_str(), nullptr);
    // The tolerance is relative: a daily ra of 30 allows the sum to be off by 0.003.
    EXPECT_NEAR(sum, daily, 1e-4 * daily) << days.rows[d].at("date");  // far inside 1 %
  }
}

TEST(TableHourly, PolarNightIsDarkAndMidnightSunIsNot) {
  const Table night =
      tableOf({"--hourly", "--dates=2024-12-21:2024-12-21", "--longitude=15", "80"});
  const Table sun = tableOf({"--hourly", "--dates=2024-06-21:2024-06-21", "--longitude=15", "80"});
  ASSERT_EQ(night.rows.size(), 24u);
  ASSERT_EQ(sun.rows.size(), 24u);
  // Compared as text, so a tiny remainder or "-0" fails too.
  for (const auto& row : night.rows) EXPECT_EQ(row.at("ra"), "0") << row.at("time");
  for (const auto& row : sun.rows) EXPECT_GT(single(row.at("ra")), 0.0f) << row.at("time");
}

TEST(TableHourly, AClockAheadOfUtcShiftsThePeriodsAndTheirTimes) {
  const Table utc = tableOf({"--hourly", "--dates=2024-10-01:2024-10-01", "--longitude=7", "45"});
  const Table local = tableOf(
      {"--hourly", "--dates=2024-10-01:2024-10-01", "--longitude=7", "--utc-offset=+01:00", "45"});
  const Table west = tableOf({"--hourly", "--dates=2024-10-01:2024-10-01", "--longitude=7",
                              "--utc-offset", "-03:30", "45"});
  ASSERT_EQ(local.rows.size(), 24u);
  EXPECT_EQ(local.rows[14].at("time"), "2024-10-01T14:00+01:00");
  EXPECT_EQ(west.rows[0].at("time"), "2024-10-01T00:00-03:30");
  // Starts at 1 because local 00:00 is 23:00 UTC of the day before, which the UTC table does not
  // hold. The fields are compared as text: the same instant must print the same digits.
  for (std::size_t h = 1; h < 24; ++h) {  // local h:00 is UTC (h-1):00
    for (const char* column : {"ra", "omega", "omega1", "omega2"})
      EXPECT_EQ(local.rows[h].at(column), utc.rows[h - 1].at(column)) << h << column;
  }
}

TEST(TableHourly, StationFilesGiveLongitudesAndStayBesideTheRows) {
  // The input mixes what real files bring: a byte order mark before the first name, CRLF line
  // ends, a capital in "Lon" and a comma inside quotes.
  const std::string stations =
      "\xEF\xBB\xBFid,Lon,name,lat\r\n"
      "dkr,-17.45,\"Dakar, SN\",14.72\r\n"
      "bkk,100.5,Bangkok,13.75\r\n";
  const Result r = runTable({"--hourly", "--stations=-", "--dates=2024-10-01:2024-10-01",
                             "--declination=fao56", "--columns=id,name,time,ra,longitude"},
                            stations);
  ASSERT_EQ(r.exitCode, 0) << r.describe();
  const Table table = csvOf(r.out);
  ASSERT_EQ(table.rows.size(), 48u);
  // The inner find gives the end of the header and the outer one the end of the first row, so this
  // compares exactly two lines. Raw text is needed because split would cut the quoted name in two
  // and shift the Dakar fields after it.
  EXPECT_EQ(r.out.substr(0, r.out.find('\n', r.out.find('\n') + 1) + 1),
            "id,name,time,ra,longitude\n"
            "dkr,\"Dakar, SN\",2024-10-01T00:00Z,0,-17.45\n");
  vexlo::PeriodOptions options;
  options.solar.declination = vexlo::Declination::fao56;
  // Dakar's 24 rows come first. At 100.5 degrees east the sun runs 6.7 hours ahead of UTC, so the
  // period from 05:00, minute 300, lies around solar noon.
  const auto& noon = table.rows[24 + 5];  // Bangkok, 05:00 UTC
  EXPECT_EQ(noon.at("id"), "bkk");
  EXPECT_EQ(bits(single(noon.at("ra"))),
            bits(vexlo::computePeriod(13.75f, 100.5f, {{2024, 275}, 300}, options).RA));

  // jsonl, W and mm.
  const Result json = runTable({"--hourly", "--format=jsonl", "--units=W", "--longitude=0",
                                "--dates=2024-06-21:2024-06-21", "--columns=time,ra", "45"});
  ASSERT_EQ(json.exitCode, 0) << json.describe();
  // June 21 is day 173 of a leap year and minute 720 is 12:00. The default options match a command
  // line without --declination.
  const float noonRa = vexlo::computePeriod(45.0f, 0.0f, {{2024, 173}, 720}, {}).RA;
  char watts[64];
  // MJ over an hour become mean watts: 3.6 MJ is 3.6e6 J / 3600 s = 1000 W. Nine significant
  // digits are enough to read the same single back.
  std::snprintf(watts, sizeof watts, "%.9g",
                static_cast<float>(static_cast<double>(noonRa) * 1e6 / 3600.0));
  // jsonl has no header line, so index 12 is the period from 12:00.
  const std::string line12 = split(json.out, '\n')[12];
  EXPECT_TRUE(line12.starts_with("{\"time\":\"2024-06-21T12:00Z\",\"ra\":")) << line12;
  // The time holds a colon as well, so the number follows the last one; strtof stops at the
  // closing brace.
  EXPECT_EQ(single(line12.substr(line12.rfind(':') + 1)), single(watts));
  const Table mm =
      tableOf({"--hourly", "--units=mm", "--longitude=0", "--dates=2024-06-21:2024-06-21", "45"});
  // Multiplied in double and rounded once to single, as the bits of the last place depend on it: 4
  // MJ would be 1.632 mm.
  EXPECT_EQ(single(mm.rows[12].at("ra")), static_cast<float>(static_cast<double>(noonRa) * 0.408));
}

TEST(TableHourly, StopEndsAtThePolarDaysFirstPeriod) {
  const Result r = runTable(
      {"--hourly", "--polar=stop", "--dates=2024-11-10:2024-11-30", "--longitude=0", "45", "80"});
  // A polar stop has a status of its own, apart from the 2 of a usage error, and the rows before
  // it are still written.
  EXPECT_EQ(r.exitCode, 1) << r.describe();
  const Table table = csvOf(r.out);
  // 21 days of 45 N, then 80 N's days before its polar night.
  ASSERT_GE(table.rows.size(), 21u * 24u);
  // Unsigned, so the assertion above must hold first or the difference would wrap.
  const std::size_t before = table.rows.size() - 21 * 24;
  // A multiple of 24 shows that the stop falls between days and leaves no part of a day behind.
  EXPECT_EQ(before % 24, 0u);
  EXPECT_NE(r.err.find("latitude '80': no sunrise on 2024-11-"), std::string::npos) << r.err;
}

TEST(TableHourly, RefusalsExitWithUsageErrorsAndNoRows) {
  const struct {
    std::vector<std::string> args;
    std::string input;
    std::string message;
  } cases[] = {
      {{"--hourly", "--year=2024", "45"},
       "",
       "--hourly needs a longitude: --longitude=DEG, or a lon or longitude column in "
       "--stations"},
      {{"--hourly", "--year=2024", "--longitude=200", "45"},
       "",
       "invalid longitude '200': not between -180 and 180"},
      {{"--hourly", "--year=2024", "--longitude=east", "45"},
       "",
       "invalid longitude 'east': not a plain decimal number"},
      {{"--hourly", "--year=2024", "--longitude=0", "--period=7", "45"},
       "",
       "invalid value '7' for --period: expected minutes from 1 to 1440 that divide 1440 (60, "
       "30, 15, 10, 5, 1, ...)"},
      {{"--hourly", "--longitude=0", "45"},
       "",
       "--hourly needs dates: --year=YYYY or --dates=START:END"},
      {{"--hourly", "--year=2024", "--longitude=0", "--utc-offset=+15:00", "45"},
       "",
       "invalid value '+15:00' for --utc-offset: the offset is not from -14:00 to +14:00"},
      {{"--hourly", "--year=2024", "--longitude=0", "--utc-offset=+0100", "45"},
       "",
       "invalid value '+0100' for --utc-offset: expected +HH:MM or -HH:MM"},
      {{"--period=30", "45"}, "", "--period needs --hourly"},
      {{"--longitude=0", "--year=2024", "45"}, "", "--longitude needs --hourly"},
      {{"--hourly=yes", "45"}, "", "option '--hourly' takes no value"},
      {{"--hourly", "--year=2024", "--stations=-"},
       "lat,name\n45,x\n",
       "--hourly needs a longitude: standard input has no lon or longitude column; give "
       "--longitude=DEG or --lon-column=NAME"},
      {{"--hourly", "--year=2024", "--stations=-", "--longitude=3"},
       "lat,lon\n45,3\n",
       "--longitude cannot be given with the longitude column of standard input"},
      {{"--hourly", "--year=2024", "--stations=-"},
       "lat,lon,longitude\n45,3,3\n",
       "standard input: more than one longitude column ('lon' and 'longitude'; choose one with "
       "--lon-column)"},
      {{"--hourly", "--year=2024", "--longitude=0", "--columns=time,h", "45"},
       "",
       "unknown column 'h' in --columns: this table has "
       "latitude,longitude,time,doy,ra,omega,omega1,omega2"},
  };
  // The message is compared whole, prefix and newline included, so a second line on standard error
  // would fail.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const Result r = runTable(c.args, c.input);
    EXPECT_EQ(r.exitCode, kUsageError) << r.describe();
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "vexlo-table: " + c.message + "\n");
  }
  // A bad longitude in a station file names the file, the line and the column.
  const Result bad = runTable({"--hourly", "--dates=2024-01-01:2024-01-01", "--stations=-"},
                              "lat,lon\n45,3\n46,181\n");
  EXPECT_EQ(bad.exitCode, kUsageError);
  EXPECT_EQ(csvOf(bad.out).rows.size(), 24u);  // the first station's rows
  EXPECT_EQ(bad.err,
            "vexlo-table: standard input, line 3, column 'lon': invalid longitude '181': not "
            "between -180 and 180; the rows of the stations before it were written\n");
}

// A daily table keeps a station file's lon column as a column of its own.
TEST(TableHourly, DailyTablesPassALonColumnThrough) {
  // Without --hourly the column is neither a longitude to compute with nor refused, and its text
  // comes back as it was given.
  const Result r = runTable({"--stations=-", "--dates=2024-01-01:2024-01-01", "--columns=lon,ra"},
                            "lat,lon\n45,3\n");
  ASSERT_EQ(r.exitCode, 0) << r.describe();
  EXPECT_TRUE(r.out.starts_with("lon,ra\n3,")) << r.out;
}

TEST(TableHourly, EveryJobCountGivesTheSameBytes) {
  const std::vector<std::string> args = {"--hourly", "--period=15", "--year=2024",
                                         "--longitude=-73.5", "--grid=-60:60:20"};
  std::vector<std::string> one = args;
  one.push_back("--jobs=1");
  const Result reference = runTable(one);
  ASSERT_EQ(reference.exitCode, 0);
  // Seven latitudes from -60 to 60 by 20, 366 days and 96 quarter hours make 245,952 rows.
  EXPECT_EQ(csvOf(reference.out).rows.size(), 7u * 366u * 96u);
  for (const char* jobs : {"--jobs=3", "--jobs=16"}) {
    std::vector<std::string> many = args;
    many.push_back(jobs);
    const Result r = runTable(many);
    EXPECT_EQ(r.exitCode, 0);
    // EXPECT_TRUE on the comparison keeps a failure from printing both tables in full.
    EXPECT_TRUE(r.out == reference.out) << jobs;
  }
}

}  // namespace
}  // namespace e2e
