#pragma once
// The standard streams as this program sees them: probed once at start-up,
// text mode on output (every line feed goes out as CR LF), and a line reader
// on input that reads a CR LF pair as one line end.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/write_all.h"

namespace vexlo::platform {

enum class DeviceKind { missing, console, pipe, file, characterDevice, other };

// Notes which of the three standard streams are open and what they are
// connected to. A closed one is occupied by /dev/null so that no file the
// program opens later can take its place; it still counts as missing.
void probeStandardStreams();

DeviceKind deviceKind(int fd);
inline bool isConsole(int fd) { return deviceKind(fd) == DeviceKind::console; }

// The bytes a text stream writes for text: each line feed as CR LF.
std::string textStreamBytes(std::string_view text);

// A text output stream: each line feed is written as CR LF. A console is
// written through at once; anything else is buffered until flush().
// A missing stream drops what it is given.
class TextOutput {
 public:
  explicit TextOutput(int fd) : fd_(fd) {}
  bool write(std::string_view text);
  bool flush();
  int fd() const { return fd_; }
  bool isConsole() const { return deviceKind(fd_) == DeviceKind::console; }
  bool isMissing() const { return deviceKind(fd_) == DeviceKind::missing; }

  // The last record written has not been ended by a line end yet (console
  // carriage control holds it back). Any further line written to the stream
  // ends it first.
  bool lineEndPending() const { return lineEndPending_; }
  void setLineEndPending(bool pending) { lineEndPending_ = pending; }
  // Writes the held-back line end, if any.
  bool endPendingLine();

 private:
  bool put(std::string_view bytes);
  int fd_;
  std::string pending_;
  bool failed_ = false;
  bool lineEndPending_ = false;
};

TextOutput& standardOutput();
TextOutput& standardError();

// Where the bytes of a text input come from: a file descriptor, or a string
// in tests. read() returns the count read, 0 at end of input, -1 on error.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual long read(char* buffer, std::size_t size) = 0;
};

class FdSource final : public ByteSource {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
  long read(char* buffer, std::size_t size) override;

 private:
  int fd_;
};

class StringSource final : public ByteSource {
 public:
  explicit StringSource(std::string bytes) : bytes_(std::move(bytes)) {}
  long read(char* buffer, std::size_t size) override;

 private:
  std::string bytes_;
  std::size_t position_ = 0;
};

// The longest piece a console read takes at once: the line reader's buffer
// holds 4096 bytes, 4095 characters and the NUL.
inline constexpr std::size_t kLinePieceChars = 4095;

// Reads text in pieces the way fgets does: up to maxChars characters, or
// up to and including the line end. A CR directly followed by LF arrives as
// a single LF; a lone CR is an ordinary character. The cost is a copy of
// each byte, whatever the line's length.
class TextInput {
 public:
  enum class Status { piece, endOfInput, error };
  struct Piece {
    Status status = Status::endOfInput;
    std::string text;       // without the line feed
    bool endsLine = false;  // the line feed was consumed
    int error = 0;          // errno for Status::error
  };

  explicit TextInput(ByteSource& source) : source_(source) {}
  Piece readPiece(std::size_t maxChars);
  // The same into `piece`, whose text keeps its capacity from piece to piece.
  void readPiece(std::size_t maxChars, Piece& piece);

 private:
  int peek();  // next byte without taking it, -1 at end, -2 on error
  bool fill();
  // The buffered bytes from begin_ up to the first CR or LF, at most `limit`.
  std::size_t plainRun(std::size_t limit);
  ByteSource& source_;
  char buffer_[4096];
  std::size_t begin_ = 0, end_ = 0;
  // Where the next LF and CR of the buffer stand (end_ when there is none),
  // so that each byte is searched once, however the calls divide the buffer.
  std::size_t nextLineFeed_ = 0, nextReturn_ = 0;
  bool searched_ = false;  // the two are known for this buffer
  bool atEnd_ = false;
  int error_ = 0;
};

TextInput& standardInput();

}  // namespace vexlo::platform
