// Station files as spreadsheets write them: quotes, doubled quotes, commas
// and line breaks inside quotes, CR LF, a byte-order mark.
#include "table/csv_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace vexlo::table {
namespace {

using Fields = std::vector<std::string>;

struct Read {
  std::vector<CsvRecord> records;
  std::string problem;  // of the record that failed, if any
};

// The records of `bytes`, written into a pipe the reader reads.
Read readAll(const std::string& bytes) {
  int ends[2];
  EXPECT_EQ(pipe(ends), 0);
  std::thread writer([&] {
    EXPECT_EQ(write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(ends[1]);
  });
  Read read;
  CsvReader reader(ends[0]);
  CsvRecord record;
  for (;;) {
    Parsed<bool> next = reader.next(record);
    if (!next) {
      read.problem = next.problem();
      break;
    }
    if (!*next) break;
    read.records.push_back(record);
  }
  writer.join();
  close(ends[0]);
  return read;
}

TEST(CsvReader, FieldsAsTheFileMeansThem) {
  const struct {
    std::string input;
    std::vector<Fields> records;
  } cases[] = {
      {"id,lat\n1,45\n", {{"id", "lat"}, {"1", "45"}}},
      {"id,lat\r\n1,45\r\n", {{"id", "lat"}, {"1", "45"}}},
      {"\xEF\xBB\xBFid,lat\r\n1,45", {{"id", "lat"}, {"1", "45"}}},
      {"name,lat\n\"Uccle, BE\",50.8\n", {{"name", "lat"}, {"Uccle, BE", "50.8"}}},
      {"name\n\"say \"\"hi\"\"\"\n", {{"name"}, {"say \"hi\""}}},
      {"name\n\"\"\"\"\n", {{"name"}, {"\""}}},
      {"a,b\n\"two\nlines\",1\n", {{"a", "b"}, {"two\nlines", "1"}}},
      {"a,b\r\n\"two\r\nlines\",1\r\n", {{"a", "b"}, {"two\r\nlines", "1"}}},
      {"a,b\n\"\",\n", {{"a", "b"}, {"", ""}}},
      {",,\n", {{"", "", ""}}},
      // Empty lines are skipped; an unquoted field is taken as it stands.
      {"a\n\n5\r\n\r\nx\"y\n", {{"a"}, {"5"}, {"x\"y"}}},
      {"a, b \n c ,d\n", {{"a", " b "}, {" c ", "d"}}},
  };
  for (const auto& c : cases) {
    const Read read = readAll(c.input);
    EXPECT_EQ(read.problem, "") << c.input;
    std::vector<Fields> got;
    for (const CsvRecord& r : read.records) got.push_back(r.fields);
    EXPECT_EQ(got, c.records) << c.input;
  }
}

TEST(CsvReader, RecordsKnowTheLineTheyStartOn) {
  const Read read = readAll("a,b\n\"x\ny\nz\",1\n\n2,3\n");
  ASSERT_EQ(read.records.size(), 3u);
  EXPECT_EQ(read.records[0].line, 1);
  EXPECT_EQ(read.records[1].line, 2);
  EXPECT_EQ(read.records[2].line, 6);
}

TEST(CsvReader, MalformedRecords) {
  EXPECT_EQ(readAll("a\n\"open\n").problem, "line 2: a quoted field is not closed");
  EXPECT_EQ(readAll("a,b\n\"x\"y,1\n").problem, "line 2: text after the closing quote of a field");
  // A line too long is refused by its line number and head, unread beyond;
  // a quoted record of lines each short enough, by its length.
  const std::string huge(kLongestRecord + 1, 'x');
  const std::string longLine =
      "line 2: line longer than 65536 bytes, beginning '" + std::string(32, 'x') + "'";
  EXPECT_EQ(readAll("a\n" + huge + "\n").problem, longLine);
  const std::string half(kLongestRecord / 2, 'x');
  EXPECT_EQ(readAll("a\n\"" + half + "\n" + half + "\n\"\n").problem,
            "line 2: a record longer than 65536 bytes");
  EXPECT_EQ(readAll("a\n" + std::string(kLongestRecord, 'x') + "\n").records.size(), 2u);
}

}  // namespace
}  // namespace vexlo::table
