#include "console/latitude_reader.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "diagnostics/causes.h"
#include "diagnostics/diagnostics.h"
#include "numbers/token_conversion.h"

namespace vexlo::console {

using numbers::ConversionOutcome;
using numbers::ConversionResult;
using numbers::convertMending;
using numbers::InvalidCharacterHandler;

namespace {

namespace diag = vexlo::diagnostics;
using enum diag::Diagnostic;

constexpr std::size_t kPieceChars = platform::kLinePieceChars;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

diag::Parameter failedReadCause() {
  return diag::Parameter::ofText(diag::failedLibraryCallCause("fgets"));
}

// A repeat count: the characters in front of its asterisk.
struct CountScan {
  bool negative = false;
  bool outOfRange = false;
  std::int64_t count = 0;  // within the 32-bit range unless outOfRange
};

// Leading blanks, signs and zeros, then digits. Each other character is
// handed to `mend` and read as a "0", so one pass gives what mending and
// reading the count again would.
CountScan scanRepeatCount(std::string_view text, const InvalidCharacterHandler& mend) {
  CountScan scan;
  const std::int64_t limit = std::int64_t{INT_MAX};
  std::int64_t magnitude = 0;
  bool inDigits = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (!inDigits && (c == ' ' || c == '+' || c == '-' || c == '0')) {
      if (c == '-') scan.negative = true;
      continue;
    }
    if (!isDigit(c)) {
      mend(i);
      c = '0';
      if (!inDigits) continue;
    }
    inDigits = true;
    // Stops growing once past the limit, so any length of digits is safe.
    if (magnitude <= limit + 1) magnitude = magnitude * 10 + (c - '0');
  }
  const std::int64_t allowed = scan.negative ? limit + 1 : limit;
  scan.outOfRange = magnitude > allowed;
  scan.count = scan.negative ? -magnitude : magnitude;
  return scan;
}

// The state of one read. The current line is held from the piece the
// current token started in (or the scan position stands in) to the last
// piece read, so a line of any length costs a piece and a token.
// Positions count the characters in front of them in the whole line.
class LatitudeRead {
 public:
  LatitudeRead(platform::TextInput& input, int unit, float& latitude)
      : input_(input), unit_(unit), latitude_(latitude) {}

  // The value is stored once the rest of its line is read, so that a read
  // that fails there ends the run with the latitude as it was.
  void run() {
    if (!startLine()) return;
    findValue();
    if (stopped_) return;
    discardRestOfLine();
    if (!stopped_ && value_) latitude_ = *value_;
  }

 private:
  enum class AfterCount { Resume, NullValue, Stop };

  // --- The line, piece by piece. ---

  std::uint64_t heldEnd() const { return heldStart_ + held_.size(); }
  char at(std::uint64_t position) const { return held_[indexOf(position)]; }
  std::size_t indexOf(std::uint64_t position) const {
    return static_cast<std::size_t>(position - heldStart_);
  }

  // Reads the first piece of the next line. False when the read cannot go
  // on (its diagnostic has been reported).
  bool startLine() {
    held_.clear();
    pieceStarts_.clear();
    heldStart_ = 0;
    position_ = 0;
    tokenStart_.reset();
    tokenEnd_.reset();
    lineEnded_ = false;
    switch (readPiece()) {
      case platform::TextInput::Status::EndOfInput:
        return stop(kEndOfInput, {unitParameter()});
      case platform::TextInput::Status::Error:
        return stop(kFileFailure, {failedReadCause(), unitParameter()});
      case platform::TextInput::Status::Piece:
        break;
    }
    hold(piece_);
    return true;
  }

  // Makes the character at `position` available, reading further pieces of
  // the line. False at the end of the line (or when a failed read stopped
  // the read).
  bool has(std::uint64_t position) {
    while (position >= heldEnd()) {
      if (lineEnded_) return false;
      dropUnneededPieces();
      switch (readPiece()) {
        case platform::TextInput::Status::EndOfInput:  // a last line without its line feed
          lineEnded_ = true;
          return false;
        case platform::TextInput::Status::Error:
          lineEnded_ = true;
          stop(kFileFailure, {failedReadCause(), unitParameter()});
          return false;
        case platform::TextInput::Status::Piece:
          break;
      }
      hold(piece_);
    }
    return true;
  }

  // The next piece of the line into piece_. A short piece that does not end
  // its line comes just before the end of the input or a failed read. Which
  // of the two is found out at once: as with fgets, a read that fails loses
  // the piece it was reading.
  platform::TextInput::Status readPiece() {
    input_.readPiece(kPieceChars, piece_);
    const bool last = piece_.status == platform::TextInput::Status::Piece && !piece_.endsLine &&
                      piece_.text.size() < kPieceChars;
    if (!last) return piece_.status;
    platform::TextInput::Piece after;  // nothing more can come: end of input or the failure
    input_.readPiece(kPieceChars, after);
    if (after.status == platform::TextInput::Status::Error) return after.status;
    piece_.endsLine = true;
    return piece_.status;
  }

