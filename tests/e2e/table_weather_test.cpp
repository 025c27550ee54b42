// vexlo-table --weather as a hydrologist runs it: FAO-56's worked examples
// as weather files, the units and missing markers networks publish, a
// station file joined to interleaved rows, and bad values refused with the
// rows before them in full, whatever --jobs.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/table_expectations.h"
#include "vexlo/et.h"

namespace e2e {
namespace {

namespace et = vexlo::et;

// The exit status the tests expect for refused data values as well as for options that do not fit
// the rows.
constexpr int kUsageError = 2;

// The whole of standard error is compared with this text, so a second line or a missing newline
// fails a test.
std::string message(const std::string& text) { return "vexlo-table: " + text + "\n"; }

// The csv field read back; NaN for an empty one.
double number(std::string_view field) {
  if (field.empty()) return et::kMissing;
  double value = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  EXPECT_TRUE(error == std::errc() && end == field.data() + field.size()) << field;
  return value;
}

// The lines of the output after the header.
std::vector<std::string> rowsOf(const std::string& out) {
  std::vector<std::string> rows;
  std::size_t start = out.find('\n') + 1;
  while (start < out.size()) {
    const std::size_t end = out.find('\n', start);
    rows.push_back(out.substr(start, end - start));
    start = end + 1;
  }
  return rows;
}

// A file of the test's own.
class WeatherFile {
 public:
  // The name ends the path, and the path appears in the program's messages, so tests build the
  // expected text from path().
  WeatherFile(const std::string& name, const std::string& bytes) : path_(dir_.path() + "/" + name) {
    writeFile(path_, bytes);
  }
  const std::string& path() const { return path_; }

