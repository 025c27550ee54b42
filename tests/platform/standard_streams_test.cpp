#include "platform/standard_streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace vexlo::platform {
namespace {

// Hands its bytes over at most `chunk` at a time, so that a line end can
// fall across two reads; then end of input, or a read error when `fails`.
class ChunkedSource final : public ByteSource {
 public:
  ChunkedSource(std::string bytes, std::size_t chunk, bool fails)
      : bytes_(std::move(bytes)), chunk_(chunk), fails_(fails) {}

  long read(char* buffer, std::size_t size) override {
    if (position_ == bytes_.size()) {
      if (!fails_) return 0;
      errno = EIO;
      return -1;
    }
    const std::size_t count = std::min({size, chunk_, bytes_.size() - position_});
    bytes_.copy(buffer, count, position_);
    position_ += count;
    return static_cast<long>(count);
  }

 private:
  std::string bytes_;
  std::size_t chunk_;
  bool fails_;
  std::size_t position_ = 0;
};

// A piece as the test writes it: its text, and "|" when it ended a line.
// The read ends with "<end>" or "<error>".
std::vector<std::string> piecesOf(ByteSource& source, std::size_t maxChars) {
  TextInput input(source);
  std::vector<std::string> pieces;
  for (int guard = 0; guard < 100; ++guard) {
    const TextInput::Piece piece = input.readPiece(maxChars);
    switch (piece.status) {
      case TextInput::Status::endOfInput:
        pieces.push_back("<end>");
        return pieces;
      case TextInput::Status::error:
        EXPECT_EQ(piece.error, EIO);
        pieces.push_back("<error>");
        return pieces;
      case TextInput::Status::piece:
        pieces.push_back(piece.text + (piece.endsLine ? "|" : ""));
        break;
    }
  }
  ADD_FAILURE() << "the reader never came to an end";
  return pieces;
}

struct LineCase {
  const char* name;
  std::string bytes;
  std::size_t maxChars;
  bool fails;
  std::vector<std::string> pieces;
};

std::ostream& operator<<(std::ostream& out, const LineCase& c) { return out << c.name; }

class LineReader : public testing::TestWithParam<LineCase> {};

// However the source splits its bytes, the pieces are the same.
TEST_P(LineReader, GivesThePiecesOfEachLine) {
  const LineCase& c = GetParam();
  for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{4096}}) {
    ChunkedSource source(c.bytes, chunk, c.fails);
    EXPECT_EQ(piecesOf(source, c.maxChars), c.pieces) << "chunks of " << chunk;
  }
}

constexpr std::size_t kWhole = kLinePieceChars;

INSTANTIATE_TEST_SUITE_P(
    Bytes, LineReader,
    testing::Values(
        LineCase{"Empty", "", kWhole, false, {"<end>"}},
        LineCase{"LineFeed", "45\n", kWhole, false, {"45|", "<end>"}},
        LineCase{"CarriageReturnLineFeed", "45\r\n", kWhole, false, {"45|", "<end>"}},
        LineCase{"LoneCarriageReturnInside", "4\r5\n", kWhole, false, {"4\r5|", "<end>"}},
        LineCase{"LoneCarriageReturnAtTheEnd", "45\r", kWhole, false, {"45\r", "<end>"}},
        LineCase{"CarriageReturnBeforeCrLf", "\r\r\n", kWhole, false, {"\r|", "<end>"}},
        LineCase{"EmptyLines", "\n\r\n\n", kWhole, false, {"|", "|", "|", "<end>"}},
        LineCase{"LastLineWithoutLineFeed", "1\n2", kWhole, false, {"1|", "2", "<end>"}},
        LineCase{"NulIsAnOrdinaryByte",
                 std::string("a\0b\n", 4),
                 kWhole,
                 false,
                 {std::string("a\0b|", 4), "<end>"}},
        LineCase{"LongLineInPieces", "abcdef\n", 4, false, {"abcd", "ef|", "<end>"}},
        // A piece that fills up just before the line feed leaves it for the next.
        LineCase{"LineFeedAfterAFullPiece", "abcd\n", 4, false, {"abcd", "|", "<end>"}},
        LineCase{"CrLfAfterAFullPiece", "abcd\r\nx\n", 4, false, {"abcd", "|", "x|", "<end>"}},
        LineCase{"CrLfInTheLastPlace", "abc\r\n", 4, false, {"abc|", "<end>"}},
        LineCase{"LoneCarriageReturnFillsThePiece", "abc\rd", 4, false, {"abc\r", "d", "<end>"}},
        LineCase{"FullLengthLine",
                 std::string(kWhole, 'x') + "\n",
                 kWhole,
                 false,
                 {std::string(kWhole, 'x'), "|", "<end>"}},
        // Line ends of every kind in one read, found once each however the
        // pieces divide the bytes.
        LineCase{"MixedLineEndsInOneRead",
                 "a\rb\nc\r\n\rd\n\n",
                 kWhole,
                 false,
                 {"a\rb|", "c|", "\rd|", "|", "<end>"}},
        LineCase{"PiecesCutAcrossLineEnds",
                 "ab\rcd\nef\r\n",
                 2,
                 false,
                 {"ab", "\rc", "d|", "ef", "|", "<end>"}},
        LineCase{"ErrorAtOnce", "", kWhole, true, {"<error>"}},
        // What was read before the error still arrives, then the error.
        LineCase{"ErrorAfterALine", "45\n", kWhole, true, {"45|", "<error>"}},
        LineCase{"ErrorInsideALine", "45", kWhole, true, {"45", "<error>"}}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// A piece read into again keeps nothing of the one before.
TEST(LineReader, ReusedPieceGivesTheSamePieces) {
  const std::string bytes = "a long first line\nb\n\nlast";
  StringSource fresh(bytes);
  const std::vector<std::string> expected = piecesOf(fresh, 5);
  StringSource source(bytes);
  TextInput input(source);
  TextInput::Piece piece;
  std::vector<std::string> pieces;
  for (input.readPiece(5, piece); piece.status == TextInput::Status::piece;
       input.readPiece(5, piece))
    pieces.push_back(piece.text + (piece.endsLine ? "|" : ""));
  pieces.push_back("<end>");
  EXPECT_EQ(pieces, expected);
}

// The end of input stays the end: a further read gives it again.
TEST(LineReader, EndOfInputIsLasting) {
  StringSource source("x");
  TextInput input(source);
  EXPECT_EQ(input.readPiece(kWhole).text, "x");
  EXPECT_EQ(input.readPiece(kWhole).status, TextInput::Status::endOfInput);
  EXPECT_EQ(input.readPiece(kWhole).status, TextInput::Status::endOfInput);
}

struct TextBytesCase {
  std::string text;
  std::string bytes;
};

class TextStreamBytes : public testing::TestWithParam<TextBytesCase> {};

TEST_P(TextStreamBytes, WriteEachLineFeedAsCrLf) {
  EXPECT_EQ(textStreamBytes(GetParam().text), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Texts, TextStreamBytes,
                         testing::Values(TextBytesCase{"", ""}, TextBytesCase{"abc", "abc"},
                                         TextBytesCase{"a\nb\n", "a\r\nb\r\n"},
                                         TextBytesCase{"\n\n", "\r\n\r\n"},
                                         // A CR already there is kept as it is.
                                         TextBytesCase{"a\r\n", "a\r\r\n"},
                                         TextBytesCase{"\r", "\r"}));

}  // namespace
}  // namespace vexlo::platform
