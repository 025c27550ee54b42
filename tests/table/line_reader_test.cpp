#include "table/line_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

namespace vexlo::table {
namespace {

// A pipe whose write end a test fills; the read end is what the reader gets.
class Pipe {
 public:
  Pipe() { EXPECT_EQ(pipe(ends_), 0); }
  ~Pipe() {
    closeWriter();
    close(ends_[0]);
  }
  int reader() const { return ends_[0]; }
  void write(const std::string& bytes) {
    ASSERT_EQ(::write(ends_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void closeWriter() {
    if (ends_[1] >= 0) close(ends_[1]);
    ends_[1] = -1;
  }

 private:
  int ends_[2] = {-1, -1};
};

std::vector<std::string> allLines(const std::string& input,
                                  std::size_t longestLine = kLongestLine) {
  Pipe pipe;
  std::thread writer([&] {
    pipe.write(input);
    pipe.closeWriter();
  });
  LineReader reader(pipe.reader(), longestLine);
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.next(line) == LineReader::Status::line) {
    lines.emplace_back(line);
    EXPECT_EQ(reader.lineNumber(), static_cast<std::int64_t>(lines.size()));
  }
  writer.join();
  return lines;
}

using Lines = std::vector<std::string>;

TEST(LineReader, SplitsAtLineFeedsAndCrLf) {
  const struct {
    std::string input;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"45\n", {"45"}},
      {"45", {"45"}},  // the last line needs no line feed
      {"45\n-30\n", {"45", "-30"}},
      {"\n\n", {"", ""}},
      // A carriage return before a line feed ends the line with it; one
      // anywhere else stays.
      {"45\r\n", {"45"}},
      {"45\r\n-30\r\n", {"45", "-30"}},
      {"\r\n\r\r\n", {"", "\r"}},
      {"4\r5\n45\r", {"4\r5", "45\r"}},
      // A UTF-8 byte-order mark is dropped before the first line alone.
      {"\xEF\xBB\xBF"
       "45\n\xEF\xBB\xBF"
       "1\n",
       {"45",
        "\xEF\xBB\xBF"
        "1"}},
      {"\xEF\xBB\xBF", {""}},
      {"\xEF\xBB"
       "45\n",
       {"\xEF\xBB"
        "45"}},
      {std::string("4\0"
                   "5\n",
                   4),
       {std::string("4\0"
                    "5",
                    3)}},
  };
  for (const auto& c : cases) EXPECT_EQ(allLines(c.input), c.lines);
}

TEST(LineReader, LinesLongerThanABlock) {
  const std::string longLine(200000, '7');
  std::string input;
  for (int i = 0; i < 3; ++i) input += longLine + "\n" + std::to_string(i) + "\n";
  const Lines lines = allLines(input, 1 << 20);
  ASSERT_EQ(lines.size(), 6u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[2 * i], longLine);
    EXPECT_EQ(lines[2 * i + 1], std::to_string(i));
  }
}

// A file holding `bytes`, open for reading at its start.
int fileHolding(const std::string& bytes) {
  char path[] = "/tmp/vexlo_line_reader_XXXXXX";
  const int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  unlink(path);
  EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  lseek(fd, 0, SEEK_SET);
  return fd;
}

// Up to the bound a line is taken whole; one byte more and it is refused,
// by its number and its first bytes, with or without its line feed.
TEST(LineReader, ALineBeyondTheBoundIsRefused) {
  const std::string longest(kLongestLine, '1');
  EXPECT_EQ(allLines("45\n" + longest + "\n-30\n"), (Lines{"45", longest, "-30"}));
  EXPECT_EQ(allLines(longest), Lines{longest});
  for (const std::string& after : {std::string("\n-30\n"), std::string()}) {
    const int fd = fileHolding("45\n\n" + longest + "2" + after);
    LineReader reader(fd);
    std::string_view line;
    ASSERT_EQ(reader.next(line), LineReader::Status::line);
    ASSERT_EQ(reader.next(line), LineReader::Status::line);
    EXPECT_EQ(reader.next(line), LineReader::Status::tooLong);
    EXPECT_EQ(reader.lineNumber(), 3);
    EXPECT_EQ(reader.head(), std::string(32, '1'));
    EXPECT_EQ(reader.next(line), LineReader::Status::end);
    close(fd);
  }
}

// A line's CR LF is no part of its length; a tighter bound for one line
// (what a record has left) refuses it as the reader's own does, and keeps
// what was taken of it: one byte beyond the bound.
TEST(LineReader, TheBoundOfOneLine) {
  const std::string longest(kLongestLine, '1');
  EXPECT_EQ(allLines(longest + "\r\n-30\r\n"), (Lines{longest, "-30"}));
  EXPECT_EQ(allLines(longest + "\r"), Lines{});  // a CR without LF is the line's own
  const struct {
    std::string input;
    std::size_t bound;
    LineReader::Status status;
    std::string taken;  // the line, or what was taken of it
  } cases[] = {
      {"12345\n", 5, LineReader::Status::line, "12345"},
      {"12345\r\n", 5, LineReader::Status::line, "12345"},
      {"12345", 5, LineReader::Status::line, "12345"},
      {"123456\n", 5, LineReader::Status::tooLong, "123456"},
      {"12345\r", 5, LineReader::Status::tooLong, "12345\r"},
      {"1234567\r\n", 5, LineReader::Status::tooLong, "123456"},
      {"\r\n", 0, LineReader::Status::line, ""},
      {"1\n", 0, LineReader::Status::tooLong, "1"},
      {longest + "2\n", kLongestLine + 10, LineReader::Status::tooLong, longest + "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.input.size() << " bytes within " << c.bound);
    const int fd = fileHolding("first\n" + c.input);
    LineReader reader(fd);
    std::string_view line;
    ASSERT_EQ(reader.next(line), LineReader::Status::line);
    ASSERT_EQ(reader.next(line, c.bound), c.status);
    EXPECT_EQ(reader.lineNumber(), 2);
    EXPECT_EQ(
        c.status == LineReader::Status::line ? std::string(line) : std::string(reader.taken()),
        c.taken);
    close(fd);
  }
}

// The refusal comes as soon as the bound is passed: of a 10 MB line no more
// than the bound and two blocks are read.
TEST(LineReader, TheRestOfARefusedLineIsNeverRead) {
  const int fd = fileHolding(std::string(10'000'000, '7') + "\n45\n");
  LineReader reader(fd);
  std::string_view line;
  EXPECT_EQ(reader.next(line), LineReader::Status::tooLong);
  EXPECT_LE(lseek(fd, 0, SEEK_CUR), static_cast<off_t>(kLongestLine + 2 * 64 * 1024));
  close(fd);
}

TEST(LineReader, ReadyTellsWhetherALineWaits) {
  Pipe pipe;
  LineReader reader(pipe.reader());
  EXPECT_FALSE(reader.ready());
  pipe.write("1\n2\n3");
  std::string_view line;
  ASSERT_EQ(reader.next(line), LineReader::Status::line);
  EXPECT_EQ(line, "1");
  EXPECT_TRUE(reader.ready());  // "2" is in the buffer
  ASSERT_EQ(reader.next(line), LineReader::Status::line);
  EXPECT_EQ(line, "2");
  EXPECT_FALSE(reader.ready());  // "3" may go on
  pipe.write("4\n");
  ASSERT_EQ(reader.next(line), LineReader::Status::line);
  EXPECT_EQ(line, "34");
  pipe.closeWriter();
  EXPECT_EQ(reader.next(line), LineReader::Status::end);
  EXPECT_TRUE(reader.ready());
  EXPECT_EQ(reader.next(line), LineReader::Status::end);
}

TEST(LineReader, ReadErrorsAreKept) {
  const int directory = open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  LineReader fromDirectory(directory);
  std::string_view line;
  EXPECT_EQ(fromDirectory.next(line), LineReader::Status::error);
  EXPECT_EQ(fromDirectory.error(), EISDIR);
  close(directory);

  LineReader fromClosed(-1);
  EXPECT_EQ(fromClosed.next(line), LineReader::Status::error);
  EXPECT_EQ(fromClosed.error(), EBADF);
}

}  // namespace
}  // namespace vexlo::table