 private:
  // Declared before path_, because members are initialised in this order and path_ is built from
  // the directory's own path.
  ScratchDirectory dir_;
  std::string path_;
};

// The station as the runs describe it with --latitude=50.8 and --elevation=100. The longitude
// stays 0, since the daily runs compared with it give none.
const et::Station kBrussels{50.8f, 0.0f, 100};
// Day 187 of 2023: 181 days up to the end of June, then 6.
const vexlo::CalendarDay kSixthOfJuly{2023, 187};

// One weather row goes through the program and the same inputs go straight to computeDay. The two
// must agree to the last bit, and a second pass compares the program's figures with the printed
// ones within their rounding.
TEST(TableWeather, Example18IsTheLibrarysDayTermByTerm) {
  const WeatherFile file("uccle.csv",
                         "Date,Tmax,Tmin,RHmax,RHmin,uz,n\n2023-07-06,21.5,12.3,84,63,10,9.25\n");
  // The order of --columns fixes the indices used below: date is field 0, the sixteen terms are
  // fields 1 to 16, and flags is field 17.
  const Result r = run(tableRun({"--weather=" + file.path(), "--latitude=50.8", "--elevation=100",
                                 "--wind-height=10", "--input-units=uz=km/h",
                                 "--columns=date,pressure,gamma,es,ea,slope,u2,ra,n_max,rso,rs,"
                                 "fcd,rns,rnl,rn,g,et0_fao56,flags"}));
  ASSERT_EQ(r.exitCode, 0) << r.describe();
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> rows = rowsOf(r.out);
  ASSERT_EQ(rows.size(), 1u) << r.out;
  const std::vector<std::string_view> f = fields(rows[0]);
  ASSERT_EQ(f.size(), 18u);
  EXPECT_EQ(f[0], "2023-07-06");
  EXPECT_EQ(f[17], "");

  et::DailyRecord day;
  day.tmax = 21.5;
  day.tmin = 12.3;
  day.humidity.rhmax = 84;
  day.humidity.rhmin = 63;
  // The same 10 km/h in m/s, about 2.78. It is measured at 10 m, and the term u2 brings it down to
  // 2 m, where 2.078 is expected. The quotient is left unrounded because the terms are compared
  // exactly.
  day.wind = 10 / 3.6;
  day.windHeight = 10;
  day.sunshineHours = 9.25;
  const et::DailyTerms t = et::computeDay(kBrussels, kSixthOfJuly, day, et::Options{});
  // Listed in the order of --columns, so that entry i belongs to field i + 1, after the date. A
  // column added to the run needs its term at the same place here.
  const double library[] = {t.pressure, t.gamma, t.es,  t.ea,  t.slope, t.u2, t.RA, t.N,
                            t.RSO,      t.RS,    t.fcd, t.RNS, t.RNL,   t.RN, t.G,  t.ET};
  for (std::size_t i = 0; i < std::size(library); ++i)
    EXPECT_EQ(number(f[i + 1]), library[i]) << "column " << i + 1 << ": " << f[i + 1];
  // The published figures, to their printed digits.
  const struct {
    std::size_t column;
    double published, within;
  } figures[] = {{1, 100.1, 0.05},  {2, 0.0666, 5e-5}, {3, 1.997, 5e-4},  {4, 1.409, 5e-4},
                 {5, 0.122, 5e-4},  {6, 2.078, 5e-4},  {7, 41.09, 5e-3},  {8, 16.1, 0.05},
                 {9, 30.90, 5e-3},  {10, 22.07, 5e-3}, {12, 17.00, 5e-3}, {13, 3.71, 5e-3},
                 {14, 13.28, 5e-3}, {16, 3.9, 0.05}};
  for (const auto& figure : figures)
    EXPECT_NEAR(number(f[figure.column]), figure.published, figure.within)
        << "column " << figure.column;
}

// Runs two consecutive hours through the program and through computeHour, then gives the same
// hours with stamps at their ends and expects the same terms.
TEST(TableWeather, Example19IsTheLibrarysHourWithWattsAndAClock) {
  // Rs 2.450 MJ m-2 over the hour as its mean in W m-2; the clock is UTC's.
  const std::string input =
      "time,T,RH,u2,Rs\n2024-10-01T14:00,38,52,3.3,680.5555555555555\n"
      "2024-10-01T15:00,37,50,3.1,500\n";
  const Result r = run(tableRun(
      {"--weather=-", "--latitude=16.2167", "--longitude=-16.25", "--elevation=8",
       "--input-units=rs=W/m2", "--utc-offset=+00:00", "--columns=time,rs,rn,g,et0_fao56,flags"},
      input));
  ASSERT_EQ(r.exitCode, 0) << r.describe();
  const std::vector<std::string> rows = rowsOf(r.out);
  ASSERT_EQ(rows.size(), 2u) << r.out;
  const et::Station station{16.2167f, -16.25f, 8};
  // Made once, outside the loop, so that the second hour is computed with the state the first one
  // left, as for consecutive rows of one station. The hours must therefore be computed in time
  // order.
  et::HourlyState state;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    et::HourlyRecord hour;
    hour.T = i == 0 ? 38 : 37;
    hour.humidity.rh = i == 0 ? 52 : 50;
    hour.wind = i == 0 ? 3.3 : 3.1;
    // A mean flux in W m-2 times 3600 seconds, over a million, is the hour's MJ m-2:
    // 680.5555555555555 gives 2.45 and 500 gives 1.8.
    hour.rs = (i == 0 ? 680.5555555555555 : 500.0) * 3600.0 / 1e6;
    const et::HourlyTerms t =
        et::computeHour(station, {{2024, 275}, static_cast<std::int32_t>(14 + i) * 60}, 0, hour,
                        et::Options{}, state);
    const std::vector<std::string_view> f = fields(rows[i]);
    ASSERT_EQ(f.size(), 6u);
    // The input stamps have no zone. With --utc-offset=+00:00 they are written back with a Z.
    EXPECT_EQ(f[0], i == 0 ? "2024-10-01T14:00Z" : "2024-10-01T15:00Z");
    EXPECT_EQ(number(f[1]), t.RS);
    EXPECT_EQ(number(f[2]), t.RN);
    EXPECT_EQ(number(f[3]), t.G);
    EXPECT_EQ(number(f[4]), t.ET);
  }
  EXPECT_NEAR(number(fields(rows[0])[4]), 0.63, 0.005);
  // Labelled by their ends, the same hours are an hour later on the clock.
  const std::string ends =
      "time,T,RH,u2,Rs\n2024-10-01T15:00Z,38,52,3.3,680.5555555555555\n"
      "2024-10-01T16:00Z,37,50,3.1,500\n";
  // These stamps carry their own Z, so this run needs no --utc-offset. The time column is left out
  // of both runs, as the rest of the rows is compared byte for byte.
  const Result byEnd = run(
      tableRun({"--weather=-", "--latitude=16.2167", "--longitude=-16.25", "--elevation=8",
                "--input-units=rs=W/m2", "--time-label=end", "--columns=rs,rn,g,et0_fao56,flags"},
               ends));
  const Result byStart =
      run(tableRun({"--weather=-", "--latitude=16.2167", "--longitude=-16.25", "--elevation=8",
                    "--input-units=rs=W/m2", "--utc-offset=Z", "--columns=rs,rn,g,et0_fao56,flags"},
                   input));
  EXPECT_EQ(byEnd.exitCode, 0) << byEnd.describe();
  EXPECT_TRUE(byEnd.out == byStart.out) << byEnd.out << byStart.out;
}

TEST(TableWeather, UnitsAreConvertedBeforeTheTerms) {
  // Each input in a network's unit, and the term that shows it.
  const struct {
    std::string header, value, units, column;
    double expected;
  } cases[] = {
      {"u2", "5", "u2=knot", "u2", 5 * 1852.0 / 3600.0},
      {"u2", "5", "u2=mph", "u2", 5 * 0.44704},
      {"rs", "500", "rs=langley", "rs", 500 * 0.04184},
      {"rs", "250", "rs=W/m2", "rs", 250 * 86400.0 / 1e6},
      {"ea", "14.2", "ea=hPa", "ea", 1.42},
      {"q", "8.5", "q=g/kg", "ea",
       et::actualVapourPressure(et::DailyHumidity{et::kMissing, 0.0085}, 30, 15,
                                et::atmosphericPressure(100))
           .ea},
  };
  for (const auto& c : cases) {
    // The row holds the temperatures and the one input under test, so a case reads back a single
    // term and not an ET, which would need more.
    const std::string input = "date,tmax,tmin," + c.header + "\n2023-07-06,30,15," + c.value + "\n";
    const Result r = run(tableRun({"--weather=-", "--latitude=50.8", "--elevation=100",
                                   "--input-units=" + c.units, "--columns=" + c.column},
                                  input));
    ASSERT_EQ(r.exitCode, 0) << r.describe();
    EXPECT_EQ(number(rowsOf(r.out).at(0)), c.expected) << c.units;
  }
  // Temperatures in degF and K give the terms of their degrees Celsius.
  const double tmax = (86.0 - 32.0) * 5.0 / 9.0;
  const double tmin = 288.15 - 273.15;
  const Result r = run(tableRun({"--weather=-", "--latitude=50.8", "--elevation=100",
                                 "--input-units=tmax=degF,tmin=K", "--columns=es"},
                                "date,tmax,tmin\n2023-07-06,86,288.15\n"));
  ASSERT_EQ(r.exitCode, 0) << r.describe();
  EXPECT_EQ(number(rowsOf(r.out).at(0)), et::meanSaturationVapourPressure(tmax, tmin));
}

TEST(TableWeather, MissingValuesAreFlaggedAndCounted) {
  // The second row has the markers that --missing names; the third has NA, an empty field and NaN,
  // which count as missing without being named.
  const std::string input =
      "date,tmax,tmin,rhmax,rhmin,u2,rs\n"
      "2023-07-06,21.5,12.3,84,63,2,22\n"
      "2023-07-07,21.5,12.3,84,63,-999,NO RECORD\n"
      "2023-07-08,21.5,12.3,NA,,2,NaN\n";
  const std::vector<std::string> common = {"--weather=-", "--latitude=50.8", "--elevation=100"};
  std::vector<std::string> args = common;
  args.push_back("--missing=-999,NO RECORD");
  const Result r = run(tableRun(args, input));
  ASSERT_EQ(r.exitCode, 0) << r.describe();
  const std::vector<std::string> rows = rowsOf(r.out);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_NE(fields(rows[0])[1], "");
  // ET is left empty and flags lists what was lacking. The row is still written, so the output
  // keeps one row for each input row.
  EXPECT_EQ(rows[1], "2023-07-07,,missing:rs;missing:u2");
  EXPECT_EQ(rows[2], "2023-07-08,,missing:ea;missing:rs");
  // The first number counts rows and those in brackets count gaps, so they need not add up: rs is
  // missing in both rows, and ea and u2 in one each, four gaps in two rows.
  EXPECT_EQ(r.err, message("standard input: 2 of 3 rows without et0_fao56 (missing: ea 1, rs 2, "
                           "u2 1)"));
  // Without --missing, its texts are bad values.
  const Result unmarked = run(tableRun(common, input));
  EXPECT_EQ(unmarked.exitCode, kUsageError);
  // Without the marker list -999 still parses as a number, so the message is about the text in rs,
  // although u2 stands before it on the line.
  EXPECT_EQ(unmarked.err, message("standard input, line 3, column 'rs': not a number 'NO RECORD'"));

  // Estimated, each gap is named, and ET is the library's with its stand-ins.
  args.push_back("--estimate");
  const Result estimated = run(tableRun(args, input));
  ASSERT_EQ(estimated.exitCode, 0) << estimated.describe();
  EXPECT_EQ(estimated.err, "");
  const std::vector<std::string> filled = rowsOf(estimated.out);
  EXPECT_EQ(fields(filled[1])[2], "estimated:rs;estimated:u2");
  // The order of the flags is part of the expected bytes: for this row ea comes before rs when
  // missing, but after it when estimated.
  EXPECT_EQ(fields(filled[2])[2], "estimated:rs;estimated:ea");
  et::Options options;
  options.estimate = true;
  // The second row without its wind and radiation. These stay unset, so that the library fills
  // them itself under options.estimate, on day 188, 7 July.
  et::DailyRecord day;
  day.tmax = 21.5;
  day.tmin = 12.3;
  day.humidity.rhmax = 84;
  day.humidity.rhmin = 63;
  EXPECT_EQ(number(fields(filled[1])[1]), et::computeDay(kBrussels, {2023, 188}, day, options).ET);
}

// Rows of two stations alternate in one input, and each must come out as if its station had been
// run alone with its latitude, elevation and wind height given as options.
TEST(TableWeather, StationsJoinInterleavedRows) {
  const WeatherFile stations("stations.csv",
                             "id,lat,lon,elevation,wind_height\nUCC,50.8,4.35,100,10\n"
                             "NDI,16.2167,-16.25,8,\n");
  std::string both = "id,date,tmax,tmin,rhmax,rhmin,uz,n\n";
  std::string ucc = "date,tmax,tmin,rhmax,rhmin,uz,n\n";
  // Copied while ucc holds the header and nothing else, so both single-station inputs start alike.
  std::string ndi = ucc;
  for (int day = 1; day <= 20; ++day) {
    const std::string date = "2023-07-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
    // The wind runs through 2, 3 and 4 from day to day, so a row joined to the wrong day of UCC
    // would show in its ET.
    const std::string a = date + ",21.5,12.3,84,63," + std::to_string(2 + day % 3) + ",9.25\n";
    const std::string b = date + ",34,22,70,40,2,10\n";
    both += "UCC," + a + "NDI," + b;
    ucc += a;
    ndi += b;
  }
  const Result joined = run(tableRun({"--weather=-", "--stations=" + stations.path(),
                                      "--columns=id,date,lat,wind_height,et0_fao56,flags"},
                                     both));
  ASSERT_EQ(joined.exitCode, 0) << joined.describe();
  const Result alone[] = {run(tableRun({"--weather=-", "--latitude=50.8", "--elevation=100",
                                        "--wind-height=10", "--columns=et0_fao56,flags"},
                                       ucc)),
                          run(tableRun({"--weather=-", "--latitude=16.2167", "--elevation=8",
                                        "--columns=et0_fao56,flags"},
                                       ndi))};
  const std::vector<std::string> rows = rowsOf(joined.out);
  ASSERT_EQ(rows.size(), 40u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const bool first = i % 2 == 0;
    // Even rows are UCC's and odd rows NDI's, so row i is day i / 2 of its own station: row 5 is
    // NDI's third day, at index 2.
    const std::vector<std::string> own = rowsOf(alone[first ? 0 : 1].out);
    const std::string head = first ? "UCC,2023-07-" : "NDI,2023-07-";
    EXPECT_TRUE(rows[i].starts_with(head)) << rows[i];
    // NDI's wind_height is empty in the station file and is written as 2, the height its run alone
    // takes without --wind-height. The rest of the row must equal the whole line of that run.
    EXPECT_TRUE(rows[i].ends_with((first ? ",50.8,10," : ",16.2167,2,") + own[i / 2]))
        << rows[i] << " vs " << own[i / 2];
  }
  EXPECT_EQ(joined.out.substr(0, joined.out.find('\n')), "id,date,lat,wind_height,et0_fao56,flags");
}

TEST(TableWeather, RenamedColumnsAreTheVariables) {
  const std::string input =
      "DAY;MX;MN;RHX;RHN;WIND;SUN;STATION NOTE\n2023-07-06;21,5;12,3;84;63;10;9,25;ok\n";
  // --input-units names the wind column uz, its new name, not WIND. STATION NOTE is not renamed
  // and matches no variable, yet it can still be chosen and passes through unchanged.
  const Result renamed =
      run(tableRun({"--weather=-", "--latitude=50.8", "--elevation=100", "--wind-height=10",
                    "--input-units=uz=km/h", "--decimal=,",
                    "--rename=DAY=date,MX=tmax,MN=tmin,RHX=rhmax,RHN=rhmin,WIND=uz,SUN=n",
                    "--columns=date,et0_fao56,STATION NOTE"},
                   input));
  ASSERT_EQ(renamed.exitCode, 0) << renamed.describe();
  const Result plain =
      run(tableRun({"--weather=-", "--latitude=50.8", "--elevation=100", "--wind-height=10",
                    "--input-units=uz=km/h", "--columns=date,et0_fao56"},
                   "date,tmax,tmin,rhmax,rhmin,uz,n\n2023-07-06,21.5,12.3,84,63,10,9.25\n"));
  // The plain run has points and commas throughout, so the equality also shows that --decimal=,
  // changes how numbers are read and not how they are written.
  EXPECT_EQ(renamed.out, "date,et0_fao56,STATION NOTE\n" + rowsOf(plain.out).at(0) + ",ok\n");
}

// A year of days, with a bad value after row `good` (from 0) when asked.
std::string yearOfDays(const std::string& bad = "", int good = 365) {
  std::string text = "id,date,tmax,tmin,rhmean,u2,n\n";
  for (int i = 0; i < 365 && i < good; ++i) {
    const vexlo::CalendarDate date = vexlo::calendarDate({2023, i + 1});
    char iso[16];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", date.year, date.month, date.day);
    // The values vary by day but stay valid: tmax is 20 to 26 and tmin 8 to 12, so they never
    // cross, and 6 hours of sun is below the shortest day at both latitudes used, about 7.7 hours
    // at 50.8.
    for (const char* station : {"A", "B"})
      text += std::string(station) + "," + iso + "," + std::to_string(20 + i % 7) + "," +
              std::to_string(8 + i % 5) + ",6" + std::to_string(i % 10) + ",2." +
              std::to_string(i % 9) + ",6\n";
  }
  return text + bad;
}

// N of the day as the table writes it.
std::string daylightHours(float latitude, vexlo::CalendarDay day) {
  // N follows from the latitude and the day alone, so an empty record will do and the elevation of
  // 0 does not matter, though station A lies at 100 m.
  const et::DailyTerms t =
      et::computeDay({latitude, 0.0f, 0}, day, et::DailyRecord{}, et::Options{});
  char text[32];
  // The cast comes first because to_chars writes the shortest text that reads back as the type it
  // is given; a double would get more digits than the message has. The text has no terminating
  // null, hence the length below.
  const auto end = std::to_chars(text, text + sizeof text, static_cast<float>(t.N)).ptr;
  return {text, static_cast<std::size_t>(end - text)};
}

// Each bad row follows the same good rows, and the output must be exactly what those rows give
// alone, with one job and with eight.
TEST(TableWeather, BadValuesEndTheTableAfterTheRowsBeforeThem) {
  const WeatherFile stations("stations.csv", "id,lat,elevation\nA,50.8,100\nB,-33.9,30\n");
  const std::vector<std::string> args = {"--weather=-", "--stations=" + stations.path(),
                                         "--et=fao56,short"};
  // 600 days of good rows (1200 lines), then the bad one at line 1202.
  const std::string good = yearOfDays("", 300);
  const struct {
    std::string row, err;
  } cases[] = {
      {"A,2023-10-28,2O,10,60,2,6", "column 'tmax': not a number '2O'"},
      {"A,2023-10-28,20,10,104,2,6", "column 'rhmean': relative humidity outside 0 to 100 '104'"},
      {"A,2023-10-28,20,21,60,2,6", "column 'tmin': tmin above tmax '21'"},
      {"A,2023-10-28,20,10,60,-2,6", "column 'u2': negative wind '-2'"},
      {"A,2023-10-28,20,10,60,2,-6", "column 'n': negative sunshine hours '-6'"},
      {"A,2023-10-28,20,10,60,2,14", "column 'n': sunshine hours above the day's N (" +
                                         daylightHours(50.8f, {2023, 301}) + ") '14'"},
      {"A,2023-10-26,20,10,60,2,6",
       "column 'date': a time not after that of line 600 of its station '2023-10-26'"},
      {"C,2023-10-28,20,10,60,2,6", "column 'id': a station not in " + stations.path() + " 'C'"},
  };
  for (const int jobs : {1, 8}) {
    std::vector<std::string> withJobs = args;
    withJobs.push_back("--jobs=" + std::to_string(jobs));
    // Made anew for each number of jobs, as the reference for the output of the failing runs.
    const Result before = run(tableRun(withJobs, good));
    ASSERT_EQ(before.exitCode, 0) << before.describe();
    for (const auto& c : cases) {
      SCOPED_TRACE(c.row + " --jobs=" + std::to_string(jobs));
      const Result r = run(tableRun(withJobs, good + c.row + "\n"));
      EXPECT_EQ(r.exitCode, kUsageError) << r.describe();
      EXPECT_TRUE(r.out == before.out) << r.out.size() << " bytes, not " << before.out.size();
      EXPECT_EQ(r.err, message("standard input, line 602, " + c.err));
    }
  }
  // A daily-only method on hourly rows: nothing is written.
  const Result hourly = run(tableRun({"--weather=-", "--latitude=50.8", "--longitude=4.35",
                                      "--elevation=100", "--et=fao56,priestley-taylor"},
                                     "time,t,rh,u2,rs\n2024-10-01T14:00Z,38,52,3.3,2.45\n"));
  EXPECT_EQ(hourly.exitCode, kUsageError);
  EXPECT_EQ(hourly.out, "");
  EXPECT_EQ(hourly.err, message("--et=priestley-taylor is daily only, and standard input has "
                                "hourly rows (its time column)"));
}

// The run with one job sets the bytes, and 2, 7 and 64 jobs must repeat them, for daily rows and
// for hourly rows that depend on earlier ones.
TEST(TableWeather, AnyNumberOfJobsGivesTheSameBytes) {
  const WeatherFile stations("stations.csv",
                             "id,lat,lon,elevation\nA,50.8,4.35,100\nB,-33.9,18.4,30\n");
  const std::string days = yearOfDays();
  // Hours of two stations, interleaved, with nights whose fcd is carried.
  std::string hours = "id,time,t,rh,u2,rs\n";
  for (int h = 0; h < 24 * 40; ++h) {
    const vexlo::CalendarDate date = vexlo::calendarDate({2024, 100 + h / 24});
    char iso[32];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02dT%02d:00Z", date.year, date.month, date.day,
                  h % 24);
    // Half a sine wave from 6:00 to 18:00, with its peak at noon; max cuts the negative half to
    // zero, which makes the nights. The factor changes from hour to hour between 2.0 and 3.2.
    const double rs = std::max(0.0, std::sin((h % 24 - 6) * 3.14159 / 12)) * (2.0 + h % 5 * 0.3);
    for (const char* station : {"A", "B"})
      hours += std::string(station) + "," + iso + ",1" + std::to_string(h % 10) + ",6" +
               std::to_string(h % 7) + ",2," + std::to_string(rs) + "\n";
  }
  const struct {
    // A reference, so that the address can tell below which table is being run; a copy would never
    // match &hours.
    const std::string& input;
    std::string columns;
  } tables[] = {{days, "--columns=id,date,ra,rs,rn,et0_fao56,flags"},
                {hours, "--columns=id,time,fcd,rn,g,etos,et0_fao56,flags"}};
  for (const auto& table : tables) {
    std::string first;
    for (const int jobs : {1, 2, 7, 64}) {
      const Result r =
          run(tableRun({"--weather=-", "--stations=" + stations.path(), "--et=short,fao56",
                        table.columns, "--jobs=" + std::to_string(jobs)},
                       table.input));
      ASSERT_EQ(r.exitCode, 0) << r.describe();
      if (jobs == 1) {
        first = r.out;
        // Guards against an almost empty output that would match itself: the days give 730 rows
        // and the hours 1920.
        EXPECT_GT(rowsOf(first).size(), 700u);
      }
      EXPECT_TRUE(r.out == first) << "--jobs=" << jobs;
    }
    if (&table.input == &hours) {
      // Shows that the hourly table really had rows with a carried fcd, without which the
      // comparison across jobs would not test that dependence between rows.
      EXPECT_NE(first.find("fcd_carried"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace e2e
