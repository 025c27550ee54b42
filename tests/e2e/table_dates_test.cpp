// vexlo-table over calendar dates and station files, as a hydrologist or a
// data scientist runs it: --year, --dates, --declination, --stations,
// --columns, and what it refuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/harness.h"
#include "e2e/table_expectations.h"
#include "support/fao56_reference.h"

namespace e2e {
namespace {

using vexlo::Declination;
using vexlo::PolarPolicy;

// Exit status for a refused command line and for a refused station file alike; a run ended by
// --polar=stop exits with 1 instead.
constexpr int kUsageError = 2;
// The order of the names after doy must match the order in which datedRows writes its values.
// "latitude" must stay first: the spreadsheet test cuts off its 8 characters with substr(8) to put
// the file's own column name there.
const std::string kDatedHeader = "latitude,date,doy,ra,dr,delta,a,omega,h,sumh,b,p\n";

// Tests compare standard error as a whole with this text, so one extra line or a missing line end
// fails them.
std::string message(const std::string& text) { return "vexlo-table: " + text + "\n"; }

Result runTable(std::vector<std::string> args, std::string input = "") {
  return run(tableRun(std::move(args), std::move(input)));
}

// std::to_chars without a precision writes the fewest digits that read back as the same float, so
// equal texts mean equal values. The parameter must stay a float: as a double the same number
// would get far more digits. NaN is handled first because the library's text for it can carry a
// sign or a suffix.
std::string shortest(float v) {
  if (std::isnan(v)) return "nan";
  char buffer[64];
  // to_chars adds no terminating zero; the string is built from the start of the buffer and the
  // end pointer it returns.
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

// Zero padding gives the ISO form, 10 characters and a terminator, as in 2024-03-01.
std::string dateText(vexlo::CalendarDate date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

// The csv rows of days firstDOY to lastDOY of a calendar year, with its
// date column, each after `prefix` (a station's fields).
std::string datedRows(float latitude, std::int32_t year, std::int32_t firstDOY,
                      std::int32_t lastDOY, vexlo::SolarOptions options = {},
                      const std::string& prefix = "") {
  // The whole year is computed even when few rows are wanted, so SUMH in a row for day 364 is the
  // total since 1 January and not since firstDOY.
  const vexlo::SolarCalendarYear y = vexlo::computeCalendarYear(latitude, year, options);
  std::string rows;
  for (std::int32_t DOY = firstDOY; DOY <= lastDOY; ++DOY) {
    // Days count from 1 and the arrays from 0: day 60 is at index 59. A firstDOY of 0 would wrap
    // to a huge index here, so callers pass days from 1 to the length of the year.
    const std::size_t d = static_cast<std::size_t>(DOY - 1);
    rows += prefix + shortest(latitude) + "," + dateText(vexlo::calendarDate({year, DOY})) + "," +
            std::to_string(DOY);
    // Same order as ra to p in kDatedHeader; changing one without the other puts values under the
    // wrong names.
    for (float v :
         {y.RA[d], y.DR[d], y.DELTA[d], y.A[d], y.OMEGA[d], y.H[d], y.SUMH[d], y.B[d], y.P[d]}) {
      rows += ',';
      rows += shortest(v);
    }
    rows += "\n";
  }
  return rows;
}

// A file of the test's own, removed with it.
class TempFile {
 public:
  // mkstemp replaces the X's in the array itself, so the name must be a writable array and not a
  // pointer to a literal. It also creates the file, which keeps the name unique among tests that
  // run in parallel. The descriptor is closed because writeFile works by path.
  explicit TempFile(const std::string& bytes) {
    char name[] = "/tmp/vexlo-stations-XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    close(fd);
    path_ = name;
    writeFile(path_, bytes);
  }
  ~TempFile() { unlink(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// --year for four kinds of year at 64 latitudes from pole to pole: every
// row the library's calendar year, bit for bit, with its ISO date.
TEST(TableDates, YearsAreTheCalendarYearsBitForBit) {
  std::vector<std::string> latitudes;
  // 64 points have 63 gaps, so i = 0 gives -90, i = 63 gives 90 and the step is about 2.857
  // degrees. The same shortest text goes to the command line and, through singleOf, into the
  // expected rows.
  for (int i = 0; i < 64; ++i)
    latitudes.push_back(shortest(static_cast<float>(-90.0 + 180.0 * i / 63)));
  // 2024 is an ordinary leap year and 2023 a common one; 2000 is a leap year because 400 divides
  // it, while 1900, divisible by 100 only, is not.
  for (std::int32_t year : {2024, 2023, 2000, 1900}) {
    SCOPED_TRACE(year);
    // "--" ends the options, as about half of the latitudes that follow begin with a minus sign.
    std::vector<std::string> args = {"--year=" + std::to_string(year), "--"};
    args.insert(args.end(), latitudes.begin(), latitudes.end());
    const Result r = runTable(args);
    ASSERT_EQ(r.exitCode, 0) << r.describe();
    std::string expected = kDatedHeader;
    for (const std::string& latitude : latitudes)
      expected += datedRows(singleOf(latitude), year, 1, vexlo::daysInYear(year));
    // Compared inside EXPECT_TRUE because a failing EXPECT_EQ would print both texts, each of more
    // than 23,000 rows.
    EXPECT_TRUE(r.out == expected) << r.describe();
    const std::size_t rows = static_cast<std::size_t>(std::count(r.out.begin(), r.out.end(), '\n'));
    // The header and one row per latitude and day: 23,425 lines for 2024 and 2000, 23,361 for 2023
    // and 1900.
    EXPECT_EQ(rows, 1 + 64 * static_cast<std::size_t>(vexlo::daysInYear(year)));
  }
}

// Across a new year each day has the day of its own year, and SUMH and P
// count within that year; 29 February 2024 is day 60.
TEST(TableDates, DatesAcrossANewYearAndTheLeapDay) {
  const Result newYear = runTable({"--dates=2023-12-30:2024-01-02", "45"});
  ASSERT_EQ(newYear.exitCode, 0) << newYear.describe();
  EXPECT_EQ(newYear.out,
            kDatedHeader + datedRows(45.0f, 2023, 364, 365) + datedRows(45.0f, 2024, 1, 2));
  const Records rows = splitRecords(newYear.out, "\n");
  // The header and four days. This has to be an ASSERT, since the lines below index up to
  // rows.lines[4].
  ASSERT_EQ(rows.lines.size(), 5u);
  EXPECT_TRUE(rows.lines[1].starts_with("45,2023-12-30,364,"));
  EXPECT_TRUE(rows.lines[2].starts_with("45,2023-12-31,365,"));
  EXPECT_TRUE(rows.lines[3].starts_with("45,2024-01-01,1,"));
  EXPECT_TRUE(rows.lines[4].starts_with("45,2024-01-02,2,"));
  // The year's total of 2023 is the 365-day year's, and day 1 of 2024
  // starts afresh.
  const vexlo::SolarYear report = vexlo::computeYear(45.0f, PolarPolicy::clip);
  // Index 364 is day 365. The commas on both sides make the match a whole field and not part of a
  // longer number.
  EXPECT_NE(rows.lines[2].find("," + shortest(report.SUMH[364]) + ","), std::string::npos);
  // h and sumh are neighbouring columns, and after one day the sum is that day's length, so the
  // same text must stand twice in a row.
  EXPECT_NE(rows.lines[3].find("," + shortest(report.H[0]) + "," + shortest(report.H[0]) + ","),
            std::string::npos);

  // 31 days of January and 28 of February make 59; 1 March is then day 61 in a leap year and day
  // 60 in a common one.
  const Result leap = runTable({"--dates=2024-02-28:2024-03-01", "--columns=date,doy", "0"});
  EXPECT_EQ(leap.out, "date,doy\n2024-02-28,59\n2024-02-29,60\n2024-03-01,61\n");
  const Result common = runTable({"--dates=2023-02-28:2023-03-01", "--columns=date,doy", "0"});
  EXPECT_EQ(common.out, "date,doy\n2023-02-28,59\n2023-03-01,60\n");
  // Several years: each one's rows in turn, for each latitude in turn.
  const Result span = runTable({"--dates=2023-06-01:2025-06-01", "--no-header", "10", "-10"});
  // 1 June is day 152 of a common year, so each latitude has 214 + 366 + 152 = 732 rows. With
  // --no-header the pieces join without a header line before them.
  EXPECT_TRUE(span.out == datedRows(10.0f, 2023, 152, 365) + datedRows(10.0f, 2024, 1, 366) +
                              datedRows(10.0f, 2025, 1, 152) + datedRows(-10.0f, 2023, 152, 365) +
                              datedRows(-10.0f, 2024, 1, 366) + datedRows(-10.0f, 2025, 1, 152))
      << span.describe();
}

TEST(TableDates, RefusedDates) {
  // The column list in the message depends on the other options: without --year or --dates the
  // table has no date column, so 'date' itself is refused, while with --year=2024 the list
  // includes it.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--dates=2023-02-29:2023-03-01", "45"},
       "invalid date '2023-02-29': February 2023 has 28 days (START of --dates)"},
      {{"--dates=2024-03-01:2024-02-01", "45"},
       "invalid value '2024-03-01:2024-02-01' for --dates: END is before START"},
      {{"--year=0", "45"}, "invalid value '0' for --year: expected a year from 1 to 9999"},
      {{"--year=2024", "--dates=2024-01-01:2024-01-02", "45"},
       "--year and --dates cannot be given together"},
      {{"--dates=2024/01/01:2024/01/02", "45"},
       "invalid date '2024/01/01': expected YYYY-MM-DD (START of --dates)"},
      {{"--dates=2024-01-01:01.02.2024", "45"},
       "invalid date '01.02.2024': expected YYYY-MM-DD (END of --dates)"},
      {{"--columns=date", "45"},
       "unknown column 'date' in --columns: this table has latitude,doy,ra,dr,delta,a,omega,h,"
       "sumh,b,p"},
      {{"--columns=ra,bogus", "--year=2024", "45"},
       "unknown column 'bogus' in --columns: this table has latitude,date,doy,ra,dr,delta,a,omega,"
       "h,sumh,b,p"},
      {{"--declination=spencer", "45"},
       "invalid value 'spencer' for --declination: expected cooper or fao56"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    const Result r = runTable(c.args);
    EXPECT_EQ(r.exitCode, kUsageError) << r.describe();
    EXPECT_EQ(r.err, message(c.err));
    // Not even the header may be written before a refusal.
    EXPECT_EQ(r.out, "");
  }
}

// Read back from the table: under clip no day is shorter than 0 or longer
// than 24 hours, also where A is exactly 1 (67.156242, day 3).
TEST(TableDates, ClipKeepsDayLengthWithinADay) {
  const Result r = runTable({"--year=2024", "--columns=latitude,doy,h,sumh", "--grid=66:90:0.05",
                             "--grid=-66:-90:-0.05", "67.156242", "-67.156242"});
  ASSERT_EQ(r.exitCode, 0) << r.describe();
  const Records rows = splitRecords(r.out, "\n");
  // From 66 to 90 in steps of 0.05 there are 481 latitudes; the second grid mirrors them with a
  // negative step, and the two single latitudes bring the total to 964, each with 366 days.
  ASSERT_EQ(rows.lines.size(), 1 + (481 * 2 + 2) * 366u);
  for (std::size_t i = 1; i < rows.lines.size(); ++i) {
    const std::vector<std::string_view> f = fields(rows.lines[i]);
    float h = 0.0f;
    ASSERT_TRUE(readSingle(f[2], h)) << rows.lines[i];
    // A NaN fails here as well, since both comparisons with it are false.
    ASSERT_TRUE(h >= 0.0f && h <= 24.0f) << rows.lines[i];
  }
  // 67.15624 is the shortest text of the single nearest to 67.156242. The leading line break keeps
  // the row of -67.15624 from matching, and the comma after 0 makes the day length exactly 0.
  EXPECT_NE(r.out.find("\n67.15624,3,0,"), std::string::npos);
}

// FAO-56 eq. 24 in the same arithmetic: close to eqs. 21 to 25 and 34 in
// binary64 with exact pi, polar days with omega 0 or pi.
TEST(TableDates, Fao56DeclinationAgainstTheEquationsInBinary64) {
  const std::vector<std::string> latitudes = {"0", "-20", "45", "60", "66", "70", "80", "-89.5"};
  std::vector<std::string> args = {"--declination=fao56", "--year=2024",
                                   "--columns=latitude,doy,ra,h", "--"};
  args.insert(args.end(), latitudes.begin(), latitudes.end());
  const Result r = runTable(args);
  ASSERT_EQ(r.exitCode, 0) << r.describe();
  const Records rows = splitRecords(r.out, "\n");
  ASSERT_EQ(rows.lines.size(), 1 + 8 * 366u);
  for (std::size_t i = 1; i < rows.lines.size(); ++i) {
    const std::vector<std::string_view> f = fields(rows.lines[i]);
    float latitude = 0.0f, ra = 0.0f, h = 0.0f;
    ASSERT_TRUE(readSingle(f[0], latitude) && readSingle(f[2], ra) && readSingle(f[3], h));
    // A string_view need not end in a zero, which atoi requires, hence the copy.
    const int J = std::atoi(std::string(f[1]).c_str());
    const reference::Day day = reference::fao56Day(latitude, J);
    ASSERT_NEAR(ra, day.ra, 1e-3) << rows.lines[i];
    // The tolerance is in hours: 2e-3 is about 7 seconds of day length.
    ASSERT_NEAR(h, day.N, 2e-3) << rows.lines[i];
  }
  // Cooper's form, the default, is farther from eq. 24.
  const Result cooper = runTable({"--year=2024", "--columns=ra", "80"});
  // Checks only that the two forms give different output, not which one is closer to eq. 24. The
  // next line pins the default: naming cooper must not change a byte.
  EXPECT_NE(cooper.out, runTable({"--year=2024", "--columns=ra", "--declination=fao56", "80"}).out);
  EXPECT_EQ(runTable({"--declination=cooper", "45"}).out, runTable({"45"}).out);
}

// W and mm: the binary32 of the conversion of the binary32 ra, shortest.
TEST(TableDates, UnitsAreSinglesLikeEveryOtherValue) {
  for (const char* units : {"W", "mm"}) {
    const Result r =
        runTable({std::string("--units=") + units, "--columns=ra", "--year=2024", "-45"});
    const vexlo::SolarCalendarYear year = vexlo::computeCalendarYear(-45.0f, 2024, {});
    std::string expected = "ra\n";
    for (std::size_t d = 0; d < 366; ++d) {
      // Widening the single to double is exact, so the conversion is done in binary64 and rounded
      // to a single once, at the end. In float arithmetic the intermediate roundings could change
      // the last digit. For example, an ra of 10 becomes about 115.74 W or 4.08 mm.
      const double RA = year.RA[d];
      expected +=
          shortest(static_cast<float>(units[0] == 'W' ? RA * 1e6 / 86400 : RA * 0.408)) + "\n";
    }
    EXPECT_EQ(r.out, expected) << units;
  }
}

// A spreadsheet's export: a byte-order mark, CR LF, a quoted comma and
// doubled quotes; the station's columns go through as the file means them.
TEST(TableStations, SpreadsheetExportPassesThrough) {
  // A hexadecimal escape takes in every hex digit that follows it. "\xBF" ends properly here
  // because "id" begins with i; a first column name beginning with a to f would need the literal
  // split in two.
  const TempFile file(
      "\xEF\xBB\xBFid,name,Lat,elev\r\n"
      "7,\"Uccle, BE\",50.8,100\r\n"
      "8,\"The \"\"Top\"\"\",-33.75,5\r\n"
      "9,Plain,0,\r\n");
  // The station's columns come first in the file's order, but without the latitude, which leads
  // the computed ones: elev therefore moves ahead of Lat. Rows end in LF although the file has CR
  // LF, fields with a comma or a quote are quoted again, and the empty elev of station 9 stays
  // empty.
  const Result r = runTable({"--stations=" + file.path(), "--dates=2024-02-28:2024-03-01"});
  ASSERT_EQ(r.exitCode, 0) << r.describe();
  // The latitude column keeps the file's name, Lat.
  const std::string expected = "id,name,elev,Lat" + kDatedHeader.substr(8) +
                               datedRows(50.8f, 2024, 59, 61, {}, "7,\"Uccle, BE\",100,") +
                               datedRows(-33.75f, 2024, 59, 61, {}, "8,\"The \"\"Top\"\"\",5,") +
                               datedRows(0.0f, 2024, 59, 61, {}, "9,Plain,,");
  EXPECT_TRUE(r.out == expected) << r.describe();

  const Result json = runTable(
      {"--stations", file.path(), "--format=jsonl", "--columns=name,id,doy", "--year=2023"});
  ASSERT_EQ(json.exitCode, 0) << json.describe();
  const Records lines = splitRecords(json.out, "\n");
  ASSERT_EQ(lines.lines.size(), 3 * 365u);
  // Keys follow the order of --columns and not the file's. The station's id is written as a string
  // even though it looks like a number, while the computed doy is a number.
  EXPECT_EQ(lines.lines[0], "{\"name\":\"Uccle, BE\",\"id\":\"7\",\"doy\":1}");
  EXPECT_EQ(lines.lines[365], "{\"name\":\"The \\\"Top\\\"\",\"id\":\"8\",\"doy\":1}");

  // The comma in "Uccle, BE" needs no quotes here, because the separator is a tab.
  const Result tsv = runTable({"--stations=" + file.path(), "--format=tsv", "--columns=name,ra"});
  EXPECT_TRUE(tsv.out.starts_with("name\tra\nUccle, BE\t")) << tsv.describe();
}

TEST(TableStations, StandardInputWithByteOrderMarkAndCrLf) {
  // The second station's name holds a CR LF inside quotes: it belongs to the field, does not end
  // the record, and must come out unchanged and quoted in each of that station's rows.
  const Result r =
      runTable({"--stations=-", "--columns=station,latitude,doy,ra", "--lat-column=phi"},
               "\xEF\xBB\xBFstation,phi\r\nA,45\r\n\"B\r\nline two\",-30\r\n");
  ASSERT_EQ(r.exitCode, 0) << r.describe();
  const vexlo::SolarYear a = vexlo::computeYear(45.0f, PolarPolicy::clip);
  const vexlo::SolarYear b = vexlo::computeYear(-30.0f, PolarPolicy::clip);
  // "latitude" still names the latitude column, which keeps its name phi.
  std::string expected = "station,phi,doy,ra\n";
  // `prefix` holds the station and latitude fields with their commas; `d` is an array index, so
  // the day written is d + 1.
  const auto row = [&](const char* prefix, std::size_t d, float RA) {
    expected += prefix;
    expected += std::to_string(d + 1);
    expected += ',';
    expected += shortest(RA);
    expected += '\n';
  };
  for (std::size_t d = 0; d < 365; ++d) row("A,45,", d, a.RA[d]);
  for (std::size_t d = 0; d < 365; ++d) row("\"B\r\nline two\",-30,", d, b.RA[d]);
  EXPECT_TRUE(r.out == expected) << r.describe();
}

// Many stations over several jobs come out in the file's order.
TEST(TableStations, RowsKeepTheFilesOrder) {
  std::string file = "code,latitude\n";
  std::string expected = "code," + kDatedHeader;  // the file's column is latitude
  for (int i = 0; i < 300; ++i) {
    // 181 is prime, so the first 181 stations take each whole latitude from -90 to 90 once, in
    // scattered order (-90, -53, -16, ...), and the rest repeat them. Neighbouring stations thus
    // differ in their values as well as in their codes.
    const float latitude = static_cast<float>((i * 37) % 181 - 90);
    std::string code = "s";
    code += std::to_string(i);
    code += ',';
    file += code;
    file += shortest(latitude);
    file += '\n';
    // In the leap year 2024, 25 December is day 360 and 31 December day 366: 7 rows, then 3 of
    // 2025, so 10 for each station.
    expected += datedRows(latitude, 2024, 360, 366, {}, code);
    expected += datedRows(latitude, 2025, 1, 3, {}, code);
  }
  // The number of jobs must not show in the output: both runs are compared with the same expected
  // text.
  for (const char* jobs : {"--jobs=1", "--jobs=7"}) {
    const Result r = runTable({"--stations=-", jobs, "--dates=2024-12-25:2025-01-03"}, file);
    ASSERT_EQ(r.exitCode, 0) << r.describe();
    EXPECT_TRUE(r.out == expected) << jobs;
  }
}

TEST(TableStations, RefusedStationFiles) {
  const TempFile good("id,lat\n1,45\n");
  const struct {
    std::string bytes;
    std::vector<std::string> args;
    std::string out;
    std::string err;  // after the file's name
  } cases[] = {
      // A file given by name is read whole first: nothing is written.
      {"id,lat\n1,45\n2,4x5\n3,10\n",
       {},
       "",
       ", line 3, column 'lat': invalid latitude '4x5': not a plain decimal number"},
      {"id,lat\n1,95\n",
       {},
       "",
       ", line 2, column 'lat': invalid latitude '95': not between -90 and 90"},
      {"id,lat\n1,45,7\n", {}, "", ", line 2: 3 fields, but the header has 2"},
      {"id,lat\n1\n", {}, "", ", line 2: 1 field, but the header has 2"},
      {"id,name\n1,x\n",
       {},
       "",
       ": no latitude column (one named lat or latitude, or name it with --lat-column); the "
       "header, split at ',', has 'id', 'name'"},
      {"lat,Latitude\n1,2\n",
       {},
       "",
       ": more than one latitude column ('lat' and 'Latitude'; choose one with --lat-column)"},
      {"id,lat\n1,45\n", {"--lat-column=phi"}, "", ": no column 'phi' (--lat-column)"},
      {"", {}, "", ": no header row"},
      {"id,lat\n\"1,45\n", {}, "", ", line 2: a quoted field is not closed"},
      {"id,lat,doy\n1,45,3\n",
       {},
       "",
       "@the station file's column 'doy' has the name of a computed column; rename it with "
       "--rename=doy=NEW"},
      {"name,lat\n\"a\tb\",45\n",
       {"--format=tsv"},
       "",
       ", line 2, column 'name': a tab or line break cannot be written in tsv"},
      {"name,lat\n\"Z\xFCrich\",45\n",
       {"--format=jsonl"},
       "",
       ", line 2, byte 3: 0xFC is not UTF-8 (for a Latin-1 file give --encoding=latin-1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    const TempFile file(c.bytes);
    std::vector<std::string> args = {"--stations=" + file.path()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = runTable(args);
    EXPECT_EQ(r.exitCode, kUsageError) << r.describe();
    // The path is known only once the TempFile exists, so it is put in front here. A leading '@'
    // marks a message that does not begin with the path, and is itself dropped.
    const std::string err = c.err[0] == '@' ? c.err.substr(1) : file.path() + c.err;
    EXPECT_EQ(r.err, message(err));
    if (c.out.empty()) {
      EXPECT_EQ(r.out, "");
    } else {
      EXPECT_TRUE(r.out.starts_with(c.out)) << r.describe();
      EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 366);  // the first station's rows
    }
  }
  const Result missing = runTable({"--stations=/nonexistent/stations.csv"});
  EXPECT_EQ(missing.exitCode, kUsageError);
  EXPECT_EQ(missing.err,
            message("cannot open /nonexistent/stations.csv: No such file or directory"));
  // For standard input the message says "standard input" where it would otherwise have the path.
  const Result fromInput = runTable({"--stations=-"}, "id,lat\n1,x\n");
  EXPECT_EQ(fromInput.err, message("standard input, line 2, column 'lat': invalid latitude 'x': "
                                   "not a plain decimal number"));
  // The station file is a valid one, so what is refused is a latitude on the command line beside
  // --stations.
  const Result withLatitudes = runTable({"--stations=" + good.path(), "45"});
  EXPECT_EQ(withLatitudes.exitCode, kUsageError);
}

// Under stop a dated table names the date.
TEST(TableDates, StopNamesTheDate) {
  const Result r =
      runTable({"--polar=stop", "--dates=2024-04-01:2024-06-30", "--columns=doy", "70"});
  // Not kUsageError: the command line is valid, and the run ends only when it reaches a day
  // without a sunset, after writing the rows before it.
  EXPECT_EQ(r.exitCode, 1) << r.describe();
  EXPECT_EQ(r.err, message("latitude '70': no sunset on 2024-05-20 (--polar=stop)"));
  // In 2024, 1 April is day 92 and 20 May day 141. The header and days 92 to 140 make 50 lines;
  // the day that stops the run gets no row.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1 + 141 - 92);
}

}  // namespace
}  // namespace e2e
