// Station files as spreadsheets write them: quotes, doubled quotes, commas
// and line breaks inside quotes, CR LF, a byte-order mark.
#include "table/sources/csv_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace vexlo::table {
namespace {

using Fields = std::vector<std::string>;

struct Read {
  std::vector<Fields> records;
  std::vector<std::int64_t> lines;  // where each record starts
  std::string problem;              // of the record that failed, if any
};

// The records of `bytes`, written into a pipe the reader reads.
Read readAll(const std::string& bytes, CsvDialect dialect = {}) {
  int ends[2];
  EXPECT_EQ(pipe(ends), 0);
  std::thread writer([&] {
    EXPECT_EQ(write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(ends[1]);
  });
  Read read;
  CsvReader reader(ends[0], dialect);
  CsvRecord record;
  for (;;) {
    Parsed<bool> next = reader.next(record);
    if (!next) {
      read.problem = next.problem();
      break;
    }
    if (!*next) break;
    Fields fields;
    for (std::size_t i = 0; i < record.size(); ++i) fields.emplace_back(record[i]);
    read.records.push_back(std::move(fields));
    read.lines.push_back(record.line);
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
    EXPECT_EQ(read.records, c.records) << c.input;
  }
}

// Without a delimiter given, the first line tells it: the one of comma,
// semicolon and tab that stands most often outside quotes, the earlier on a
// tie, the comma when none does.
TEST(CsvReader, TheHeaderLineTellsTheDelimiter) {
  const struct {
    std::string header;
    char delimiter;
  } told[] = {
      {"id,lat", ','},        {"id;lat", ';'},
      {"id\tlat", '\t'},      {"lat", ','},
      {"\"a;b;c\",lat", ','}, {"\"a,b\";lat", ';'},
      {"a,b;c;d", ';'},       {"a;b,c", ','},
      {"a\tb;c", ';'},        {"id;name, full;lat", ';'},
      {"\"a,\"\"b\";c", ';'},
  };
  for (const auto& c : told) {
    SCOPED_TRACE(c.header);
    EXPECT_EQ(toldDelimiter(c.header), c.delimiter);
  }
  const Read semicolons = readAll("\xEF\xBB\xBFid;name;lat\r\n1;\"a;b\";50,8\r\n2;c,d;1\r\n",
                                  {std::nullopt, Encoding::utf8});
  EXPECT_EQ(semicolons.problem, "");
  EXPECT_EQ(semicolons.records,
            (std::vector<Fields>{{"id", "name", "lat"}, {"1", "a;b", "50,8"}, {"2", "c,d", "1"}}));
  // A delimiter given holds whatever the header has.
  const Read forced = readAll("a;b,c\n1;2,3\n", {'\t', Encoding::utf8});
  EXPECT_EQ(forced.records, (std::vector<Fields>{{"a;b,c"}, {"1;2,3"}}));
  EXPECT_EQ(readAll("\"a\";b\n", {',', Encoding::utf8}).problem,
            "line 1: text after the closing quote of a field");
}

// The text is UTF-8, and the first byte that is not is named by its line
// and its place there; Latin-1 is each byte the character of its value.
TEST(CsvReader, TextIsUtf8OrLatin1) {
  const struct {
    std::string bytes;
    std::string problem;
  } refused[] = {
      {"id,name\n1,Z\xFCrich\n", "line 2, byte 4: 0xFC is not UTF-8"},
      {"\xFF\n", "line 1, byte 1: 0xFF is not UTF-8"},
      {"a\n\"x\n\xC0\xAF\"\n", "line 3, byte 1: 0xC0 is not UTF-8"},   // overlong, in quotes
      {"a\n\xED\xA0\x80\n", "line 2, byte 1: 0xED is not UTF-8"},      // a surrogate
      {"a\n\xF4\x90\x80\x80\n", "line 2, byte 1: 0xF4 is not UTF-8"},  // beyond U+10FFFF
      {"a\nok \xE2\x82\n", "line 2, byte 4: 0xE2 is not UTF-8"},       // cut short
      {"a\n\xE2\x82\xAC\x80\n", "line 2, byte 4: 0x80 is not UTF-8"},  // a lone continuation
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.problem);
    EXPECT_EQ(readAll(c.bytes).problem,
              c.problem + " (for a Latin-1 file give --encoding=latin-1)");
  }
  EXPECT_EQ(readAll("a,b\n\xE2\x82\xAC,\xF0\x9F\x98\x80\n").records,
            (std::vector<Fields>{{"a", "b"}, {"\xE2\x82\xAC", "\xF0\x9F\x98\x80"}}));
  const Read latin1 = readAll("name,lat\n\"Z\xFCrich\n\xB0\",47\n", {',', Encoding::latin1});
  EXPECT_EQ(latin1.problem, "");
  EXPECT_EQ(latin1.records,
            (std::vector<Fields>{{"name", "lat"}, {"Z\xC3\xBCrich\n\xC2\xB0", "47"}}));
}

TEST(CsvReader, RecordsKnowTheLineTheyStartOn) {
  const Read read = readAll("a,b\n\"x\ny\nz\",1\n\n2,3\n");
  EXPECT_EQ(read.lines, (std::vector<std::int64_t>{1, 2, 6}));
}

TEST(CsvReader, MalformedRecords) {
  EXPECT_EQ(readAll("a\n\"open\n").problem, "line 2: a quoted field is not closed");
  // Input that ends inside quotes, without a line feed, has no line break
  // to count towards the bound: a record of exactly the bound is unclosed.
  EXPECT_EQ(readAll("a\n\"" + std::string(kLongestRecord - 1, 'x')).problem,
            "line 2: a quoted field is not closed");
  EXPECT_EQ(readAll("a,b\n\"x\"y,1\n").problem, "line 2: text after the closing quote of a field");
  // A line too long is refused by its line number and head, unread beyond;
  // a quoted record of lines each short enough, by its length.
  const std::string huge(kLongestRecord + 1, 'x');
  const std::string longLine =
      "line 2: line longer than 65536 bytes, beginning '" + std::string(32, 'x') + "'";
  EXPECT_EQ(readAll("a\n" + huge + "\n").problem, longLine);
  const std::string half(kLongestRecord / 2, 'x');
  EXPECT_EQ(readAll("a\n\"" + half + "\n" + half + "\n\"\n").problem,
            "line 2, column 1: a record longer than 65536 bytes");
  EXPECT_EQ(readAll("a\n" + std::string(kLongestRecord, 'x') + "\n").records.size(), 2u);
}

// A record of several lines has the bound of one line, its quotes, commas
// and line breaks counted as the file has them: up to the bound it is
// taken, one byte more and it is refused in the column that byte is in (a
// comma in the column it ends).
TEST(CsvReader, ARecordOfSeveralLinesHasTheBoundOfALine) {
  constexpr std::size_t kBound = kLongestRecord;
  const auto xs = [](std::size_t n) { return std::string(n, 'x'); };
  const auto commas = [](std::size_t n) { return std::string(n, ','); };
  const std::string over = " a record longer than 65536 bytes";
  const struct {
    const char* name;
    std::string record;   // after the header "a"
    std::string problem;  // empty: taken
  } cases[] = {
      {"two lines at the bound", "\"" + xs(kBound - 4) + "\nx\"", ""},
      {"two lines a byte over", "\"" + xs(kBound - 3) + "\nx\"", "line 2, column 1:" + over},
      {"a CR LF counts two bytes", "\"" + xs(kBound - 5) + "\r\nx\"", ""},
      {"a CR LF a byte over", "\"" + xs(kBound - 4) + "\r\nx\"", "line 2, column 1:" + over},
      {"the line break itself over", "\"" + xs(kBound - 1) + "\n\"", "line 2, column 1:" + over},
      {"many lines of one field",
       "\"" +
           [] {
             std::string lines;
             for (int i = 0; i < 2000; ++i) lines += "0123456789012345678901234567890123456789\n";
             return lines;
           }() +
           "\"",
       "line 2, column 1:" + over},
      // Bytes 1 to 3 open and close a field across a line break; the comma
      // at byte kBound + 1 ends column kBound - 2.
      {"empty fields across lines", "\"\n\"" + commas(kBound),
       "line 2, column " + std::to_string(kBound - 2) + ":" + over},
      {"empty fields up to the bound", "\"\n\"" + commas(kBound - 3), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Read read = readAll("a\n" + c.record + "\n5\n");
    EXPECT_EQ(read.problem, c.problem);
    EXPECT_EQ(read.records.size(), c.problem.empty() ? 3u : 1u);
  }
  // A line of commas alone has the most fields a record can have.
  const Read widest = readAll(commas(kBound) + "\n");
  ASSERT_EQ(widest.records.size(), 1u);
  EXPECT_EQ(widest.records[0].size(), kBound + 1);
}

// The refusal comes as soon as the bound is passed: of a record of 10 MB
// in quotes no more than the bound and two blocks are read, whatever its
// lines are like.
TEST(CsvReader, TheRestOfARefusedRecordIsNeverRead) {
  const std::string line(50, 'x');
  std::string emptyFields;
  for (int i = 0; i < 500; ++i) emptyFields += std::string(20000, ',') + "\"\n\"";
  for (const std::string& record : {"\"" +
                                        [&] {
                                          std::string lines;
                                          for (int i = 0; i < 200'000; ++i) lines += line + "\n";
                                          return lines;
                                        }(),
                                    emptyFields}) {
    char path[] = "/tmp/vexlo_csv_reader_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    unlink(path);
    const std::string bytes = "a\n" + record + "\"\n";
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    lseek(fd, 0, SEEK_SET);
    CsvReader reader(fd);
    CsvRecord header;
    ASSERT_TRUE(*reader.next(header));
    CsvRecord refused;
    const Parsed<bool> next = reader.next(refused);
    EXPECT_TRUE(next.problem().ends_with(": a record longer than 65536 bytes")) << next.problem();
    EXPECT_LE(lseek(fd, 0, SEEK_CUR), static_cast<off_t>(kLongestRecord + 2 * 64 * 1024));
    close(fd);
  }
}

}  // namespace
}  // namespace vexlo::table
