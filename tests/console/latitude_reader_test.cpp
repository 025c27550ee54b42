/*
 * Reads one latitude from in-memory, generated and failing byte sources and checks the stored
 * bits, the diagnostics raised and the line left for the next read. The tests go through readFrom,
 * which switches on the diagnostic recorder, runs readLatitudeHolding over a TextInput, catches
 * RunEnd and gathers the outcome in a ReadResult. Tables of inputs are then compared with it,
 * requests being turned into one-line text by describe. The recorder and the ignore mode are state
 * shared by the whole process, so readFrom sets them before the read and resets them only after
 * the requests have been copied out.
 */
#include "console/latitude_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "diagnostics/diagnostics.h"
#include "numbers/token_conversion.h"
#include "platform/standard_streams.h"
#include "support/recorded_diagnostics.h"

namespace vexlo::console {
namespace {

namespace diag = vexlo::diagnostics;
using vexlo::numbers::ConversionOutcome;
using vexlo::numbers::ConversionResult;
using vexlo::numbers::kListInput;

// Single-precision bit patterns: 45 is 1.40625 x 2^5, so the exponent field is 127 + 5 = 132 and
// the word is 0x42340000; the sign bit makes it 0xC2340000. Values are compared as bits because ==
// would take -0.0 for +0.0 and would never match a NaN.
constexpr std::uint32_t kFortyFive = 0x42340000;
constexpr std::uint32_t kMinusFortyFive = 0xC2340000;
// Stands for the following line when the next readPiece gives no piece. No test input contains
// this text as a line, so it can't be mistaken for real input.
constexpr const char* kEnd = "<end of input>";

std::string hex(std::uint32_t bits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(bits));
  return text;
}

// The bits of a latitude whose four bytes are these characters.
std::uint32_t bytesOf(const char (&chars)[5]) {
  // The array of five is four characters and the terminating NUL; only the first four are copied.
  // They keep their order in memory, so the number depends on the host's byte order: "45  " is
  // 0x20203534 on a little-endian machine.
  std::uint32_t bits;
  std::memcpy(&bits, chars, sizeof bits);
  return bits;
}

// Control characters as \xNN, protected spans as ~...~, so that a request
// reads as one line in a table.
std::string visible(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Without the cast a byte from 0x80 up could be negative where char is signed, and would then
    // pass the test for control characters below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if (c == diag::kProtect) {
      out += '~';
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

// Puts a whole request on one line, so that a single string comparison checks number, parameters,
// record and position together. A bad x in "45x" on unit 5 gives: 173 (~x~, unit 5) record "45x"
// at 2. A real parameter shows only its kind, so its value is not checked through this text.
std::string describe(const diag::Request& request) {
  std::string text = std::to_string(diag::numberOf(request.number)) + " (";
  for (std::size_t i = 0; i < request.parameters.size(); ++i) {
    const diag::Parameter& p = request.parameters[i];
    if (i > 0) text += ", ";
    switch (p.kind) {
      case diag::Parameter::Kind::unit:
        text += "unit " + std::to_string(p.unit);
        break;
      case diag::Parameter::Kind::text:
        text += visible(p.text);
        break;
      case diag::Parameter::Kind::real:
        text += "real";
        break;
    }
  }
  text += ")";
  if (request.record) {
    text += " record \"" + visible(std::string(request.record->chars)) + "\"";
    if (const auto& offending = request.record->offending) {
      text += " at " + std::to_string(offending->offset);
      // The offset counts within the piece shown, the position from the start of the line. They
      // agree in a line's first piece, and the position is added only where they differ, which
      // keeps the expected texts of short lines short.
      if (offending->position != offending->offset)
        text += " (line position " + std::to_string(offending->position) + ")";
    }
  }
  // A read is the normal case and is left out; any other statement shows up in the text and so
  // fails a comparison that expects a read.
  if (request.statement != diag::Statement::kRead)
    text += " statement " + std::to_string(diag::numberOf(request.statement));
  return text;
}

std::vector<int> numbers(const std::vector<diag::Request>& requests) {
  std::vector<int> result;
  for (const diag::Request& r : requests) result.push_back(diag::numberOf(r.number));
  return result;
}

// What one read left behind. The default of zero bits is also what a read that stores nothing
// yields, since readFrom starts the latitude at +0.0; a stored +0.0 looks the same.
struct ReadResult {
  std::uint32_t bits = 0;
  bool runEnded = false;
  std::vector<diag::Request> requests;
  // A deque because emplace_back leaves references to its earlier elements valid. The records are
  // pointed at these strings one after another while the container is still growing; a vector
  // could move them on growth.
  std::deque<std::string> recordChars;  // what the requests' records show
  std::string following;                // the input's next line after the read
};

// Runs one read and collects its outcome. With ignoreMode false a diagnostic is expected to end
// the read by throwing RunEnd; the exception is turned into a flag so that the state at that
// moment can still be examined. A heldTokenChars below the default makes shorter tokens take the
// path for those too long to hold.
ReadResult readFrom(platform::ByteSource& source, bool ignoreMode = false, int unit = 5,
                    std::size_t heldTokenChars = kHeldTokenChars) {
  testing_support::recordDiagnostics(ignoreMode);
  platform::TextInput input(source);
  float latitude = 0.0f;
  ReadResult result;
  try {
    readLatitudeHolding(input, unit, latitude, heldTokenChars);
  } catch (const diag::RunEnd&) {
    result.runEnded = true;
  }
  result.bits = std::bit_cast<std::uint32_t>(latitude);
  result.requests = testing_support::observed();
  // The characters of the records are copied before the next readPiece and before the reset, so
  // the requests stay readable whatever those two do to the text that was shown.
  for (diag::Request& request : result.requests)
    if (request.record)
      request.record->chars = result.recordChars.emplace_back(request.record->chars);
  // Reads on from the same input, which shows where the reader stopped. After a completed read
  // this is the next line; after a read that a diagnostic ended it may be the remainder of the
  // same line.
  const platform::TextInput::Piece next = input.readPiece(platform::kLinePieceChars);
  result.following = next.status == platform::TextInput::Status::piece ? next.text : kEnd;
  diag::resetForTesting();
  return result;
}

ReadResult readFrom(const std::string& text, bool ignoreMode = false, int unit = 5) {
  platform::StringSource source(text);
  return readFrom(source, ignoreMode, unit);
}

// Fails every read.
class FailingSource final : public platform::ByteSource {
 public:
  long read(char*, std::size_t) override {
    errno = EIO;
    return -1;
  }
};

// Gives its text, then fails.
class FailingAfterSource final : public platform::ByteSource {
 public:
  explicit FailingAfterSource(std::string text) : text_(std::move(text)) {}
  // One call hands over at most size characters of the text, and the next call fails even if some
  // were left. The failure therefore arrives where a newline or the end of input would otherwise
  // be seen.
  long read(char* buffer, std::size_t size) override {
    if (given_) {
      errno = EIO;
      return -1;
    }
    given_ = true;
    const std::size_t count = std::min(size, text_.size());
    std::memcpy(buffer, text_.data(), count);
    return static_cast<long>(count);
  }

 private:
  std::string text_;
  bool given_ = false;
};

struct ValueCase {
  std::string input;
  std::uint32_t bits;
};

// Inputs that store a value or nothing, without a diagnostic. An exponent needs no letter, so
// 4.5+1 is 45, and -0 gives +0.0. 1.5E-45 lies just above the least subnormal, 2^-149 or about
// 1.4E-45, and gives the pattern 1. The long layouts aim at the 4095-character piece: 4093 blanks
// before 12.5 split it after "12", 4095 blanks put the whole of -33.75 in the second piece, and
// 4094 zeros before 45 split between the 4 and the 5.
TEST(LatitudeReader, ConvertsTheValue) {
  const std::vector<ValueCase> cases = {
      {"45\n", kFortyFive},
      {"45.\n", kFortyFive},
      {"+45\n", kFortyFive},
      {"4.5e1\n", kFortyFive},
      {"4.5D+01\n", kFortyFive},
      {"4.5q1\n", kFortyFive},
      {"4.5+1\n", kFortyFive},
      {"00045\n", kFortyFive},
      {"  45  xyz\n", kFortyFive},
      {".5\n", 0x3F000000},
      {"-33.75\n", 0xC2070000},
      {"--45\n", kMinusFortyFive},
      {"-+45\n", kMinusFortyFive},
      {"0-45\n", kMinusFortyFive},
      {"-\n", 0},
      {"+\n", 0},
      {".\n", 0},
      {"E5\n", 0},
      {"-0\n", 0},
      {"0e4000\n", 0},
      {"\n45\n", kFortyFive},
      {"45,46\n", kFortyFive},
      {"45/\n", kFortyFive},
      {"3*45\n", kFortyFive},
      {"1.0000000597\n", 0x3F800000},
      {"3.4028235E38\n", 0x7F7FFFFF},
      {"1.5E-45\n", 0x00000001},
      {"INF\n", 0x7F800000},
      {"-inf\n", 0xFF800000},
      {"NaN\n", 0x7FFFFFFF},
      {"-nan\n", 0xFFFFFFFF},
      // Null values and the slash: nothing is stored.
      {",\n", 0},
      {" ,45\n", 0},
      {"/\n", 0},
      {"1*\n", 0},
      {"2* 45\n", 0},
      {"2*\t45\n", 0},
      {"2*,45\n", 0},
      {"2*/\n", 0},
      {"\t/45\n", 0},
      // Layout of the line.
      {"45", kFortyFive},
      {"\t45\t\n", kFortyFive},
      {"\n  \n\t\n 45 46\n", kFortyFive},
      {"45\r\n", kFortyFive},
      {"\r\n45\r\n", kFortyFive},
      {"2*3*45\n", kFortyFive},
      {"+2*-45\n", kMinusFortyFive},
      {"2147483647*45\n", kFortyFive},
      {"0002*45\n", kFortyFive},
      {std::string("45 \0x\n", 6), kFortyFive},
      {std::string(4093, ' ') + "12.5\n", 0x41480000},
      {std::string(4095, ' ') + "-33.75\n", 0xC2070000},
      {std::string(4094, '0') + "45\n", kFortyFive},
      {std::string(99998, ' ') + "45\n", kFortyFive},
      {std::string(298, '0') + "45\n", kFortyFive},
      {"45." + std::string(5000, '0') + " 1\n", kFortyFive},
  };
  for (const ValueCase& c : cases) {
    // Some inputs run to 100000 characters, so the label keeps the first 40.
    const std::string label = visible(c.input.substr(0, 40));
    const ReadResult result = readFrom(c.input);
    EXPECT_FALSE(result.runEnded) << label;
    // The text after << is evaluated only when the expectation fails, that is when there is at
    // least one request, so front() is never called on an empty vector.
    EXPECT_TRUE(result.requests.empty()) << label << ": " << describe(result.requests.front());
    EXPECT_EQ(hex(result.bits), hex(c.bits)) << label;
  }
}

struct DiagnosticCase {
  std::string input;
  std::string request;  // as describe() shows it
};

// Every diagnostic ends the read in the stop-at-first-error mode, with the
// latitude left at +0.0.
TEST(LatitudeReader, RaisesTheDiagnosticWithItsParameters) {
  // Neighbours of these cases in the value table mark the limits. A count of 2147483647 is read,
  // 2147483648 is 171; -2147483648 still fits and is 185 for not being positive, while -2147483649
  // is 171. A carriage return is part of the line end only directly before a newline, so "45\r" at
  // the end of input is refused at offset 2. 0e5000 is 176 although its digits are zero, where
  // 0e4000 reads as 0, and 1E-45, below the least subnormal, is 176 and not rounded up.
  const std::vector<DiagnosticCase> cases = {
      {"45x\n", "173 (~x~, unit 5) record \"45x\" at 2"},
      {"abc\n", "173 (~a~, unit 5) record \"abc\" at 0"},
      {"4.5.6\n", "173 (~.~, unit 5) record \"4.5.6\" at 3"},
      {"45;\n", "173 (~;~, unit 5) record \"45;\" at 2"},
      {"x*45\n", "173 (~x~, unit 5) record \"x*45\" at 0"},
      {"  1x*45 9\n", "173 (~x~, unit 5) record \"  1x*45 9\" at 3"},
      {"INFINITY\n", "173 (~I~, unit 5) record \"INFINITY\" at 0"},
      {" 2*45z\n", "173 (~z~, unit 5) record \" 2*45z\" at 5"},
      {"45\r", "173 (~\\x0D~, unit 5) record \"45\\x0D\" at 2"},
      {"4\r5\n", "173 (~\\x0D~, unit 5) record \"4\\x0D5\" at 1"},
      {"\r 45\n", "173 (~\\x0D~, unit 5) record \"\\x0D 45\" at 0"},
      {std::string("45\0\n", 4), "173 (~\\x00~, unit 5) record \"45\\x00\" at 2"},
      {std::string("\0", 1), "173 (~\\x00~, unit 5) record \"\\x00\" at 0"},
      {"0e5000\n", "176 (0e5000, unit 5)"},
      {"3.40282357E38\n", "176 (3.40282357E38, unit 5)"},
      {"3.5E38\n", "176 (3.5E38, unit 5)"},
      {"1E39\n", "176 (1E39, unit 5)"},
      {"1E-45\n", "176 (1E-45, unit 5)"},
      {"0.7E-45\n", "176 (0.7E-45, unit 5)"},
      {"1E-46\n", "176 (1E-46, unit 5)"},
      {"3*1e99,\n", "176 (1e99, unit 5)"},
      {"'45'\n", "182 (unit 5)"},
      {"\"45\"\n", "182 (unit 5)"},
      {"2*'a'\n", "182 (unit 5)"},
      {"(45,0)\n", "184 (unit 5) record \"(45,0)\""},
      {"*45\n", "185 (unit 5) record \"*45\""},
      {"0*45\n", "185 (unit 5) record \"0*45\""},
      {"-2*45\n", "185 (unit 5) record \"-2*45\""},
      {"2**5\n", "185 (unit 5) record \"2**5\""},
      {" -0*45\n", "185 (unit 5) record \" -0*45\""},
      {"-2147483648*45\n", "185 (unit 5) record \"-2147483648*45\""},
      {"99999999999*45\n", "171 (99999999999, unit 5)"},
      {"2147483648*45\n", "171 (2147483648, unit 5)"},
      {"-2147483649*45\n", "171 (-2147483649, unit 5)"},
      {"", "21 (unit 5)"},
      {"\n\n   \n\t\n", "21 (unit 5)"},
  };
  for (const DiagnosticCase& c : cases) {
    const std::string label = visible(c.input);
    const ReadResult result = readFrom(c.input);
    EXPECT_TRUE(result.runEnded) << label;
    // Asserted and not just expected, since the next line indexes the first request. A mismatch
    // leaves the test, and the remaining cases do not run.
    ASSERT_EQ(result.requests.size(), 1u) << label;
    EXPECT_EQ(describe(result.requests[0]), c.request) << label;
    EXPECT_EQ(result.bits, 0u) << label;
  }
}

// The other tests use unit 5 throughout, so a number fixed in the reader would go unnoticed
// without these two.
TEST(LatitudeReader, NamesTheUnitItIsGiven) {
  EXPECT_EQ(describe(readFrom("45x\n", false, 7).requests.at(0)),
            "173 (~x~, unit 7) record \"45x\" at 2");
  EXPECT_EQ(describe(readFrom("", false, 11).requests.at(0)), "21 (unit 11)");
}

TEST(LatitudeReader, AFailedReadIsDiagnostic22) {
  const std::string failed = "22 (An ~I/O~ error was detected (~C~ library=fgets, , unit 5)";
  FailingSource failing;
  const ReadResult atOnce = readFrom(failing);
  EXPECT_TRUE(atOnce.runEnded);
  ASSERT_EQ(atOnce.requests.size(), 1u);
  EXPECT_EQ(describe(atOnce.requests[0]), failed);

  // The blank lines are skipped as usual and the failure is met when the next line is fetched, so
  // the outcome is the one of a source that fails at once.
  FailingAfterSource afterEmptyLines("\n  \n");
  const ReadResult later = readFrom(afterEmptyLines);
  ASSERT_EQ(later.requests.size(), 1u);
  EXPECT_EQ(describe(later.requests[0]), failed);

  // A read that fails loses the piece it was reading, as fgets does: a
  // line cut short by the failure is never scanned, and a value already
  // found in it is not stored.
  for (const std::string& text : {std::string("45x 7"), std::string("45 "),
                                  "45 " + std::string(5000, 'z'), std::string(4095, ' ')}) {
    // In the text with 5000 z's the 45 is complete long before the failure, which comes while the
    // rest of the line is being discarded. The bits must still be zero, so the value may be stored
    // only after the line has been read to its end.
    FailingAfterSource cutShort(text);
    const ReadResult result = readFrom(cutShort);
    EXPECT_TRUE(result.runEnded) << text.substr(0, 10);
    ASSERT_EQ(result.requests.size(), 1u) << text.substr(0, 10);
    EXPECT_EQ(describe(result.requests[0]), failed) << text.substr(0, 10);
    EXPECT_EQ(result.bits, 0u) << text.substr(0, 10);
  }
  // The pieces that came whole before it are read as usual.
  FailingAfterSource afterAWholePiece("x" + std::string(5000, ' '));
  // The x stands in the first full piece and is refused before the read that would fail, so 173 is
  // raised and 22 is not.
  EXPECT_EQ(numbers(readFrom(afterAWholePiece).requests), std::vector<int>{173});

  // Stop count 1: the ignore mode does not let it pass either.
  FailingSource failingAgain;
  const ReadResult ignored = readFrom(failingAgain, true);
  EXPECT_TRUE(ignored.runEnded);
  EXPECT_EQ(numbers(ignored.requests), std::vector<int>{22});
}

// Lines longer than a piece: the record shown is the piece of 4095
// characters that holds the character concerned; the position counts from
// the start of the line.
TEST(LatitudeReader, ALongLineIsShownByThePieceConcerned) {
  // 5000 is one piece of 4095 and 905 more, so whatever follows the blanks is shown after 905 of
  // them in the second piece. In the first case the 4 is at offset 905 and the x at 906, which is
  // 4095 + 906 = 5001 in the line.
  const std::string blanks5000(5000, ' ');
  const std::string blanks905(905, ' ');
  // More of the arithmetic: after 4090 blanks the first piece ends with 12345 and the second is
  // 67x, putting the x at offset 2 and position 4097. 9000 digits are two pieces and 810
  // characters. With 4093 blanks before -2*45 the sign and the 2 end the first piece, so the
  // record begins with the asterisk.
  const std::vector<DiagnosticCase> cases = {
      {blanks5000 + "4x\nnext\n",
       "173 (~x~, unit 5) record \"" + blanks905 + "4x\" at 906 (line position 5001)"},
      // A token across the boundary: its character in the first piece, or
      // in the second.
      {std::string(4093, ' ') + "x1234\n",
       "173 (~x~, unit 5) record \"" + std::string(4093, ' ') + "x1\" at 4093"},
      {std::string(4090, ' ') + "1234567x\n",
       "173 (~x~, unit 5) record \"67x\" at 2 (line position 4097)"},
      // A token of many pieces.
      {std::string(9000, '1') + "x\n",
       "173 (~x~, unit 5) record \"" + std::string(810, '1') + "x\" at 810 (line position 9000)"},
      {blanks5000 + "(45,0)\n", "184 (unit 5) record \"" + blanks905 + "(45,0)\""},
      {blanks5000 + "*45\n", "185 (unit 5) record \"" + blanks905 + "*45\""},
      // The count's asterisk decides the piece.
      {std::string(4093, ' ') + "-2*45\n", "185 (unit 5) record \"*45\""},
  };
  for (const DiagnosticCase& c : cases) {
    const std::string label =
        visible(c.input.substr(0, 20)) + "... (" + std::to_string(c.input.size()) + " bytes)";
    const ReadResult result = readFrom(c.input);
    EXPECT_TRUE(result.runEnded) << label;
    ASSERT_EQ(result.requests.size(), 1u) << label;
    EXPECT_EQ(describe(result.requests[0]), c.request) << label;
  }
}

// Hands over `prefix`, then `count` copies of `fill`, then `suffix`, without
// holding them: input far larger than anything the reader may keep.
class GeneratedSource final : public platform::ByteSource {
 public:
  GeneratedSource(std::string prefix, char fill, std::uint64_t count, std::string suffix)
      : prefix_(std::move(prefix)), fill_(fill), count_(count), suffix_(std::move(suffix)) {}

  // Fills the buffer across the borders of the three parts and returns less than size only when
  // the text runs out, then 0 for the end of input. Each branch is entered only while its part has
  // bytes left, so n is at least 1 and the loop always moves on.
  long read(char* buffer, std::size_t size) override {
    std::size_t given = 0;
    while (given < size && position_ < total()) {
      const std::uint64_t fillEnd = prefix_.size() + count_;
      std::size_t n;
      if (position_ < prefix_.size()) {
        n = std::min<std::size_t>(size - given, prefix_.size() - position_);
        std::memcpy(buffer + given, prefix_.data() + position_, n);
      } else if (position_ < fillEnd) {
        // The minimum is taken in 64 bits and narrowed afterwards; the result can't exceed size,
        // whereas narrowing a large count first could cut it where size_t is smaller.
        n = static_cast<std::size_t>(std::min<std::uint64_t>(size - given, fillEnd - position_));
        std::memset(buffer + given, fill_, n);
      } else {
        const std::size_t at = static_cast<std::size_t>(position_ - fillEnd);
        n = std::min<std::size_t>(size - given, suffix_.size() - at);
        std::memcpy(buffer + given, suffix_.data() + at, n);
      }
      given += n;
      position_ += n;
    }
    return static_cast<long>(given);
  }

 private:
  std::uint64_t total() const { return prefix_.size() + count_ + suffix_.size(); }
  std::string prefix_;
  char fill_;
  std::uint64_t count_;
  std::string suffix_;
  std::uint64_t position_ = 0;
};

TEST(LatitudeReader, PositionsInAVeryLongLineCountFromItsStart) {
  // 3145728 blanks are 768 whole pieces of 4095, or 3144960 characters, and 768 more. The x is
  // thus at offset 768 of its piece and at position 3145728 of the line.
  constexpr std::uint64_t kBlanks = std::uint64_t{3} << 20;
  GeneratedSource source("", ' ', kBlanks, "x\nnext\n");
  const ReadResult result = readFrom(source);
  ASSERT_EQ(result.requests.size(), 1u);
  const std::uint64_t pieceStart = kBlanks - kBlanks % 4095;
  const std::size_t offset = static_cast<std::size_t>(kBlanks - pieceStart);
  EXPECT_EQ(describe(result.requests[0]), "173 (~x~, unit 5) record \"" + std::string(offset, ' ') +
                                              "x\" at " + std::to_string(offset) +
                                              " (line position " + std::to_string(kBlanks) + ")");
}

TEST(LatitudeReader, TheRestOfAVeryLongLineIsDiscarded) {
  // More than five million characters follow the value on its line. Finding "next" afterwards
  // shows that the discarding went on through many pieces and stopped exactly at the newline.
  GeneratedSource source("45 ", 'z', std::uint64_t{5} << 20, "\nnext\n");
  const ReadResult result = readFrom(source);
  EXPECT_TRUE(result.requests.empty());
  EXPECT_EQ(hex(result.bits), hex(kFortyFive));
  EXPECT_EQ(result.following, "next");
}

// Let pass, every character of a long bad token is mended in one pass; each
// request shows the piece with the characters before it already mended.
TEST(LatitudeReader, EveryInvalidCharacterOfALongTokenIsMended) {
  const std::size_t length = 9000;
  const ReadResult result = readFrom(std::string(length, 'x') + "\nnext\n", true);
  EXPECT_EQ(hex(result.bits), hex(0));
  EXPECT_EQ(result.following, "next");
  ASSERT_EQ(result.requests.size(), length);
  const diag::Request& last = result.requests.back();
  EXPECT_EQ(last.number, diag::Diagnostic::kInvalidCharacter);
  ASSERT_TRUE(last.record && last.record->offending);
  // The last x is at position 8999, which is 8999 - 2 x 4095 = 809 in the third piece. Its record
  // must show 809 zeros before it, the earlier characters of that piece having been mended, and
  // the x itself unchanged.
  const std::size_t offset = (length - 1) % 4095;
  EXPECT_EQ(last.record->offending->position, length - 1);
  EXPECT_EQ(last.record->offending->offset, offset);
  EXPECT_EQ(last.record->chars, std::string(offset, '0') + "x");
}

TEST(LatitudeReader, LongTokensAreConvertedWhole) {
  // 256 ones are about 1.1E255, far beyond single precision, so the token comes back as the
  // parameter of 176 and can be compared in full. A token cut at some shorter length would show
  // there.
  const std::string token(256, '1');
  const ReadResult result = readFrom(token + "\n");
  ASSERT_EQ(result.requests.size(), 1u);
  EXPECT_EQ(diag::numberOf(result.requests[0].number), 176);
  EXPECT_EQ(result.requests[0].parameters.at(0).text, token);
}

struct FollowingCase {
  std::string input;
  std::string following;
};

// A value, a null value and a slash alike end the read for their line: what stands after them is
// dropped through the newline, and the next read begins on a fresh line.
TEST(LatitudeReader, DiscardsTheRestOfTheLine) {
  const std::vector<FollowingCase> cases = {
      {"45 xyz\nnext\n", "next"},
      {"45\nnext\n", "next"},
      {",46\nnext\n", "next"},
      {"/ 46\nnext\n", "next"},
      {"\n\n45\nnext\n", "next"},
      {"2* 45\nnext\n", "next"},
      {"1*\nnext\n", "next"},
      {"45", kEnd},
      {"45\n", kEnd},
      {std::string(5000, ' ') + "45 " + std::string(5000, 'z') + "\nnext\n", "next"},
  };
  for (const FollowingCase& c : cases) {
    const ReadResult result = readFrom(c.input);
    EXPECT_TRUE(result.requests.empty()) << visible(c.input.substr(0, 20));
    EXPECT_EQ(result.following, c.following) << visible(c.input.substr(0, 20));
  }
}

struct IgnoredCase {
  std::string input;
  std::uint32_t bits;
  std::vector<int> diagnostics;
  // Most cases here have a single line, so the default says that nothing follows; those with a
  // second line name it.
  std::string following = kEnd;
};

// An invalid character is replaced by 0 and the reading goes on with the mended text: 45x becomes
// 450, 4.5.6 becomes 4.506, and 1x*45 becomes 10*45, which is 45. Since x*45 becomes 0*45, it
// raises 173 and then 185. Out of range, the largest finite value with the token's sign is stored,
// or +0.0 when the value is too small; for a zero the sign of the exponent decides, as 0e5000 and
// 0e-5000 show.
TEST(LatitudeReader, GoesOnWithTheCorrectiveValueWhenDiagnosticsAreIgnored) {
  // Quoted text is stored as its characters, cut or blank-padded to four bytes, with a doubled
  // quote counting as one; a text that goes on over line ends takes nothing from them, so 'a, an
  // empty line and b' give "ab  ". A positive count that is too large still lets the value
  // through, while a negative one raises 171 and then 185 and stores nothing.
  const std::vector<IgnoredCase> cases = {
      {"45x\nnext\n", 0x43E10000, {173}, "next"},
      {"abc\n", 0, {173, 173, 173}},
      {"4.5.6\n", 0x40903127, {173}},
      {"45;\n", 0x43E10000, {173}},
      {"INFINITY\n", 0, std::vector<int>(8, 173)},
      {"x*45\n", 0, {173, 185}},
      {"1x*45\n", kFortyFive, {173}},
      {"4x5e99\n", 0x7F7FFFFF, {173, 176}},
      {"1E39\n", 0x7F7FFFFF, {176}},
      {"-1E39\n", 0xFF7FFFFF, {176}},
      {"1E-46 x\nnext\n", 0, {176}, "next"},
      {"-0.7E-45\n", 0, {176}},
      {"0e5000\n", 0x7F7FFFFF, {176}},
      {"-0e5000\n", 0xFF7FFFFF, {176}},
      {"0e-5000\n", 0, {176}},
      {"'45'\nnext\n", bytesOf("45  "), {182}, "next"},
      {"'a''b' 46\n", bytesOf("a'b "), {182}},
      {"'abcdef'\n", bytesOf("abcd"), {182}},
      {"\"it's\"\n", bytesOf("it's"), {182}},
      {"\"ab\"\"c\"\n", bytesOf("ab\"c"), {182}},
      {"''\n", bytesOf("    "), {182}},
      {"'a\n\nb' 46\nnext\n", bytesOf("ab  "), {182}, "next"},
      {"2*'x'\n", bytesOf("x   "), {182}},
      {"(45,0)\nnext\n", 0, {184}, "next"},
      {"*45\nnext\n", 0, {185}, "next"},
      {"0*45\n", 0, {185}},
      {"-2*45\n", 0, {185}},
      {"99999999999*45\n", kFortyFive, {171}},
      {"-99999999999*45\n", 0, {171, 185}},
  };
  for (const IgnoredCase& c : cases) {
    const std::string label = visible(c.input);
    const ReadResult result = readFrom(c.input, true);
    EXPECT_FALSE(result.runEnded) << label;
    EXPECT_EQ(numbers(result.requests), c.diagnostics) << label;
    EXPECT_EQ(hex(result.bits), hex(c.bits)) << label;
    EXPECT_EQ(result.following, c.following) << label;
  }
}

// Mending happens between the requests: the second record for "ab" already reads "0b". The 176 for
// 9x9e99 likewise quotes the mended token, 909e99.
TEST(LatitudeReader, IgnoredInvalidCharactersAreShownAsReplaced) {
  const ReadResult result = readFrom("ab\n", true);
  ASSERT_EQ(result.requests.size(), 2u);
  EXPECT_EQ(describe(result.requests[0]), "173 (~a~, unit 5) record \"ab\" at 0");
  EXPECT_EQ(describe(result.requests[1]), "173 (~b~, unit 5) record \"0b\" at 1");
  const ReadResult range = readFrom("9x9e99\n", true);
  EXPECT_EQ(describe(range.requests.at(1)), "176 (909e99, unit 5)");
}

// The third input opens a quote that is never closed, so the search for its end runs over the
// lines to the end of input. Other diagnostics may come before that point, which is why the last
// request is the one examined.
TEST(LatitudeReader, EndOfInputStopsTheRunEvenWhenIgnored) {
  for (const std::string& input :
       {std::string(""), std::string("\n \n"), std::string("'ab\ncd\n")}) {
    const ReadResult result = readFrom(input, true);
    EXPECT_TRUE(result.runEnded) << visible(input);
    EXPECT_EQ(diag::numberOf(result.requests.back().number), 21) << visible(input);
    EXPECT_EQ(result.bits, 0u) << visible(input);
  }
}

// --- Tokens too long to hold. ---

// Random tokens of runs of the characters that matter to a value or a
// count, some runs long: digits, points, signs, exponent letters, the
// letters of INF and NAN, asterisks and a few invalid characters.
std::string randomToken(std::mt19937& random) {
  // The NUL is appended as a char, because a string built from a literal alone would stop at it.
  static const std::string kAlphabet = std::string("0123456789.+-eEdqINFAnfax;*'(") + '\0';
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  // One to eight runs of up to 5000 characters make tokens from one character to 40000, so they
  // fall on both sides of the 8-character bound and of the piece boundary. Three draws in ten give
  // a long run.
  std::uniform_int_distribution<int> runs(1, 8), shortRun(1, 3), longRun(1, 5000), odds(0, 9);
  std::string token;
  const int count = runs(random);
  for (int run = 0; run < count; ++run) {
    const char c = kAlphabet[pick(random)];
    // Mostly plain digits, and only sometimes a second asterisk.
    const int length = odds(random) < 3 ? longRun(random) : shortRun(random);
    // An asterisk, an apostrophe or an opening parenthesis is added once whatever length was
    // drawn, since a row of them would settle the outcome right away and leave little to compare.
    token.append(c == '*' || c == '\'' || c == '(' ? 1 : static_cast<std::size_t>(length), c);
  }
  return token;
}

// Let pass, a diagnostic shows nothing, its record included: the number
// and parameters are compared, and of the 173s only the first.
std::vector<std::string> described(const std::vector<diag::Request>& requests, bool ignoreMode) {
  std::vector<std::string> lines;
  for (const diag::Request& r : requests) {
    if (!ignoreMode) {
      lines.push_back(describe(r));
      continue;
    }
    // In the ignore mode the two reads may raise different numbers of 173s, so they are dropped
    // here; the caller compares the first request separately and in full.
    if (r.number == diag::Diagnostic::kInvalidCharacter) continue;
    std::string line = std::to_string(diag::numberOf(r.number));
    for (const diag::Parameter& p : r.parameters) line.append(" ").append(visible(p.text));
    lines.push_back(line);
  }
  return lines;
}

// The same line read holding every token whole and streaming every token
// of more than 8 characters: the same value and the same diagnostics (let
// pass, the streamed read raises only the first 173 of each part, which
// that mode never shows).
TEST(LatitudeReader, AStreamedTokenReadsAsTheWholeOne) {
  // A fixed seed, so a failing token comes up again on the next run with the same standard
  // library. The engine's sequence is set by the standard, but the way the distributions use it is
  // not.
  std::mt19937 random(20261218);
  for (int i = 0; i < 4000; ++i) {
    const std::string token = randomToken(random);
    const std::string line = token + (i % 2 ? " 7\nnext\n" : "\nnext\n");
    // Taken with i % 2 above, this runs both line endings in both modes: the pairs repeat every
    // six tokens.
    const bool ignore = i % 3 == 0;
    const ReadResult whole = readFrom(line, ignore);
    platform::StringSource source(line);
    const ReadResult streamed = readFrom(source, ignore, 5, 8);
    const std::string label = visible(token.substr(0, 60)) + " (" + std::to_string(token.size()) +
                              " characters" + (ignore ? ", ignored)" : ")");
    EXPECT_EQ(hex(streamed.bits), hex(whole.bits)) << label;
    EXPECT_EQ(streamed.runEnded, whole.runEnded) << label;
    EXPECT_EQ(described(streamed.requests, ignore), described(whole.requests, ignore)) << label;
    // The first request comes before any difference in the number of 173s can arise, so it must
    // agree down to its record, even when it is itself a 173.
    if (ignore && !whole.requests.empty()) {
      EXPECT_EQ(describe(streamed.requests.at(0)), describe(whole.requests[0])) << label;
    }
    // A run that a diagnostic ends leaves the rest of its line unread
    // (the wait for Enter reads it); the streamed read has read less of it.
    if (!whole.runEnded) {
      EXPECT_EQ(streamed.following, whole.following) << label;
    }
  }
}

// Tokens beyond the bound, against the conversion of the whole token text.
TEST(LatitudeReader, ATokenTooLongToHoldConvertsAsTheWholeText) {
  // The excess of 1000 puts these tokens past the bound at which the reader stops holding them.
  // Several need digits and exponent to be counted exactly: n ones with the exponent -(n - 5) are
  // 11111.1..., and n zeros before 15 with the exponent n + 1 make 1.5.
  const std::size_t n = kHeldTokenChars + 1000;
  const std::vector<std::string> tokens = {
      std::string(n, '0') + "45",
      "45." + std::string(n, '0'),
      std::string(n, '0'),
      "-" + std::string(n, '0') + "33.75",
      std::string(n, '+') + "-inf",
      std::string(n, '-') + "NaN",
      std::string(n, '1') + "e-" + std::to_string(n - 5),
      std::string(n, '1') + "E-99999",
      "0." + std::string(n, '0') + "15e" + std::to_string(n + 1),
      "." + std::string(n, '0') + "1",
      "1." + std::string(n, '9') + "e-1",
      "4.5e" + std::string(n, '0') + "1",
      "3.4028235" + std::string(n, '9') + "E38",
  };
  for (const std::string& token : tokens) {
    const std::string label = token.substr(0, 12) + "... " + token.substr(token.size() - 12);
    // convertToken gets the whole text at once and so supplies the expected value. For a token out
    // of range its bits are the corrective value, which is stored only in the ignore mode; the
    // stopping mode must leave zero.
    const ConversionResult expected = vexlo::numbers::convertToken(token, kListInput);
    ASSERT_EQ(expected.outcome == ConversionOutcome::invalidCharacter, false) << label;
    const ReadResult result = readFrom(token + "\nnext\n");
    EXPECT_EQ(hex(result.bits),
              hex(expected.outcome == ConversionOutcome::converted ? expected.bits : 0u))
        << label;
    EXPECT_EQ(result.following, "next") << label;
    if (expected.outcome == ConversionOutcome::outOfRange) {
      ASSERT_EQ(result.requests.size(), 1u) << label;
      EXPECT_EQ(numbers(result.requests), std::vector<int>{176}) << label;
      // Let pass, the corrective value.
      EXPECT_EQ(hex(readFrom(token + "\n", true).bits), hex(expected.bits)) << label;
    } else {
      EXPECT_TRUE(result.requests.empty()) << label;
    }
  }
}

// A long token is quoted by its first 4096 characters and the count of the
// others; one of 4096 whole.
TEST(LatitudeReader, ALongTokenIsQuotedByItsHead) {
  const struct {
    std::string input;
    int number;
    std::string quoted;
  } cases[] = {
      {std::string(4096, '1') + "\n", 176, std::string(4096, '1')},
      {std::string(4097, '1') + "\n", 176, std::string(4096, '1') + "... (1 characters left out)"},
      {std::string(300000, '7') + "\n", 176,
       std::string(4096, '7') + "... (295904 characters left out)"},
      {std::string(300000, '9') + "*5\n", 171,
       std::string(4096, '9') + "... (295904 characters left out)"},
      {std::string(5000, '9') + "*5\n", 171,
       std::string(4096, '9') + "... (904 characters left out)"},
  };
  // 300000 characters less the 4096 quoted leave 295904. For 171 the quoted text is the count
  // alone, without the asterisk and what follows it.
  for (const auto& c : cases) {
    const ReadResult result = readFrom(c.input);
    ASSERT_EQ(result.requests.size(), 1u) << c.input.size();
    EXPECT_EQ(diag::numberOf(result.requests[0].number), c.number);
    EXPECT_EQ(result.requests[0].parameters.at(0).text, c.quoted) << c.input.size();
  }
}

// An invalid character that every reading refuses is raised at once, the
// rest of its token never read: here a token of NULs without end.
class EndlessSource final : public platform::ByteSource {
 public:
  explicit EndlessSource(char fill) : fill_(fill) {}
  // Fills the buffer whatever its size and never reports an end or an error, so a reader that
  // looked for the end of the token first would never return.
  long read(char* buffer, std::size_t size) override {
    std::memset(buffer, fill_, size);
    given_ += size;
    return static_cast<long>(size);
  }
  std::uint64_t given() const { return given_; }

 private:
  char fill_;
  std::uint64_t given_ = 0;
};

TEST(LatitudeReader, ATokenOfEndlessInvalidCharactersIsRefusedAtItsFirst) {
  EndlessSource zeros('\0');
  const ReadResult result = readFrom(zeros);
  EXPECT_TRUE(result.runEnded);
  ASSERT_EQ(result.requests.size(), 1u);
  EXPECT_EQ(diag::numberOf(result.requests[0].number), 173);
  // Both optional parts are asserted before the position is taken from them.
  ASSERT_TRUE(result.requests[0].record && result.requests[0].record->offending);
  EXPECT_EQ(result.requests[0].record->offending->position, 0u);
  // A bound and not an exact figure, because the input may fetch more than the reader looks at,
  // and the readPiece that readFrom makes afterwards can add to the count.
  EXPECT_LT(zeros.given(), 2 * kHeldTokenChars);
}

}  // namespace
}  // namespace vexlo::console
