// Station files of awkward shapes: the header pandas writes for its index,
// names given twice, records far beyond the bound of a line, read under a
// real address-space limit, and what spreadsheets write: semicolons and
// decimal commas, Latin-1, trailing empty records, blanks in the header.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "e2e/harness.h"
#include "e2e/table_expectations.h"

namespace e2e {
namespace {

using vexlo::PolarPolicy;

constexpr int kUsageError = 2;

std::string message(const std::string& text) { return "vexlo-table: " + text + "\n"; }

// Each line of `rows` with `before` in front (csv and tsv) or spliced in
// after the opening brace (jsonl).
std::string eachLine(const std::string& rows, const std::string& before, bool json = false) {
  std::string out;
  std::size_t start = 0;
  while (start < rows.size()) {
    const std::size_t end = rows.find('\n', start) + 1;
    const std::string line = rows.substr(start, end - start);
    out += json ? "{" + before + line.substr(1) : before + line;
    start = end;
  }
  return out;
}

// A station file of the test's own, removed with it.
class StationFile {
 public:
  explicit StationFile(const std::string& bytes) {
    char name[] = "/tmp/vexlo-stations-XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    close(fd);
    path_ = name;
    writeFile(path_, bytes);
  }
  ~StationFile() { unlink(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// pandas' to_csv() names its index column with nothing: the column keeps
// its place, with an empty name in the header and "column 1" as its key.
TEST(TableStations, AnUnnamedColumnKeepsItsPlace) {
  const std::string file = ",id,lat\n0,Uccle,50.8\n1,Dakar,14.75\n";
  const auto rows = [](TableFormat format) {
    return std::pair(expectedRows(50.8f, PolarPolicy::clip, format),
                     expectedRows(14.75f, PolarPolicy::clip, format));
  };
  const auto [csvA, csvB] = rows(TableFormat::csv);
  const auto [tsvA, tsvB] = rows(TableFormat::tsv);
  const auto [jsonA, jsonB] = rows(TableFormat::jsonl);
  // The latitude column keeps the file's name, lat.
  const std::string csvHeader = "lat" + kCsvHeader.substr(8);
  const std::string tsvHeader = "lat\tdoy\tra\tdr\tdelta\ta\tomega\th\tsumh\tb\tp\n";
  const auto latKey = [](std::string rows) {
    for (std::size_t at = 0; (at = rows.find("{\"latitude\":", at)) != std::string::npos;)
      rows.replace(at, 12, "{\"lat\":");
    return rows;
  };
  // The rows of --columns=id,doy,column 1.
  std::string chosen = "id,doy,\n";
  for (int d = 1; d <= 365; ++d) chosen += "Uccle," + std::to_string(d) + ",0\n";
  for (int d = 1; d <= 365; ++d) chosen += "Dakar," + std::to_string(d) + ",1\n";
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{}, ",id," + csvHeader + eachLine(csvA, "0,Uccle,") + eachLine(csvB, "1,Dakar,")},
      {{"--format=tsv"},
       "\tid\t" + tsvHeader + eachLine(tsvA, "0\tUccle\t") + eachLine(tsvB, "1\tDakar\t")},
      {{"--format=jsonl"},
       eachLine(latKey(jsonA), "\"column 1\":\"0\",\"id\":\"Uccle\",", true) +
           eachLine(latKey(jsonB), "\"column 1\":\"1\",\"id\":\"Dakar\",", true)},
      {{"--columns=id,doy,column 1"}, chosen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "csv" : c.args[0]);
    std::vector<std::string> args = {"--stations=-"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = run(tableRun(args, file));
    EXPECT_EQ(r.exitCode, 0) << r.describe();
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out == c.out) << r.describe();
  }
  // Empty names are no two of one name; names differing in case are two.
  const Result twoUnnamed =
      run(tableRun({"--stations=-", "--columns=column 2,ID,id,doy"}, ",,ID,id,lat\n1,2,3,4,45\n"));
  EXPECT_EQ(twoUnnamed.exitCode, 0) << twoUnnamed.describe();
  EXPECT_TRUE(twoUnnamed.out.starts_with(",ID,id,doy\n2,3,4,1\n2,3,4,2\n"))
      << twoUnnamed.describe();
  const Result unnamedLatitude = run(tableRun(
      {"--stations=-", "--lat-column=column 2", "--columns=id,latitude,doy"}, "id,\n7,45\n"));
  EXPECT_EQ(unnamedLatitude.exitCode, 0) << unnamedLatitude.describe();
  EXPECT_TRUE(unnamedLatitude.out.starts_with("id,latitude,doy\n7,45,1\n7,45,2\n"))
      << unnamedLatitude.describe();
}

// Two columns that go by one name are refused by their places before any
// row is written: a JSON reader would keep one of the two keys.
TEST(TableStations, TwoColumnsOfOneNameAreRefused) {
  const struct {
    std::string bytes;
    std::vector<std::string> args;
    std::string err;  // after the file's name
  } cases[] = {
      {"id,x,id,lat\n1,2,3,45\n", {}, ", line 1: column 3 has the name 'id' of column 1"},
      {"id,x,id,lat\n1,2,3,45\n",
       {"--format=jsonl"},
       ", line 1: column 3 has the name 'id' of column 1"},
      {"\n\nname,lat,elev,name\nA,45,3,B\n",
       {},
       ", line 3: column 4 has the name 'name' of column 1"},
      {"lat,lat\n45,45\n", {}, ", line 1: column 2 has the name 'lat' of column 1"},
      {"lon,lat,lon\n1,45,2\n",
       {"--hourly", "--year=2024"},
       ", line 1: column 3 has the name 'lon' of column 1"},
      {"\"a,b\",lat,\"a,b\"\n1,45,2\n", {}, ", line 1: column 3 has the name 'a,b' of column 1"},
      // An unnamed column's key is taken like a name.
      {",column 1,lat\n1,2,45\n",
       {},
       ", line 1: column 2 has the name 'column 1' that unnamed column 1 goes by"},
      {"column 3,x,,lat\n1,2,3,45\n",
       {},
       ", line 1: unnamed column 3 goes by the name 'column 3' of column 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    const StationFile file(c.bytes);
    std::vector<std::string> args = {"--stations=" + file.path()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = run(tableRun(args));
    EXPECT_EQ(r.exitCode, kUsageError) << r.describe();
    EXPECT_EQ(r.err, message(file.path() + c.err));
    EXPECT_EQ(r.out, "");
  }
}

// A record of `times` times `bytes`, after `start`, ended by `end`.
struct Record {
  std::string start;
  std::string bytes;
  std::uint64_t times;
  std::string end;
  // The column of the byte that passes the bound (a comma is in the column
  // it ends).
  std::size_t columnPastTheBound() const {
    std::string record = start;
    while (record.size() <= 65536) record += bytes;
    return 1 + static_cast<std::size_t>(std::count(record.begin(), record.begin() + 65536, ','));
  }
};

// However long a record of many lines is (52 MB here, under a 512 MiB
// address-space limit, on eight jobs), it is refused by its line and the
// column where it passed 65536 bytes, exit status 2, the rows before it
// written: the rest is never read in, and its fields never held.
TEST(TableStations, ARecordBeyondTheBoundIsRefusedUnderALimit) {
  if (kProgramIsSanitized) GTEST_SKIP() << "the sanitized program cannot run under the limit";
  const std::string first = "name,lat\nUccle,45\n";
  const std::string firstRows = "name,lat" + kCsvHeader.substr(8) +
                                eachLine(expectedRows(45.0f, PolarPolicy::clip), "Uccle,");
  // Empty fields but for a quoted line break every 5000 columns: 10^6
  // columns in lines of 5 KB.
  const auto wide = [](const char* end) {
    return Record{"", std::string(5000, ',') + "\"\n\"", 200, end};
  };
  const struct {
    const char* name;
    std::string before;           // on standard input before the records
    std::vector<Record> records;  // the first is refused
    std::string out;
    std::string place;
  } cases[] = {
      {"52 MB in one quoted field",
       first,
       {{"\"", std::string(50, 'x') + "\n", 52'000'000 / 51, "\",45\nB,10\n"}},
       firstRows,
       "line 3"},
      {"52 MB of empty fields, a quoted line break every 20000",
       first,
       {{"", std::string(20000, ',') + "\"\n\"", 52'000'000 / 20003, ",45\nB,10\n"}},
       firstRows,
       "line 3"},
      {"10^6 columns, 8 stations",
       "",
       {wide(",lat\n"), wide(",40\n"), wide(",41\n"), wide(",42\n"), wide(",43\n"), wide(",44\n"),
        wide(",45\n"), wide(",46\n"), wide(",47\n")},
       "",
       "line 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario scenario = tableRun({"--stations=-", "--jobs=8"}, c.before);
    for (const Record& record : c.records)
      scenario.generatedInput.insert(scenario.generatedInput.end(),
                                     {{record.start}, {record.bytes, record.times}, {record.end}});
    scenario.addressSpaceLimit = 512u << 20;
    scenario.timeout = std::chrono::seconds(60);
    const Result r = run(scenario);
    ASSERT_FALSE(r.timedOut) << r.describe();
    EXPECT_TRUE(r.exited) << r.describe();
    EXPECT_EQ(r.exitCode, kUsageError) << r.describe();
    EXPECT_TRUE(r.out == c.out) << r.describe();
    EXPECT_EQ(r.err, message("standard input, " + c.place + ", column " +
                             std::to_string(c.records[0].columnPastTheBound()) +
                             ": a record longer than 65536 bytes" +
                             (c.out.empty() ? ""
                                            : "; the rows of the stations before it were "
                                              "written")));
  }
}

// The rows of one latitude after the header line, `before` each row.
std::string stationRows(float latitude, const std::string& before) {
  return eachLine(expectedRows(latitude, PolarPolicy::clip), before);
}

std::string headerWith(const std::string& stationNames, const std::string& latitudeName) {
  return stationNames + latitudeName + kCsvHeader.substr(8);
}

// A spreadsheet's export in most of Europe: semicolons, decimal commas, a
// byte-order mark and CR LF; with --decimal=, it gives the bytes of its
// comma form, whose delimiter is told from its header as well.
TEST(TableStations, ASemicolonFileWithDecimalCommasIsItsCommaForm) {
  const StationFile semicolons(
      "\xEF\xBB\xBFid;name;lat\r\n1;Uccle, BE;50,8\r\n2;\"Da;kar\";-14,75\r\n");
  const StationFile commas("id,name,lat\n1,\"Uccle, BE\",50.8\n2,Da;kar,-14.75\n");
  const std::string expected = headerWith("id,name,", "lat") +
                               stationRows(50.8f, "1,\"Uccle, BE\",") +
                               stationRows(-14.75f, "2,Da;kar,");
  const struct {
    const StationFile& file;
    std::vector<std::string> args;
  } cases[] = {
      {semicolons, {"--decimal=,"}},
      {semicolons, {"--decimal=,", "--delimiter=;"}},
      {commas, {}},
      {commas, {"--delimiter=,"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--stations=" + c.file.path()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(args.back());
    const Result r = run(tableRun(args));
    EXPECT_EQ(r.exitCode, 0) << r.describe();
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out == expected) << r.describe();
  }
  // Without --decimal=, the decimal comma is refused with the option that
  // reads it, and nothing is written; a forced comma shows what it split.
  const struct {
    std::vector<std::string> args;
    std::string err;  // after the file's name
  } refused[] = {
      {{},
       ", line 2, column 'lat': invalid latitude '50,8': not a plain decimal number (a decimal "
       "comma: give --decimal=,)"},
      {{"--delimiter=,"},
       ": no latitude column (one named lat or latitude, or name it with --lat-column); the "
       "header, split at ',', has 'id;name;lat'"},
      {{"--decimal=,", "--delimiter=tab"},
       ": no latitude column (one named lat or latitude, or name it with --lat-column); the "
       "header, split at tab, has 'id;name;lat'"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.err);
    std::vector<std::string> args = {"--stations=" + semicolons.path()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = run(tableRun(args));
    EXPECT_EQ(r.exitCode, kUsageError) << r.describe();
    EXPECT_EQ(r.err, message(semicolons.path() + c.err));
    EXPECT_EQ(r.out, "");
  }
  const Result point = run(tableRun({"--stations=-", "--decimal=,"}, "id;lat\n1;50.8\n"));
  EXPECT_EQ(point.exitCode, kUsageError) << point.describe();
  EXPECT_EQ(point.err, message("standard input, line 2, column 'lat': invalid latitude '50.8': a "
                               "decimal point, but --decimal=, was given"));
}

// A Latin-1 file (a spreadsheet's "CSV" on Windows) is refused by the line
// and the place of its first byte that is not UTF-8, and read right, into
// UTF-8, with --encoding=latin-1.
TEST(TableStations, ALatin1FileIsRefusedOrReadAsLatin1) {
  const StationFile file("id,name,lat\n1,Uccle,50.8\n2,Z\xFCrich \xB0,47.4\n");
  const Result refused = run(tableRun({"--stations=" + file.path()}));
  EXPECT_EQ(refused.exitCode, kUsageError) << refused.describe();
  EXPECT_EQ(refused.err,
            message(file.path() + ", line 3, byte 4: 0xFC is not UTF-8 (for a Latin-1 file give "
                                  "--encoding=latin-1)"));
  EXPECT_EQ(refused.out, "");
  for (const char* format : {"--format=csv", "--format=jsonl"}) {
    SCOPED_TRACE(format);
    const Result r = run(tableRun(
        {"--stations=" + file.path(), "--encoding=latin-1", format, "--columns=name,lat,doy"}));
    EXPECT_EQ(r.exitCode, 0) << r.describe();
    const bool json = std::string(format) == "--format=jsonl";
    std::string expected = json ? "" : "name,lat,doy\n";
    for (const auto& [name, latitude] :
         {std::pair<std::string, std::string>{"Uccle", "50.8"}, {"Z\xC3\xBCrich \xC2\xB0", "47.4"}})
      for (int d = 1; d <= 365; ++d)
        expected += json ? "{\"name\":\"" + name + "\",\"lat\":" + latitude +
                               ",\"doy\":" + std::to_string(d) + "}\n"
                         : name + "," + latitude + "," + std::to_string(d) + "\n";
    EXPECT_TRUE(r.out == expected) << r.describe();
  }
}

// A spreadsheet's trailing empty rows, and empty lines, are skipped with a
// note that counts them; the header's blanks after its commas are no part
// of its names.
TEST(TableStations, EmptyRecordsAreSkippedAndHeaderBlanksTrimmed) {
  const struct {
    const char* name;
    std::string bytes;
    std::string err;
  } cases[] = {
      {"trailing ,,, rows", "id, name , lat\n1,Uccle,45\n,,\n , ,\t\n", "skipped 2 empty records"},
      {"empty lines", "id, name , lat\n\n1,Uccle,45\n\n", "skipped 2 empty records"},
      {"one between", "id, name , lat\n1,Uccle,45\n,,\n2,Dakar,14.75\n", "skipped 1 empty record"},
      {"none", "id, name , lat\n1,Uccle,45\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const StationFile file(c.bytes);
    for (const std::string& stations : {file.path(), std::string("-")}) {
      const Result r = run(tableRun({"--stations=" + stations}, stations == "-" ? c.bytes : ""));
      EXPECT_EQ(r.exitCode, 0) << r.describe();
      const std::string name = stations == "-" ? "standard input" : file.path();
      EXPECT_EQ(r.err, c.err.empty() ? "" : message(name + ": " + c.err));
      std::string expected = headerWith("id,name,", "lat") + stationRows(45.0f, "1,Uccle,");
      if (c.bytes.find("Dakar") != std::string::npos) expected += stationRows(14.75f, "2,Dakar,");
      EXPECT_TRUE(r.out == expected) << r.describe();
    }
  }
}

// A bad record late in a file given by name writes nothing and names its
// line: the file is read whole first. On standard input the rows before it
// are written, and the message says so.
TEST(TableStations, ABadRecordLateInAFileWritesNothing) {
  std::string bytes = "id,lat\n";
  for (int i = 1; i <= 2000; ++i) bytes += std::to_string(i) + ",45\n";
  bytes += "2001,4x5\n2002,10\n";
  const StationFile file(bytes);
  const std::string problem =
      ", line 2002, column 'lat': invalid latitude '4x5': not a plain "
      "decimal number";
  const Result named = run(tableRun({"--stations=" + file.path(), "--jobs=4"}));
  EXPECT_EQ(named.exitCode, kUsageError) << named.describe();
  EXPECT_EQ(named.err, message(file.path() + problem));
  EXPECT_EQ(named.out, "");

  const Result piped = run(tableRun({"--stations=-", "--jobs=4"}, bytes));
  EXPECT_EQ(piped.exitCode, kUsageError) << piped.describe();
  EXPECT_EQ(piped.err, message("standard input" + problem +
                               "; the rows of the stations before it were written"));
  std::string expected = headerWith("id,", "lat");
  for (int i = 1; i <= 2000; ++i) expected += stationRows(45.0f, std::to_string(i) + ",");
  EXPECT_TRUE(piped.out == expected) << piped.describe();

  // A bad first station writes nothing from standard input either.
  const Result first = run(tableRun({"--stations=-"}, "id,lat\n1,x\n"));
  EXPECT_EQ(first.err, message("standard input, line 2, column 'lat': invalid latitude 'x': not "
                               "a plain decimal number"));
  EXPECT_EQ(first.out, "");
}

// A station column with a computed column's name (h, date, a, b, p, doy)
// passes through under --rename, and is refused only when it would be
// written.
TEST(TableStations, AClashingColumnIsRenamedOrLeftOut) {
  const std::string file = "id,h,lat\n7,high,45\n";
  const vexlo::SolarYear year = vexlo::computeYear(45.0f, PolarPolicy::clip);
  const auto hours = [&](const std::string& before) {
    std::string rows;
    char text[32];
    for (std::size_t d = 0; d < 365; ++d) {
      const auto end = std::to_chars(text, text + sizeof text, year.H[d]).ptr;
      rows += before + std::string(text, end) + "\n";
    }
    return rows;
  };
  const std::string refusedH =
      "the station file's column 'h' has the name of a computed column; rename it with "
      "--rename=h=NEW";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {{}, kUsageError, "", refusedH},
      {{"--columns=id,h"}, kUsageError, "", refusedH},
      {{"--columns=id,doy"},
       0,
       [] {
         std::string rows = "id,doy\n";
         for (int d = 1; d <= 365; ++d) rows += "7," + std::to_string(d) + "\n";
         return rows;
       }(),
       ""},
      {{"--rename=h=height", "--columns=height,lat,h"},
       0,
       "height,lat,h\n" + hours("high,45,"),
       ""},
      {{"--rename=h=height,id=station", "--columns=station,latitude,h"},
       0,
       "station,lat,h\n" + hours("7,45,"),
       ""},
      {{"--rename=height=x"},
       kUsageError,
       "",
       "standard input: no column 'height' to rename (--rename)"},
      {{"--rename=h=id"},
       kUsageError,
       "",
       "standard input, line 1: column 2 has the name 'id' of column 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(all)" : c.args.back());
    std::vector<std::string> args = {"--stations=-"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = run(tableRun(args, file));
    EXPECT_EQ(r.exitCode, c.status) << r.describe();
    EXPECT_EQ(r.err, c.err.empty() ? "" : message(c.err));
    EXPECT_TRUE(r.out == c.out) << r.describe();
  }
}

// --lon-column names the longitude of --hourly: the rows are those of a
// lon column, and those of --longitude with the station's fields in front.
TEST(TableStations, TheLongitudeColumnOfHourlyByItsName) {
  const std::vector<std::string> hourly = {"--hourly", "--dates=2024-06-21:2024-06-21"};
  const auto runWith = [&](std::vector<std::string> more, const std::string& input = "") {
    std::vector<std::string> args = hourly;
    args.insert(args.end(), more.begin(), more.end());
    return run(tableRun(args, input));
  };
  const Result named = runWith({"--stations=-", "--lon-column=lng"}, "id,lat,lng\n7,50.8,4.35\n");
  const Result lon = runWith({"--stations=-"}, "id,lat,lon\n7,50.8,4.35\n");
  const Result given = runWith({"--longitude=4.35", "50.8"});
  ASSERT_EQ(named.exitCode, 0) << named.describe();
  ASSERT_EQ(given.exitCode, 0) << given.describe();
  EXPECT_TRUE(named.out == lon.out) << named.describe();
  const std::string givenRows = given.out.substr(given.out.find('\n') + 1);
  EXPECT_TRUE(named.out ==
              "id,lat,longitude,time,doy,ra,omega,omega1,omega2\n" + eachLine(givenRows, "7,"))
      << named.describe();

  const Result missing = runWith({"--stations=-", "--lon-column=lng"}, "id,lat,lon\n7,50.8,4\n");
  EXPECT_EQ(missing.exitCode, kUsageError);
  EXPECT_EQ(missing.err, message("standard input: no column 'lng' (--lon-column)"));
  const Result daily = run(tableRun({"--stations=-", "--lon-column=lng"}, "id,lat\n7,50\n"));
  EXPECT_EQ(daily.exitCode, kUsageError);
  EXPECT_EQ(daily.err, message("--lon-column needs --hourly"));
  const Result comma = runWith({"--stations=-", "--decimal=,"}, "id;lat;lon\n7;50,8;4,35\n");
  EXPECT_TRUE(comma.out == named.out) << comma.describe();
}

}  // namespace
}  // namespace e2e
