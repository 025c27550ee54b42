#include "console/latitude_reader.h"

#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/token_conversion.h"
#include "diagnostics/causes.h"
#include "diagnostics/diagnostics.h"

namespace vexlo::console {
namespace {

namespace diag = vexlo::diagnostics;
using enum diag::Diagnostic;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool endsToken(char c) { return isBlank(c) || c == ',' || c == '/'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A repeat count: the characters in front of its asterisk.
struct CountScan {
  bool valid = true;
  std::size_t badOffset = 0;
  bool negative = false;
  bool outOfRange = false;
  std::int64_t count = 0;  // within the 32-bit range unless outOfRange
};

CountScan scanRepeatCount(std::string_view text) {
  CountScan scan;
  std::size_t i = 0;
  while (i < text.size() &&
         (text[i] == ' ' || text[i] == '+' || text[i] == '-' || text[i] == '0')) {
    if (text[i] == '-') scan.negative = true;
    ++i;
  }
  const std::int64_t limit = scan.negative ? -std::int64_t{INT_MIN} : std::int64_t{INT_MAX};
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (!isDigit(text[i])) {
      scan.valid = false;
      scan.badOffset = i;
      return scan;
    }
    // Stops growing once past the limit, so any length of digits is safe.
    if (magnitude <= limit) magnitude = magnitude * 10 + (text[i] - '0');
  }
  scan.outOfRange = magnitude > limit;
  scan.count = scan.negative ? -magnitude : magnitude;
  return scan;
}

// The state of one read: the current line and the position in it.
class LatitudeRead {
 public:
  LatitudeRead(platform::TextInput& input, int unit, float& latitude)
      : input_(input), unit_(unit), latitude_(latitude) {}

  void run() {
    if (!nextLine()) return;
    findValue();
    // Lines are read whole, so the rest of the line the read stopped in has
    // already been consumed; it is dropped with this object.
  }

 private:
  enum class LineStatus { Read, EndOfInput, Failed };
  enum class AfterCount { Resume, NullValue, Stop };

  // Joins the pieces of one line; the line feed is not part of it. A last
  // line without a line feed ends at the end of the input.
  LineStatus readLine() {
    line_.clear();
    position_ = 0;
    bool readAnything = false;
    for (;;) {
      platform::TextInput::Piece piece = input_.readPiece(platform::kLinePieceChars);
      switch (piece.status) {
        case platform::TextInput::Status::Error:
          return LineStatus::Failed;
        case platform::TextInput::Status::EndOfInput:
          return readAnything ? LineStatus::Read : LineStatus::EndOfInput;
        case platform::TextInput::Status::Piece:
          break;
      }
      readAnything = true;
      line_ += piece.text;
      if (piece.endsLine) return LineStatus::Read;
    }
  }

  // False when the read cannot go on (its diagnostic has been raised).
  bool nextLine() {
    switch (readLine()) {
      case LineStatus::Read:
        return true;
      case LineStatus::EndOfInput:
        endRunOn(kEndOfInput, {unitParameter()});
        return false;
      case LineStatus::Failed:
        endRunOn(kFileFailure,
                 {diag::Parameter::ofText(diag::failedLibraryCallCause("fgets")), unitParameter()});
        return false;
    }
    return false;
  }

  void findValue() {
    for (;;) {
      while (position_ < line_.size() && isBlank(line_[position_])) ++position_;
      if (position_ == line_.size()) {
        if (!nextLine()) return;
        continue;
      }
      switch (line_[position_]) {
        case ',':  // a null value
        case '/':
          return;
        case '\'':
        case '"':
          readCharacterConstant();
          return;
        case '(':
          endRunOnLine(kComplexConstant);
          return;
        case '*':
          endRunOnLine(kInvalidRepeatCount);
          return;
        default:
          break;
      }
      const std::size_t start = position_;
      std::size_t end = start;
      while (end < line_.size() && !endsToken(line_[end])) ++end;
      const std::size_t asterisk = line_.find('*', start);
      if (asterisk >= end) {
        convertValue(start, end);
        return;
      }
      if (takeRepeatCount(start, asterisk) != AfterCount::Resume) return;
      position_ = asterisk + 1;
    }
  }

