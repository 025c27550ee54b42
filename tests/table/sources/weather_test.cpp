// Weather files as networks write them: names in any case and renamed,
// missing markers, units, the RH tolerance, and each bad value refused by
// its line and column.
#include "table/sources/weather.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace vexlo::table {
namespace {

// The header starts as a failure, so an unfilled Read cannot pass for a good one. After a bad
// record, rows still holds the records before it, and the tests count them.
struct Read {
  Parsed<WeatherHeader> header = failed("not read");
  std::vector<WeatherRow> rows;
  std::string problem;  // of the record that failed, if any
};

// Feeds the bytes to a WeatherFile through a pipe and collects what comes out. The writing is done
// by a second thread because a write to a full pipe blocks until someone reads, and the reader
// here is this thread.
Read readAll(const std::string& bytes, WeatherReading reading = {}) {
  int ends[2];
  EXPECT_EQ(pipe(ends), 0);
  std::thread writer([&] {
    EXPECT_EQ(write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // Closing the write end is what gives the reader its end of file; without it a read after the
    // last byte would wait for ever.
    close(ends[1]);
  });
  Read read;
  WeatherFile file(ends[0], "w.csv", std::move(reading));
  read.header = file.readHeader();
  if (!read.header) read.problem = read.header.problem();
  // A refused header skips the loop. Otherwise next() has three outcomes: a failure, whose message
  // is kept; false at the end of the file; and true with a row filled in.
  while (read.header) {
    WeatherRow row;
    Parsed<bool> next = file.next(row, Format::csv);
    if (!next) {
      read.problem = next.problem();
      break;
    }
    if (!*next) break;
    read.rows.push_back(std::move(row));
  }
  // The thread uses ends and bytes by reference, so it must finish before this function returns.
  // The read end is closed after the join, as writing to a pipe that has no reader raises SIGPIPE.
  writer.join();
  close(ends[0]);
  return read;
}

TEST(WeatherFile, NamesInAnyCaseRenamedAndUnitsApplied) {
  WeatherReading reading;
  // Each pair goes from the name in the file to the variable's name: column MX is read as tmax.
  reading.renames = {{"MX", "tmax"}, {"MN", "tmin"}};
  reading.missing = {"-999", "NO RECORD"};
  ASSERT_FALSE(parseInputUnits("tmax=degF,tmin=degF,uz=km/h", reading.units));
  const Read read = readAll(
      "Date;MX;MN;RHmax;UZ;other\r\n"
      "2023-07-06;70.7;54.14;84;10;x\r\n"
      "2023-07-07;-999;NA;NO RECORD; ;y\r\n",
      reading);
  ASSERT_TRUE(read.header) << read.problem;
  EXPECT_FALSE(read.header->hourly);
  EXPECT_EQ(read.header->timeName, "date");
  ASSERT_EQ(read.rows.size(), 2u) << read.problem;
  const WeatherRow& day = read.rows[0];
  EXPECT_EQ(day.time.date, (CalendarDate{2023, 7, 6}));
  // The expected values are computed, not typed as decimals, because EXPECT_EQ compares doubles
  // exactly. 70.7 degF is about 21.5 degC, and 10 km/h is about 2.78 m/s.
  EXPECT_EQ(day[WeatherVariable::tmax], (70.7 - 32.0) / 1.8);
  EXPECT_EQ(day[WeatherVariable::tmin], (54.14 - 32.0) / 1.8);
  EXPECT_EQ(day[WeatherVariable::rhmax], 84.0);
  EXPECT_EQ(day[WeatherVariable::uz], 10.0 / 3.6);
  // A variable without a column reads as NaN, the same as a missing value.
  EXPECT_TRUE(std::isnan(day[WeatherVariable::rs]));
  // The second row has four kinds of missing value: the two listed markers, and NA and a blank
  // field, which count as missing without being listed.
  for (WeatherVariable v :
       {WeatherVariable::tmax, WeatherVariable::tmin, WeatherVariable::rhmax, WeatherVariable::uz})
    EXPECT_TRUE(std::isnan(read.rows[1][v])) << nameOf(v);
}

TEST(WeatherFile, TimesOfEachForm) {
  WeatherReading reading;
  reading.utcOffset = 60;
  // The columns carry no offset, so the 60 minutes of the reading apply. Hour 14 is kept as minute
  // 840 of the local day, and the last field, 30, is the value of t.
  const Read parts = readAll("year,month,day,hour,t\n2024,10,1,14,30\n", reading);
  ASSERT_EQ(parts.rows.size(), 1u) << parts.problem;
  EXPECT_TRUE(parts.header->hourly);
  EXPECT_EQ(parts.rows[0].time, (WeatherTime{{2024, 10, 1}, 14 * 60, 60}));
  const Read days = readAll("YEAR,Month,day,tmax\n2024,2,29,30\n");
  ASSERT_EQ(days.rows.size(), 1u) << days.problem;
  EXPECT_FALSE(days.header->hourly);
  // The header alone is enough to be refused, so no data row is needed.
  const Read both = readAll("date,time,t\n");
  EXPECT_EQ(both.problem,
            "w.csv: the time of a row comes from one date column, one time column, or year, month "
            "and day columns (with hour for hours)");
}

TEST(WeatherFile, RelativeHumidityWithinToleranceIsClamped) {
  // 102.5 and -3 are pulled to the limits and mark their row, while exactly 100 and 0 leave the
  // mark unset. The next test has 103.5 and -4 refused.
  const Read read = readAll("date,rhmax,rhmin\n2023-07-06,102.5,-3\n2023-07-07,100,0\n");
  ASSERT_EQ(read.rows.size(), 2u) << read.problem;
  EXPECT_EQ(read.rows[0][WeatherVariable::rhmax], 100.0);
  EXPECT_EQ(read.rows[0][WeatherVariable::rhmin], 0.0);
  EXPECT_TRUE(read.rows[0].rhClamped);
  EXPECT_FALSE(read.rows[1].rhClamped);
}

TEST(WeatherFile, BadValuesNameTheirLineAndColumn) {
  const std::string head = "date,tmax,tmin,rh,uz,rs,n\n2023-07-05,20,10,50,2,20,8\n";
  const struct {
    std::string row, problem;
  } cases[] = {
      {"2023-07-06,2o,10,50,2,20,8", ", column 'tmax': not a number '2o'"},
      {"2023-07-06,inf,10,50,2,20,8", ", column 'tmax': not a number 'inf'"},
      {"2023-07-06,0x1p3,10,50,2,20,8", ", column 'tmax': not a number '0x1p3'"},
      {"2023-07-06,20,10,103.5,2,20,8",
       ", column 'rh': relative humidity outside 0 to 100 '103.5'"},
      {"2023-07-06,20,10,-4,2,20,8", ", column 'rh': relative humidity outside 0 to 100 '-4'"},
      {"2023-07-06,20,21,50,2,20,8", ", column 'tmin': tmin above tmax '21'"},
      {"2023-07-06,20,10,50,-0.1,20,8", ", column 'uz': negative wind '-0.1'"},
      {"2023-07-06,20,10,50,2,-1,8", ", column 'rs': negative radiation '-1'"},
      {"2023-07-06,20,10,50,2,20,-2", ", column 'n': negative sunshine hours '-2'"},
      {"2023-07-05,20,10,50,2,20,8",
       ", column 'date': a time not after that of line 2 '2023-07-05'"},
      {"2023-02-30,20,10,50,2,20,8", ", column 'date': not a date YYYY-MM-DD '2023-02-30'"},
      {"2023-07-06,20,10", ": 3 fields, but the header has 7"},
  };
  for (const auto& c : cases) {
    const Read read = readAll(head + c.row + "\n");
    // The good row must come through before the bad one stops the reading.
    EXPECT_EQ(read.rows.size(), 1u) << c.row;
    EXPECT_EQ(read.problem, "w.csv, line 3" + c.problem) << c.row;
  }
}

TEST(WeatherFile, EachStationHasItsOwnOrder) {
  WeatherReading reading;
  reading.stationColumn = "id";
  const Read read = readAll(
      "id,date,tmax,tmin\nA,2023-07-06,20,10\nB,2023-07-01,20,10\nA,2023-07-07,20,10\n"
      "B,2023-07-01,20,10\n",
      reading);
  EXPECT_EQ(read.rows.size(), 3u);
  EXPECT_EQ(read.problem,
            "w.csv, line 5, column 'date': a time not after that of line 3 of its station "
            "'2023-07-01'");
}

}  // namespace
}  // namespace vexlo::table
