// Arbitrary bytes as standard input to the latitude reader.
//
// The first byte chooses how the read runs, the rest is the input:
//   bit 0     the ignore mode (otherwise stop at the first diagnostic);
//   bit 1     the input fails with a read error where it would end;
//   bits 2-4  the size of the pieces the source hands over per read call.
//
// Checked on every input:
//   - only the reader's own diagnostics are requested, each for statement 14
//     with the input unit as a parameter; a record shown is one piece of the
//     line (at most 4095 characters, starting at a multiple of 4095), and an
//     invalid character's record points at that character;
//   - in stop mode at most one diagnostic, and a diagnostic ends the run; in
//     the ignore mode only end of input and a failed read end it;
//   - when the run ends, the latitude holds exactly what it held before;
//   - the outcome does not depend on how the source splits its bytes;
//   - where the first value is a plain token (no repeat count, no quote),
//     the read agrees with convertToken on that token (let pass, mended and
//     converted again after each invalid character), the piece shown for an
//     invalid character is the line's, and the next line of the input is the
//     one after the token's line.
// Hangs are left to libFuzzer's -timeout.
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/latitude_reader.h"
#include "diagnostics/diagnostics.h"
#include "numbers/token_conversion.h"
#include "platform/standard_streams.h"

namespace {

namespace diag = vexlo::diagnostics;
namespace console = vexlo::console;
namespace numbers = vexlo::numbers;
namespace platform = vexlo::platform;

using enum diag::Diagnostic;
using platform::kLinePieceChars;

constexpr int kUnit = 5;
// Never a value the reader would store on the paths that end the run.
constexpr std::uint32_t kSentinel = 0xFFC0DEAD;

[[noreturn]] void fail() { __builtin_trap(); }
void check(bool condition) {
  if (!condition) fail();
}

// Hands its bytes over at most `chunk` at a time; at the end it reports end
// of input, or a read error when `fails` is set.
class ChunkedSource final : public platform::ByteSource {
 public:
  ChunkedSource(std::string_view bytes, std::size_t chunk, bool fails)
      : bytes_(bytes), chunk_(chunk), fails_(fails) {}

  long read(char* buffer, std::size_t size) override {
    if (position_ == bytes_.size()) {
      if (!fails_) return 0;
      errno = EIO;
      return -1;
    }
    std::size_t count = std::min({size, chunk_, bytes_.size() - position_});
    bytes_.copy(buffer, count, position_);
    position_ += count;
    return static_cast<long>(count);
  }

 private:
  std::string_view bytes_;
  std::size_t chunk_;
  bool fails_;
  std::size_t position_ = 0;
};

bool isReaderDiagnostic(diag::Diagnostic number) {
  switch (number) {
    case kEndOfInput:
    case kFileFailure:
    case kCountOutOfRange:
    case kInvalidCharacter:
    case kValueOutOfRange:
    case kCharacterConstant:
    case kComplexConstant:
    case kInvalidRepeatCount:
      return true;
    default:
      return false;
  }
}

bool hasUnitParameter(const diag::Request& request) {
  for (const diag::Parameter& p : request.parameters)
    if (p.kind == diag::Parameter::Kind::unit && p.unit == kUnit) return true;
  return false;
}

// Checked as it is raised; only what the later checks need is kept, so that
// a read with thousands of diagnostics stays cheap.
void checkRequest(const diag::Request& request) {
  check(isReaderDiagnostic(request.number));
  check(request.statement == diag::Statement::kRead);
  check(hasUnitParameter(request));
  switch (request.number) {
    case kInvalidCharacter: {
      // The record shows the piece with the offending character at its offset.
      check(request.record.has_value() && request.record->offending.has_value());
      const diag::OffendingCharacter& at = *request.record->offending;
      check(at.offset < request.record->chars.size());
      check(request.record->chars.size() <= kLinePieceChars);
      check(at.position >= at.offset && (at.position - at.offset) % kLinePieceChars == 0);
      const char shown = request.record->chars[at.offset];
      check(shown != ' ' && shown != '\t' && shown != ',' && shown != '/' && shown != '0');
      break;
    }
    case kComplexConstant:
    case kInvalidRepeatCount:
      check(request.record.has_value() && !request.record->offending.has_value());
      check(request.record->chars.size() <= kLinePieceChars);
      break;
    default:
      break;
  }
}

struct Raised {
  diag::Diagnostic number{};
  std::optional<std::uint64_t> position;  // 173: the offending character's position in the line
  std::optional<std::string> piece;       // the first 173: the piece shown
  std::optional<std::string> text;        // the first 176: the token's text
};

std::vector<Raised>& raised() {
  static std::vector<Raised> list;
  return list;
}

void observe(const diag::Request& request) {
  checkRequest(request);
  Raised r;
  r.number = request.number;
  if (request.number == kInvalidCharacter) {
    r.position = request.record->offending->position;
    if (raised().empty()) r.piece = std::string(request.record->chars);
  }
  if (request.number == kValueOutOfRange && raised().empty()) {
    for (const diag::Parameter& p : request.parameters)
      if (p.kind == diag::Parameter::Kind::text) r.text = p.text;
  }
  raised().push_back(std::move(r));
}

struct Outcome {
  std::uint32_t bits = kSentinel;
  bool runEnded = false;
  std::vector<Raised> requests;
  std::optional<std::string> following;  // the next piece of input after the read