  // Only the first repetition matters, as the read has one item.
  AfterCount takeRepeatCount(std::size_t start, std::size_t asterisk) {
    CountScan scan;
    for (;;) {
      scan = scanRepeatCount(std::string_view(line_).substr(start, asterisk - start));
      if (scan.valid) break;
      replaceInvalidCharacter(start + scan.badOffset);
    }
    std::int64_t count = scan.count;
    if (scan.outOfRange) {
      endRunOn(kCountOutOfRange,
               {diag::Parameter::ofText(line_.substr(start, asterisk - start)), unitParameter()});
      count = scan.negative ? INT_MIN : INT_MAX;
    }
    if (count <= 0) {
      endRunOnLine(kInvalidRepeatCount);
      return AfterCount::Stop;
    }
    const std::size_t next = asterisk + 1;
    if (next == line_.size() || isBlank(line_[next]) || line_[next] == ',')
      return AfterCount::NullValue;
    return AfterCount::Resume;
  }

  void convertValue(std::size_t start, std::size_t end) {
    for (;;) {
      const std::string_view token = std::string_view(line_).substr(start, end - start);
      const ConversionResult result = convertToken(token);
      switch (result.outcome) {
        case ConversionOutcome::Converted:
          latitude_ = std::bit_cast<float>(result.bits);
          return;
        case ConversionOutcome::OutOfRange:
          endRunOn(kValueOutOfRange,
                   {diag::Parameter::ofText(std::string(token)), unitParameter()});
          latitude_ = std::bit_cast<float>(result.bits);
          return;
        case ConversionOutcome::InvalidCharacter:
          // Let pass, the character counts as a digit 0 and the token is read again.
          replaceInvalidCharacter(start + result.badOffset);
          break;
      }
    }
  }

  void replaceInvalidCharacter(std::size_t offset) {
    endRunOn(kInvalidCharacter,
             {diag::Parameter::ofText(diag::protect(std::string_view(line_).substr(offset, 1))),
              unitParameter()},
             diag::InputRecord{line_, static_cast<int>(offset)});
    line_[offset] = '0';
  }

  // Let pass, the constant is taken: a doubled quote stands for one, and a
  // missing closing quote continues it on the next line. Its first four
  // characters, padded with blanks, become the latitude's bytes.
  void readCharacterConstant() {
    endRunOn(kCharacterConstant, {unitParameter()});
    const char quote = line_[position_++];
    std::string text;
    for (;;) {
      if (position_ == line_.size()) {
        if (!nextLine()) return;
        continue;
      }
      const char c = line_[position_++];
      if (c == quote) {
        if (position_ == line_.size() || line_[position_] != quote) break;
        ++position_;
      }
      if (text.size() < sizeof latitude_) text += c;
    }
    text.resize(sizeof latitude_, ' ');
    std::memcpy(&latitude_, text.data(), sizeof latitude_);
  }

  // Each of these returns only when the ignore mode lets the read go on.
  void endRunOnLine(diag::Diagnostic number) {
    endRunOn(number, {unitParameter()}, diag::InputRecord{line_, std::nullopt});
  }

  diag::Parameter unitParameter() const { return diag::Parameter::ofUnit(unit_); }

  static void endRunOn(diag::Diagnostic number, std::vector<diag::Parameter> parameters,
                       std::optional<diag::InputRecord> record = std::nullopt) {
    diag::endRunOn(
        diag::Request{number, std::move(parameters), std::move(record), diag::Statement::kRead});
  }

  platform::TextInput& input_;
  const int unit_;
  float& latitude_;
  std::string line_;
  std::size_t position_ = 0;
};

}  // namespace

void readLatitude(platform::TextInput& input, int inputUnit, float& latitude) {
  LatitudeRead(input, inputUnit, latitude).run();
}

}  // namespace vexlo::console
