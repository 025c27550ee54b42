#include "table/sources/line_reader.h"

#include <algorithm>
#include <cerrno>

#include "platform/descriptors.h"

namespace vexlo::table {
namespace {

constexpr std::size_t kBlock = 64 * 1024;
// How much of a refused line its message shows.
constexpr std::size_t kHeadBytes = 32;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

bool LineReader::ready() const {
  return atEnd_ || error_ != 0 || buffer_.find('\n', start_) != std::string::npos;
}

std::string_view LineReader::head() const { return std::string_view(taken_).substr(0, kHeadBytes); }

LineReader::Status LineReader::next(std::string_view& line, std::size_t longest) {
  longest = std::min(longest, longestLine_);
  std::size_t end;
  // A long line is searched once: each block only from where it starts.
  std::size_t searchFrom = start_;
  while ((end = buffer_.find('\n', searchFrom)) == std::string::npos) {
    // The byte past the bound may yet be the carriage return of a CR LF.
    if (buffer_.size() - start_ > longest + 1) return refuseLongLine(longest);
    if (atEnd_ || error_ != 0) break;
    searchFrom = buffer_.size() - start_;  // where the new block will start, after fill's shift
    fill();
  }
  if (end == std::string::npos) {
    if (error_ != 0) return Status::error;
    if (start_ == buffer_.size()) return Status::end;
    end = buffer_.size();  // the last line has no line feed
  }
  const bool ended = end != buffer_.size();  // by a line feed
  // A line feed after a carriage return ends the line as one does alone.
  crLf_ = ended && end > start_ && buffer_[end - 1] == '\r';
  lineFeed_ = ended;
  const std::size_t length = end - start_ - (crLf_ ? 1 : 0);
  if (length > longest) return refuseLongLine(longest);
  line = std::string_view(buffer_).substr(start_, length);
  start_ = ended ? end + 1 : end;
  // A byte-order mark before the first line is no part of it.
  if (lineNumber_ == 0 && line.starts_with(kByteOrderMark))
    line.remove_prefix(kByteOrderMark.size());
  ++lineNumber_;
  return Status::line;
}

LineReader::Status LineReader::refuseLongLine(std::size_t longest) {
  taken_ = buffer_.substr(start_, longest + 1);
  ++lineNumber_;
  buffer_.clear();
  start_ = 0;
  error_ = 0;
  atEnd_ = true;
  return Status::tooLong;
}

// Reads one more block; the bytes already handed out make room for it, so
// the unread rest moves to the front.
void LineReader::fill() {
  buffer_.erase(0, start_);
  start_ = 0;
  const std::size_t kept = buffer_.size();
  buffer_.resize(kept + kBlock);
  const long n = platform::readSome(fd_, buffer_.data() + kept, kBlock);
  buffer_.resize(kept + (n > 0 ? static_cast<std::size_t>(n) : 0));
  if (n < 0) error_ = errno;
  if (n == 0) atEnd_ = true;
}

}  // namespace vexlo::table