  std::vector<diag::Diagnostic> numbers() const {
    std::vector<diag::Diagnostic> result;
    for (const Raised& r : requests) result.push_back(r.number);
    return result;
  }
};

Outcome readOnce(std::string_view bytes, bool ignoreMode, bool fails, std::size_t chunk) {
  diag::resetForTesting();
  diag::Settings settings;
  // Above every severity: nothing is printed.
  settings.minimumPrintSeverity = static_cast<diag::Severity>(diag::kUnrecoverable + 1);
  settings.ignoreMode = ignoreMode;
  diag::configure(settings);
  raised().clear();
  diag::setRequestObserverForTesting(observe);

  ChunkedSource source(bytes, chunk, fails);
  platform::TextInput input(source);
  float latitude = std::bit_cast<float>(kSentinel);
  Outcome outcome;
  try {
    console::readLatitude(input, kUnit, latitude);
  } catch (const diag::RunEnd&) {
    outcome.runEnded = true;
  }
  outcome.bits = std::bit_cast<std::uint32_t>(latitude);
  // Moved out, so that nothing allocated in this run outlives it.
  outcome.requests = std::move(raised());
  raised() = {};
  if (!outcome.runEnded) {
    platform::TextInput::Piece next = input.readPiece(kLinePieceChars);
    if (next.status == platform::TextInput::Status::piece) outcome.following = next.text;
  }
  diag::setRequestObserverForTesting(nullptr);
  diag::resetForTesting();
  return outcome;
}

void checkGeneral(const Outcome& o, bool ignoreMode, bool fails) {
  for (const Raised& r : o.requests) check(r.number != (fails ? kEndOfInput : kFileFailure));
  if (o.runEnded) check(o.bits == kSentinel);
  if (!ignoreMode) {
    check(o.requests.size() <= 1);
    check(o.runEnded == !o.requests.empty());
    return;
  }
  // The ignore mode: only the kinds that stop at once end the run, and
  // nothing is raised after them.
  for (std::size_t i = 0; i < o.requests.size(); ++i) {
    const diag::Diagnostic n = o.requests[i].number;
    const bool stops = n == kEndOfInput || n == kFileFailure;
    check(stops == (o.runEnded && i + 1 == o.requests.size()));
  }
  if (o.runEnded) check(!o.requests.empty());
}

bool sameOutcome(const Outcome& a, const Outcome& b) {
  return a.bits == b.bits && a.runEnded == b.runEnded && a.numbers() == b.numbers() &&
         a.following == b.following;
}

// The input as the reader's line reader sees it: CR LF is one line end, a
// lone CR an ordinary character, a last line without a line feed a line.
struct Line {
  std::string text;
  bool terminated = false;
};

std::vector<Line> splitLines(std::string_view bytes) {
  std::vector<Line> lines;
  std::string current;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    if (c == '\n') {
      lines.push_back({current, true});
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) lines.push_back({current, false});
  return lines;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool endsToken(char c) { return isBlank(c) || c == ',' || c == '/'; }

struct Expectation {
  std::vector<diag::Diagnostic> numbers;
  bool runEnded = false;
  std::uint32_t bits = kSentinel;
  bool checkFollowing = false;
  std::optional<std::string> following;
  std::optional<std::uint64_t> badPosition;  // stop mode, 173: position in the line
  std::optional<std::string> badPiece;       // stop mode, 173: the piece that holds it
  std::optional<std::string> outOfRangeText;
};

std::optional<std::string> lineAfter(const std::vector<Line>& lines, std::size_t index) {
  if (index + 1 >= lines.size()) return std::nullopt;
  return lines[index + 1].text.substr(0, kLinePieceChars);
}

// What the read must give for the inputs where the answer follows from the
// token conversion alone; nullopt for the rest (repeat counts, quotes in the
// ignore mode).
std::optional<Expectation> expect(std::string_view bytes, bool ignoreMode, bool fails) {
  const std::vector<Line> lines = splitLines(bytes);
  Expectation e;
  std::size_t index = 0;
  std::size_t pos = 0;
  for (;; ++index) {
    const bool failsInLine = index < lines.size() && fails && !lines[index].terminated;
    if (index == lines.size() || failsInLine) {
      // A read error loses the piece it was reading. In a line without its
      // line feed only the whole pieces before it arrive; a value there is
      // read before the failure is met, which this model leaves alone.
      static const std::string kNoLine;
      const std::string& text = index < lines.size() ? lines[index].text : kNoLine;
      const std::size_t arrived = text.size() - text.size() % kLinePieceChars;
      if (failsInLine && text.find_first_not_of(" \t") < arrived) return std::nullopt;
      e.numbers = {fails ? kFileFailure : kEndOfInput};
      e.runEnded = true;
      return e;
    }
    const std::string& text = lines[index].text;
    pos = 0;
    while (pos < text.size() && isBlank(text[pos])) ++pos;
    if (pos < text.size()) break;
  }
  const std::string& line = lines[index].text;
  // A read that stops in this line leaves the input at the next line.
  e.checkFollowing = true;
  e.following = lineAfter(lines, index);
  const auto ended = [&e](diag::Diagnostic number, bool runEnds) {
    e.numbers = {number};
    e.runEnded = runEnds;
    if (runEnds) e.checkFollowing = false;
    return e;
  };
  switch (line[pos]) {
    case ',':
    case '/':
      return e;
    case '(':
      return ended(kComplexConstant, !ignoreMode);
    case '*':
      return ended(kInvalidRepeatCount, !ignoreMode);
    case '\'':
    case '"':
      if (ignoreMode) return std::nullopt;
      return ended(kCharacterConstant, true);
    default:
      break;
  }
  std::size_t end = pos;
  while (end < line.size() && !endsToken(line[end])) ++end;
  std::string token = line.substr(pos, end - pos);
  if (token.find('*') != std::string::npos) return std::nullopt;

  if (!ignoreMode) {
    const numbers::ConversionResult r = numbers::convertToken(token, numbers::kListInput);
    switch (r.outcome) {
      case numbers::ConversionOutcome::converted:
        e.bits = r.bits;
        return e;
      case numbers::ConversionOutcome::invalidCharacter: {
        const std::size_t position = pos + r.badOffset;
        e.badPosition = position;
        e.badPiece = line.substr(position - position % kLinePieceChars, kLinePieceChars);
        return ended(kInvalidCharacter, true);
      }
      case numbers::ConversionOutcome::outOfRange:
        e.outOfRangeText = token;
        return ended(kValueOutOfRange, true);
    }
  }
  // Let pass: each bad character becomes a '0' and the token is read again.
  // That costs a scan of the token per bad character; past a budget (a few
  // scans of the token, or a short token mended whole) the model gives up
  // and leaves the input to the other checks.
  std::size_t budget = (std::size_t{1} << 16) + 4 * token.size();
  for (std::size_t replaced = 0;; ++replaced) {
    check(replaced <= token.size());  // otherwise the read would never end
    if (budget < token.size()) return std::nullopt;
    budget -= token.size();
    const numbers::ConversionResult r = numbers::convertToken(token, numbers::kListInput);
    if (r.outcome == numbers::ConversionOutcome::invalidCharacter) {
      check(r.badOffset < token.size() && token[r.badOffset] != '0');
      token[r.badOffset] = '0';
      e.numbers.push_back(kInvalidCharacter);
      continue;
    }
    if (r.outcome == numbers::ConversionOutcome::outOfRange) e.numbers.push_back(kValueOutOfRange);
    e.bits = r.bits;
    return e;
  }
}

void checkExpectation(const Outcome& o, const Expectation& e) {
  check(o.numbers() == e.numbers);
  check(o.runEnded == e.runEnded);
  check(o.bits == e.bits);
  if (e.checkFollowing) check(o.following == e.following);
  if (e.badPosition) check(o.requests.front().position == e.badPosition);
  if (e.badPiece) check(o.requests.front().piece == e.badPiece);
  if (e.outOfRangeText) check(o.requests.front().text == e.outOfRangeText);
}

constexpr std::size_t kChunkSizes[8] = {1u << 20, 1, 2, 3, 7, 64, 4095, 4097};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  const bool ignoreMode = (mode & 1) != 0;
  const bool fails = (mode & 2) != 0;
  const std::size_t chunk = kChunkSizes[(mode >> 2) & 7];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  const Outcome whole = readOnce(bytes, ignoreMode, fails, kChunkSizes[0]);
  checkGeneral(whole, ignoreMode, fails);
  if (chunk != kChunkSizes[0]) check(sameOutcome(whole, readOnce(bytes, ignoreMode, fails, chunk)));
  if (const std::optional<Expectation> e = expect(bytes, ignoreMode, fails))
    checkExpectation(whole, *e);
  return 0;
}
