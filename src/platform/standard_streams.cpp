/*
 * Classifies the standard streams and carries text to and from them. Output passes through
 * textStreamBytes into put, which writes to a console directly and collects the rest in pending_
 * until 4096 bytes or a flush. Input is pulled by peek, which has fill fetch a new buffer from the
 * ByteSource when the old one is used up, and readPiece builds pieces from it. The probe belongs
 * before other files are opened, since it fills closed slots.
 */
#include "platform/standard_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/descriptors.h"

namespace vexlo::platform {
namespace {

DeviceKind kinds[3] = {DeviceKind::other, DeviceKind::other, DeviceKind::other};
bool probed = false;

DeviceKind classify(int fd) {
  struct stat status;
  if (fstat(fd, &status) != 0) {
    // Only a descriptor that is not open is a missing stream; one whose
    // status cannot be read is still written to.
    if (errno == EBADF) return DeviceKind::missing;
    return isatty(fd) ? DeviceKind::console : DeviceKind::other;
  }
  // Asked before the mode tests, because a terminal is also a character device and would be
  // classed as one below.
  if (isatty(fd)) return DeviceKind::console;
  if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) return DeviceKind::pipe;
  if (S_ISREG(status.st_mode)) return DeviceKind::file;
  if (S_ISCHR(status.st_mode)) return DeviceKind::characterDevice;
  return DeviceKind::other;
}

}  // namespace

void probeStandardStreams() {
  for (int fd = 0; fd < 3; ++fd) {
    // The kind is stored before /dev/null takes the slot; classified afterwards, the stream would
    // look like a character device and no longer count as missing.
    kinds[fd] = classify(fd);
    if (kinds[fd] != DeviceKind::missing) continue;
    // Hold the slot so that a file opened later cannot become this stream.
    int holder = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    // open returns the lowest free number, normally fd itself, as the lower slots are already
    // filled. Closing the holder in that case would free the slot again.
    if (holder >= 0 && holder != fd) {
      dup2(holder, fd);
      close(holder);
    }
  }
  probed = true;
}

DeviceKind deviceKind(int fd) {
  if (fd >= 0 && fd < 3) {
    if (!probed) {
      kinds[fd] = classify(fd);
    }
    return kinds[fd];
  }
  return classify(fd);
}

std::string textStreamBytes(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return bytes;
}

bool TextOutput::write(std::string_view text) {
  if (isMissing()) return true;
  return put(textStreamBytes(text));
}

bool TextOutput::endPendingLine() {
  if (!lineEndPending_) return true;
  lineEndPending_ = false;
  return write("\n");
}

bool TextOutput::put(std::string_view bytes) {
  if (isConsole()) return flush() && writeAll(fd_, bytes.data(), bytes.size());
  pending_.append(bytes);
  if (pending_.size() >= 4096) return flush();
  return !failed_;
}

bool TextOutput::flush() {
  // failed_ stays set, so a flush with nothing pending still reports an earlier loss.
  if (pending_.empty()) return !failed_;
  bool ok = writeAll(fd_, pending_.data(), pending_.size());
  pending_.clear();
  if (!ok) failed_ = true;
  return ok;
}

TextOutput& standardOutput() {
  static TextOutput stream(1);
  return stream;
}

TextOutput& standardError() {
  static TextOutput stream(2);
  return stream;
}

long FdSource::read(char* buffer, std::size_t size) { return readSome(fd_, buffer, size); }

long StringSource::read(char* buffer, std::size_t size) {
  std::size_t count = std::min(size, bytes_.size() - position_);
  bytes_.copy(buffer, count, position_);
  position_ += count;
  return static_cast<long>(count);
}

bool TextInput::fill() {
  if (atEnd_) return false;
  long got = source_.read(buffer_, sizeof buffer_);
  if (got <= 0) {
    atEnd_ = true;
    // error_ must not be zero after a failure, since peek tells an error from the end of input by
    // it.
    if (got < 0) error_ = errno ? errno : EIO;
    return false;
  }
  begin_ = 0;
  end_ = static_cast<std::size_t>(got);
  searched_ = false;
  return true;
}

int TextInput::peek() {
  if (begin_ == end_ && !fill()) return error_ ? -2 : -1;
  return static_cast<unsigned char>(buffer_[begin_]);
}

namespace {

// The offset of `c` in buffer[from, end), or end.
std::size_t find(const char* buffer, std::size_t from, std::size_t end, char c) {
  const void* at = std::memchr(buffer + from, c, end - from);
  return at ? static_cast<std::size_t>(static_cast<const char*>(at) - buffer) : end;
}

}  // namespace

std::size_t TextInput::plainRun(std::size_t limit) {
  // A position found earlier holds until begin_ passes it, so only then is the search repeated.
  // With "ab\r\ncd" buffered, the line feed is at 3 and the return at 2, giving a run of 2.
  if (!searched_ || nextLineFeed_ < begin_) nextLineFeed_ = find(buffer_, begin_, end_, '\n');
  if (!searched_ || nextReturn_ < begin_) nextReturn_ = find(buffer_, begin_, end_, '\r');
  searched_ = true;
  return std::min({limit, nextLineFeed_ - begin_, nextReturn_ - begin_});
}

void TextInput::readPiece(std::size_t maxChars, Piece& piece) {
  piece.text.clear();
  piece.endsLine = false;
  piece.error = 0;
  while (piece.text.size() < maxChars) {
    const int c = peek();
    if (c == -2) {
      // Text already gathered goes out first; the error stays in error_ and comes back with the
      // next call.
      if (!piece.text.empty()) break;
      piece.status = Status::error;
      piece.error = error_;
      return;
    }
    if (c == -1) break;
    const std::size_t run = plainRun(maxChars - piece.text.size());
    if (run > 0) {
      piece.text.append(buffer_ + begin_, run);
      begin_ += run;
      continue;
    }
    ++begin_;
    if (c == '\n') {
      piece.endsLine = true;
      break;
    }
    // peek may refill the buffer, so a pair split between two reads is still joined. The line feed
    // itself is taken on the next turn.
    if (peek() == '\n') continue;  // CR LF is one line end
    piece.text += '\r';
  }
  // An empty piece can still end a line: "ab\r\n" read with maxChars 2 gives "ab" without a line
  // end, then an empty piece with endsLine set.
  piece.status = piece.text.empty() && !piece.endsLine ? Status::endOfInput : Status::piece;
}

TextInput::Piece TextInput::readPiece(std::size_t maxChars) {
  Piece piece;
  readPiece(maxChars, piece);
  return piece;
}

TextInput& standardInput() {
  static FdSource source(0);
  static TextInput input(source);
  return input;
}

}  // namespace vexlo::platform
