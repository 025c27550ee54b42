#pragma once
// Standard input line by line, read in large blocks with read(2). A line is
// what stands before a line feed (or a carriage return and a line feed), or
// the rest of the input after the last one; its bytes are kept as they are,
// but for a UTF-8 byte-order mark at the start of the input, which is
// dropped. Lines are numbered from 1. A line longer than the longest one
// taken (its line feed, or carriage return and line feed, not counted) is
// refused as soon as that is known, its rest never read: memory stays
// bounded for any input.
#include <cstdint>
#include <string>
#include <string_view>

namespace vexlo::table {

// The longest line taken, in bytes without its line feed.
inline constexpr std::size_t kLongestLine = 64 * 1024;

class LineReader {
 public:
  explicit LineReader(int fd = 0, std::size_t longestLine = kLongestLine)
      : fd_(fd), longestLine_(longestLine) {}

  enum class Status { line, end, error, tooLong };

  // The next line, valid until the next call. May wait for input. After
  // tooLong (the line numbered lineNumber() is too long) nothing more is
  // read; taken() is as much of that line as was taken, one byte beyond
  // the bound, and head() its first 32 bytes, for a message.
  Status next(std::string_view& line) { return next(line, longestLine_); }
  // The same with a tighter bound for this line alone (at most the
  // reader's own), such as what a record has left.
  Status next(std::string_view& line, std::size_t longest);
  std::string_view taken() const { return taken_; }
  std::string_view head() const;

  // next() can return without waiting for more input.
  bool ready() const;

  std::int64_t lineNumber() const { return lineNumber_; }
  // The last line ended with a carriage return and a line feed.
  bool endedWithCrLf() const { return crLf_; }
  // The last line ended with a line feed: it was not the rest of the input.
  bool endedWithLineFeed() const { return lineFeed_; }
  int error() const { return error_; }  // the errno of a failed read

 private:
  void fill();

  Status refuseLongLine(std::size_t longest);

  int fd_;
  std::size_t longestLine_;
  std::string taken_;
  std::string buffer_;
  std::size_t start_ = 0;  // the first byte not yet handed out
  bool atEnd_ = false;
  int error_ = 0;
  std::int64_t lineNumber_ = 0;
  bool crLf_ = false;
  bool lineFeed_ = false;
};

}  // namespace vexlo::table
