// Station files of awkward shapes: the header pandas writes for its index,
// names given twice, and records far beyond the bound of a line, read under
// a real address-space limit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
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

}  // namespace
}  // namespace e2e