  void hold(const platform::TextInput::Piece& piece) {
    if (!piece.text.empty()) {
      pieceStarts_.push_back(heldEnd());
      held_ += piece.text;
    }
    lineEnded_ = piece.endsLine;
  }

  // Keeps the pieces from the one that holds the current token's start, or
  // the scan position when no token is open.
  void dropUnneededPieces() {
    const std::uint64_t keep = tokenStart_.value_or(position_);
    if (keep >= heldEnd()) {
      heldStart_ = heldEnd();
      held_.clear();
      pieceStarts_.clear();
      return;
    }
    const auto first = std::upper_bound(pieceStarts_.begin(), pieceStarts_.end(), keep) - 1;
    if (first == pieceStarts_.begin()) return;
    held_.erase(0, indexOf(*first));
    heldStart_ = *first;
    pieceStarts_.erase(pieceStarts_.begin(), first);
  }

  // The piece that holds the character at `position`, as it stands now.
  std::string_view pieceHolding(std::uint64_t position, std::uint64_t& pieceStart) const {
    const auto piece = std::upper_bound(pieceStarts_.begin(), pieceStarts_.end(), position) - 1;
    const std::uint64_t end = piece + 1 == pieceStarts_.end() ? heldEnd() : *(piece + 1);
    pieceStart = *piece;
    return textOf(*piece, end);
  }

  void discardRestOfLine() {
    tokenStart_.reset();
    position_ = heldEnd();
    while (has(position_)) position_ = heldEnd();
  }

  // --- The value. ---

  // Skips blanks and tabs, over the line's end to further lines. False when
  // the read cannot go on.
  bool skipBlanks() {
    for (;;) {
      // The held text ends in a NUL, which is no blank: strspn stops there
      // at the latest.
      position_ += std::strspn(held_.c_str() + indexOf(position_), " \t");
      if (position_ < heldEnd()) return true;
      if (has(position_)) continue;
      if (stopped_ || !startLine()) return false;
    }
  }

  // Where the token that starts at `start` ends: at the next blank, tab,
  // comma or slash, or at the end of the line.
  std::uint64_t findTokenEnd(std::uint64_t start) {
    std::uint64_t end = start;
    for (;;) {
      end += std::strcspn(held_.c_str() + indexOf(end), " \t,/");
      if (end < heldEnd()) {
        if (held_[indexOf(end)] != '\0') return end;
        ++end;  // a NUL typed in the line belongs to the token
        continue;
      }
      if (!has(end)) return end;
    }
  }

  std::uint64_t findAsterisk(std::uint64_t from, std::uint64_t end) const {
    const auto first = held_.begin() + static_cast<std::ptrdiff_t>(indexOf(from));
    const auto last = held_.begin() + static_cast<std::ptrdiff_t>(indexOf(end));
    return from + static_cast<std::uint64_t>(std::find(first, last, '*') - first);
  }

  std::string_view textOf(std::uint64_t start, std::uint64_t end) const {
    return std::string_view(held_).substr(indexOf(start), static_cast<std::size_t>(end - start));
  }

  void findValue() {
    for (;;) {
      if (!skipBlanks()) return;
      switch (at(position_)) {
        case ',':  // a null value
        case '/':
          return;
        case '\'':
        case '"':
          readCharacterConstant();
          return;
        case '(':
          endRunOnPiece(kComplexConstant, position_);
          return;
        case '*':
          endRunOnPiece(kInvalidRepeatCount, position_);
          return;
        default:
          break;
      }
      // After a repeat count the scan goes on inside the same token.
      if (!tokenEnd_ || position_ >= *tokenEnd_) {
        tokenStart_ = position_;
        tokenEnd_ = findTokenEnd(position_);
        if (stopped_) return;
      }
      const std::uint64_t asterisk = findAsterisk(position_, *tokenEnd_);
      if (asterisk == *tokenEnd_) {
        convertValue(position_, *tokenEnd_);
        return;
      }
      if (takeRepeatCount(position_, asterisk) != AfterCount::Resume) return;
      position_ = asterisk + 1;
    }
  }

  // Only the first repetition matters, as the read has one item.
  AfterCount takeRepeatCount(std::uint64_t start, std::uint64_t asterisk) {
    const CountScan scan = scanRepeatCount(textOf(start, asterisk), mendingFrom(start));
    std::int64_t count = scan.count;
    if (scan.outOfRange) {
      endRunOn(kCountOutOfRange,
               {diag::Parameter::ofText(std::string(textOf(start, asterisk))), unitParameter()});
      count = scan.negative ? INT_MIN : INT_MAX;
    }
    if (count <= 0) {
      endRunOnPiece(kInvalidRepeatCount, asterisk);
      return AfterCount::Stop;
    }
    const std::uint64_t next = asterisk + 1;
    if (!has(next) || isBlank(at(next)) || at(next) == ',') return AfterCount::NullValue;
    return AfterCount::Resume;
  }

  void convertValue(std::uint64_t start, std::uint64_t end) {
    const ConversionResult result =
        convertMending(textOf(start, end), numbers::kListInput, mendingFrom(start));
    switch (result.outcome) {
      case ConversionOutcome::Converted:
      case ConversionOutcome::InvalidCharacter:  // never: each one is mended
        break;
      case ConversionOutcome::OutOfRange:
        endRunOn(kValueOutOfRange,
                 {diag::Parameter::ofText(std::string(textOf(start, end))), unitParameter()});
        break;
    }
    value_ = std::bit_cast<float>(result.bits);
  }

  // Let pass, an invalid character is replaced by "0" in the line, so that
  // it counts as a digit 0, and the scan goes on from it.
  InvalidCharacterHandler mendingFrom(std::uint64_t start) {
    return [this, start](std::size_t offset) {
      const std::uint64_t position = start + offset;
      std::uint64_t pieceStart = 0;
      const std::string_view piece = pieceHolding(position, pieceStart);
      endRunOn(
          kInvalidCharacter,
          {diag::Parameter::ofText(diag::protect(std::string_view(&held_[indexOf(position)], 1))),
           unitParameter()},
          diag::InputRecord{piece, diag::OffendingCharacter{
                                       static_cast<std::size_t>(position - pieceStart), position}});
      held_[indexOf(position)] = '0';
    };
  }

  // Let pass, the constant is taken: a doubled quote stands for one, and a
  // missing closing quote continues it on the next line. Its first four
  // characters, padded with blanks, become the latitude's bytes.
  void readCharacterConstant() {
    endRunOn(kCharacterConstant, {unitParameter()});
    tokenStart_.reset();
    const char quote = at(position_++);
    std::string text;
    for (;;) {
      if (!has(position_)) {
        if (stopped_ || !startLine()) return;
        continue;
      }
      const char c = at(position_++);
      if (c == quote) {
        if (!has(position_) || at(position_) != quote) break;
        ++position_;
      }
      if (text.size() < sizeof(float)) text += c;
    }
    if (stopped_) return;
    text.resize(sizeof(float), ' ');
    float bytes;
    std::memcpy(&bytes, text.data(), sizeof bytes);
    value_ = bytes;
  }

  // A diagnostic shown with the piece that holds the character at `position`.
  void endRunOnPiece(diag::Diagnostic number, std::uint64_t position) {
    std::uint64_t pieceStart = 0;
    endRunOn(number, {unitParameter()}, diag::InputRecord{pieceHolding(position, pieceStart), {}});
  }

  // End of input and a failed read: the read stops even when the run goes on.
  bool stop(diag::Diagnostic number, std::vector<diag::Parameter> parameters) {
    stopped_ = true;
    endRunOn(number, std::move(parameters));
    return false;
  }

  diag::Parameter unitParameter() const { return diag::Parameter::ofUnit(unit_); }

  // Returns only when the ignore mode lets the read go on.
  static void endRunOn(diag::Diagnostic number, std::vector<diag::Parameter> parameters,
                       std::optional<diag::InputRecord> record = std::nullopt) {
    diag::endRunOn(
        diag::Request{number, std::move(parameters), std::move(record), diag::Statement::kRead});
  }

  platform::TextInput& input_;
  const int unit_;
  float& latitude_;
  platform::TextInput::Piece piece_;
  std::string held_;                        // the held part of the current line
  std::uint64_t heldStart_ = 0;             // the position of held_[0]
  std::vector<std::uint64_t> pieceStarts_;  // where each held piece starts
  bool lineEnded_ = false;                  // no more pieces in this line
  std::uint64_t position_ = 0;              // the scan position
  std::optional<std::uint64_t> tokenStart_;
  std::optional<std::uint64_t> tokenEnd_;
  bool stopped_ = false;  // end of input or a failed read
  std::optional<float> value_;
};

}  // namespace

void readLatitude(platform::TextInput& input, int inputUnit, float& latitude) {
  LatitudeRead(input, inputUnit, latitude).run();
}

}  // namespace vexlo::console
