#include "console/latitude_reader.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "diagnostics/causes.h"
#include "diagnostics/diagnostics.h"
#include "numbers/token_conversion.h"
#include "numbers/token_grammar.h"

namespace vexlo::console {

using numbers::ConversionOutcome;
using numbers::ConversionResult;
using numbers::convertMending;
using numbers::InvalidCharacterHandler;
using numbers::TokenGrammar;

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

// A token as a diagnostic quotes it: whole, or its first kQuotedTokenChars
// characters, an ellipsis and how many more there are.
std::string quotedToken(std::string_view head, std::uint64_t length) {
  if (length <= kQuotedTokenChars) return std::string(head);
  return std::string(head.substr(0, kQuotedTokenChars)) + "... (" +
         std::to_string(length - kQuotedTokenChars) + " characters left out)";
}

// Told the position in the line of each character a streamed scan finds
// invalid.
using InvalidAt = std::function<void(std::uint64_t position)>;

// A repeat count, a character at a time: leading blanks, signs and zeros,
// then digits. Each other character is told and read as a "0", so one pass
// gives what mending and reading the count again would.
class CountStream {
 public:
  template <class Invalid>
  void take(char c, std::uint64_t position, const Invalid& invalid) {
    if (!inDigits_ && (c == ' ' || c == '+' || c == '-' || c == '0')) {
      if (c == '-') scan_.negative = true;
      return;
    }
    if (!isDigit(c)) {
      invalid(position);
      c = '0';
      if (!inDigits_) return;
    }
    inDigits_ = true;
    // Stops growing once past the limit, so any length of digits is safe.
    if (magnitude_ <= kLimit + 1) magnitude_ = magnitude_ * 10 + (c - '0');
  }

  CountScan result() const {
    CountScan scan = scan_;
    scan.outOfRange = magnitude_ > (scan.negative ? kLimit + 1 : kLimit);
    scan.count = scan.negative ? -magnitude_ : magnitude_;
    return scan;
  }

 private:
  static constexpr std::int64_t kLimit = std::int64_t{INT_MAX};
  CountScan scan_;
  bool inDigits_ = false;
  std::int64_t magnitude_ = 0;
};

// A count held whole, each invalid character handed to `mend`.
CountScan scanRepeatCount(std::string_view text, const InvalidCharacterHandler& mend) {
  CountStream stream;
  for (std::size_t i = 0; i < text.size(); ++i) stream.take(text[i], i, mend);
  return stream.result();
}

// The value token, a character at a time through the conversion's grammar,
// kept as a summary from which a short token with the same value is
// written: the sign, the leading significant digits (more than the
// conversion uses), the number of integer digits or of zeros after the
// point, the exponent. Each invalid character is told and read as a "0", as
// the conversion's mending does.
class ValueStream {
 public:
  void take(char c, std::uint64_t position, const InvalidAt& invalid) {
    if (special_) {
      // "INF" and "NAN" must be the whole rest of the token: a character
      // beyond or unlike them makes the first letter invalid.
      if (special_->matched < 2 && upper(c) == special_->rest[special_->matched]) {
        special_->chars[++special_->matched] = {c, position};
        return;
      }
      giveUpSpecial(invalid);
      take(c, position, invalid);  // the letters read again may start another
      return;
    }
    at_ = position;
    if (!grammar_.take(c, *this)) {
      invalid(position);
      grammar_.take('0', *this);
    }
  }

  // Once the token has ended.
  void finish(const InvalidAt& invalid) {
    if (special_ && special_->matched < 2) giveUpSpecial(invalid);
  }

  // A token that converts as the whole one does.
  std::string equivalentToken() const {
    std::string token = negative_ ? "-" : "";
    if (special_) return token.append(special_->kind == 'I' ? "INF" : "NAN");
    if (significant_ == 0 && exponent_ <= kLargestExponentDigits) return "0";
    const std::int64_t x = static_cast<std::int64_t>(integerDigits_) -
                           static_cast<std::int64_t>(integerDigits_ == 0 ? zerosAfterPoint_ : 0) +
                           (exponentNegative_ ? -exponent_ : exponent_);
    if (exponent_ > kLargestExponentDigits || x < kLowestExponent || x > kHighestExponent) {
      // Out of range whatever the digits; what is stored then depends on
      // the two signs only.
      return token.append(exponentNegative_ ? "1E-9999" : "1E9999");
    }
    // 0.d1d2...dk times 10^x, written with the point where x puts it.
    const auto k = static_cast<std::int64_t>(digits_.size());
    if (x >= k) {
      token.append(digits_).append(static_cast<std::size_t>(x - k), '0');
    } else if (x > 0) {
      token.append(digits_, 0, static_cast<std::size_t>(x))
          .append(1, '.')
          .append(digits_, static_cast<std::size_t>(x));
    } else {
      token.append(1, '.').append(static_cast<std::size_t>(-x), '0').append(digits_);
    }
    if (exponentNegative_) token.append("E-");
    return token;
  }

  // The first position whose piece a later report may need.
  std::optional<std::uint64_t> pendingFrom() const {
    if (!special_) return std::nullopt;
    return special_->chars[0].position;
  }

 private:
  static constexpr std::size_t kKeptDigits = 20;  // the conversion uses 10
  static constexpr std::int64_t kLargestExponentDigits = 4968;
  static constexpr std::int64_t kLowestExponent = -45;
  static constexpr std::int64_t kHighestExponent = 39;

  struct Placed {
    char c;
    std::uint64_t position;
  };
  struct Special {
    char kind;  // 'I' or 'N'
    const char* rest;
    int matched = 0;
    Placed chars[3];
  };

  static char upper(char c) { return TokenGrammar::upper(c); }

  // The first letter was invalid after all: it reads as a "0" (the leading
  // part goes on), and the letters after it are read again from there.
  void giveUpSpecial(const InvalidAt& invalid) {
    const Special special = *special_;
    special_.reset();
    invalid(special.chars[0].position);
    for (int i = 1; i <= special.matched; ++i)
      take(special.chars[i].c, special.chars[i].position, invalid);
  }

  friend TokenGrammar;

  void takeMinus() { negative_ = true; }
  void takeExponentMinus() { exponentNegative_ = true; }
  bool startsSpecial(char c) {
    special_ = Special{upper(c), upper(c) == 'I' ? "NF" : "AN", 0, {{c, at_}}};
    return true;
  }
  void takeIntegerDigit(char c) {
    significantDigit(c);
    ++integerDigits_;
  }
  void takeFractionDigit(char c) {
    if (significant_ == 0 && c == '0') {
      ++zerosAfterPoint_;
    } else {
      significantDigit(c);
    }
  }
  void takeExponentDigit(char c) {
    if (exponent_ <= kLargestExponentDigits) exponent_ = exponent_ * 10 + (c - '0');
  }
  void significantDigit(char c) {
    if (digits_.size() < kKeptDigits) digits_ += c;
    ++significant_;
  }

  TokenGrammar grammar_{numbers::kListInput};
  std::uint64_t at_ = 0;  // the position of the character being taken
  bool negative_ = false;
  bool exponentNegative_ = false;
  std::optional<Special> special_;
  std::string digits_;
  std::uint64_t significant_ = 0;
  std::uint64_t integerDigits_ = 0;
  std::uint64_t zerosAfterPoint_ = 0;
  std::int64_t exponent_ = 0;
};

// The state of one read. The current line is held from the piece the
// current token started in (or the scan position stands in) to the last
// piece read, so a line of any length costs a piece and a token, and a
// token no more than kHeldTokenChars: a longer one is streamed, and only
// the piece that a later diagnostic may show is held.
// Positions count the characters in front of them in the whole line.
class LatitudeRead {
 public:
  LatitudeRead(platform::TextInput& input, int unit, float& latitude, std::size_t heldTokenChars)
      : input_(input), unit_(unit), latitude_(latitude), heldTokenChars_(heldTokenChars) {}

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
  enum class AfterCount { resume, nullValue, stop };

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
      case platform::TextInput::Status::endOfInput:
        return stop(kEndOfInput, {unitParameter()});
      case platform::TextInput::Status::error:
        return stop(kFileFailure, {failedReadCause(), unitParameter()});
      case platform::TextInput::Status::piece:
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
        case platform::TextInput::Status::endOfInput:  // a last line without its line feed
          lineEnded_ = true;
          return false;
        case platform::TextInput::Status::error:
          lineEnded_ = true;
          stop(kFileFailure, {failedReadCause(), unitParameter()});
          return false;
        case platform::TextInput::Status::piece:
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
    const bool last = piece_.status == platform::TextInput::Status::piece && !piece_.endsLine &&
                      piece_.text.size() < kPieceChars;
    if (!last) return piece_.status;
    platform::TextInput::Piece after;  // nothing more can come: end of input or the failure
    input_.readPiece(kPieceChars, after);
    if (after.status == platform::TextInput::Status::error) return after.status;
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
  // comma or slash, or at the end of the line. Nothing when it is longer
  // than the token held whole.
  std::optional<std::uint64_t> findTokenEnd(std::uint64_t start) {
    std::uint64_t end = start;
    for (;;) {
      end += std::strcspn(held_.c_str() + indexOf(end), " \t,/");
      if (end < heldEnd()) {
        if (held_[indexOf(end)] != '\0') return end;
        ++end;  // a NUL typed in the line belongs to the token
        continue;
      }
      if (end - start > heldTokenChars_) return std::nullopt;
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
      if (!longToken_ && (!tokenEnd_ || position_ >= *tokenEnd_)) {
        tokenStart_ = position_;
        tokenEnd_ = findTokenEnd(position_);
        if (stopped_) return;
        longToken_ = !tokenEnd_;
      }
      if (longToken_) {
        if (streamSegment() != AfterCount::resume) return;
        continue;
      }
      const std::uint64_t asterisk = findAsterisk(position_, *tokenEnd_);
      if (asterisk == *tokenEnd_) {
        convertValue(position_, *tokenEnd_);
        return;
      }
      if (takeRepeatCount(position_, asterisk) != AfterCount::resume) return;
      position_ = asterisk + 1;
    }
  }

  // Only the first repetition matters, as the read has one item.
  AfterCount takeRepeatCount(std::uint64_t start, std::uint64_t asterisk) {
    const CountScan scan = scanRepeatCount(textOf(start, asterisk), mendingFrom(start));
    return afterCount(scan, textOf(start, asterisk), asterisk - start, asterisk);
  }

  // `head`: the count's first characters (all of them when it is held),
  // mended; `length`: its length.
  AfterCount afterCount(const CountScan& scan, std::string_view head, std::uint64_t length,
                        std::uint64_t asterisk) {
    std::int64_t count = scan.count;
    if (scan.outOfRange) {
      endRunOn(kCountOutOfRange,
               {diag::Parameter::ofText(quotedToken(head, length)), unitParameter()});
      count = scan.negative ? INT_MIN : INT_MAX;
    }
    if (count <= 0) {
      endRunOnPiece(kInvalidRepeatCount, asterisk);
      return AfterCount::stop;
    }
    const std::uint64_t next = asterisk + 1;
    if (!has(next) || isBlank(at(next)) || at(next) == ',') return AfterCount::nullValue;
    return AfterCount::resume;
  }

  void convertValue(std::uint64_t start, std::uint64_t end) {
    const ConversionResult result =
        convertMending(textOf(start, end), numbers::kListInput, mendingFrom(start));
    switch (result.outcome) {
      case ConversionOutcome::converted:
      case ConversionOutcome::invalidCharacter:  // never: each one is mended
        break;
      case ConversionOutcome::outOfRange:
        endRunOn(kValueOutOfRange,
                 {diag::Parameter::ofText(quotedToken(textOf(start, end), end - start)),
                  unitParameter()});
        break;
    }
    value_ = std::bit_cast<float>(result.bits);
  }

  // --- A token too long to hold. ---

  // The first invalid character a streamed scan finds, with the piece that
  // holds it as it was then.
  struct Offender {
    std::uint64_t position = 0;
    std::string piece;
    std::size_t offset = 0;
  };

  // One part of a long token (up to its asterisk or its end), read both as
  // a repeat count and as a value until the asterisk or the end says which
  // it is. Of each reading the first invalid character is kept; and the
  // first characters, for quoting, with the offsets each reading mends.
  struct StreamedSegment {
    std::uint64_t start = 0;
    CountStream count;
    ValueStream value;
    std::optional<Offender> countBad, valueBad;
    std::optional<std::uint64_t> raisedAt;  // 173 already raised for this position
    std::string head;
    std::vector<std::size_t> countMends, valueMends;

    std::string mendedHead(const std::vector<std::size_t>& mends) const {
      std::string text = head;
      for (std::size_t offset : mends) text[offset] = '0';
      return text;
    }
  };

  Offender offenderAt(std::uint64_t position) const {
    std::uint64_t pieceStart = 0;
    const std::string_view piece = pieceHolding(position, pieceStart);
    return {position, std::string(piece), static_cast<std::size_t>(position - pieceStart)};
  }

  void raiseInvalidCharacter(const Offender& bad) {
    const char c = bad.piece[bad.offset];
    endRunOn(kInvalidCharacter,
             {diag::Parameter::ofText(diag::protect(std::string_view(&c, 1))), unitParameter()},
             diag::InputRecord{bad.piece, diag::OffendingCharacter{bad.offset, bad.position}});
  }

  // Raises 173 for the first invalid character of the reading that the
  // token turned out to be, unless that was raised already. Let pass, the
  // later ones are mended without a diagnostic of their own, which the
  // ignore mode would not show either.
  void raiseFirstInvalid(StreamedSegment& segment, const std::optional<Offender>& bad) {
    if (!bad || segment.raisedAt == bad->position) return;
    segment.raisedAt = bad->position;
    raiseInvalidCharacter(*bad);
  }

  // Reads the segment that starts at position_ as it streams past. A
  // character invalid in both readings is raised at once (so a long run of
  // them is not read first): the first one of a count never comes after
  // that of a value.
  AfterCount streamSegment() {
    StreamedSegment segment;
    segment.start = position_;
    const InvalidAt countInvalid = [&](std::uint64_t position) {
      if (position - segment.start < kQuotedTokenChars)
        segment.countMends.push_back(static_cast<std::size_t>(position - segment.start));
      if (!segment.countBad) segment.countBad = offenderAt(position);
    };
    const InvalidAt valueInvalid = [&](std::uint64_t position) {
      if (position - segment.start < kQuotedTokenChars)
        segment.valueMends.push_back(static_cast<std::size_t>(position - segment.start));
      if (segment.valueBad) return;
      segment.valueBad = offenderAt(position);
      if (segment.countBad && segment.countBad->position == position)
        raiseFirstInvalid(segment, segment.valueBad);
    };
    for (;;) {
      // Only the pieces a later report may show are kept.
      tokenStart_ = segment.value.pendingFrom().value_or(position_);
      if (!has(position_)) {
        if (stopped_) return AfterCount::stop;
        break;
      }
      const char c = at(position_);
      if (c == ' ' || c == '\t' || c == ',' || c == '/') break;
      if (c == '*') return endStreamedCount(segment);
      if (segment.head.size() < kQuotedTokenChars) segment.head += c;
      segment.count.take(c, position_, countInvalid);
      segment.value.take(c, position_, valueInvalid);
      ++position_;
    }
    segment.value.finish(valueInvalid);
    endStreamedValue(segment);
    return AfterCount::stop;
  }

  AfterCount endStreamedCount(StreamedSegment& segment) {
    const std::uint64_t asterisk = position_;
    raiseFirstInvalid(segment, segment.countBad);
    const AfterCount after =
        afterCount(segment.count.result(), segment.mendedHead(segment.countMends),
                   asterisk - segment.start, asterisk);
    if (after == AfterCount::resume) position_ = asterisk + 1;
    return after;
  }

  void endStreamedValue(StreamedSegment& segment) {
    raiseFirstInvalid(segment, segment.valueBad);
    const ConversionResult result =
        convertMending(segment.value.equivalentToken(), numbers::kListInput, [](std::size_t) {});
    if (result.outcome == ConversionOutcome::outOfRange)
      endRunOn(kValueOutOfRange,
               {diag::Parameter::ofText(
                    quotedToken(segment.mendedHead(segment.valueMends), position_ - segment.start)),
                unitParameter()});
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
  bool longToken_ = false;  // the current token is read as it streams past
  const std::size_t heldTokenChars_;
  bool stopped_ = false;  // end of input or a failed read
  std::optional<float> value_;
};

}  // namespace

void readLatitude(platform::TextInput& input, int inputUnit, float& latitude) {
  LatitudeRead(input, inputUnit, latitude, kHeldTokenChars).run();
}

void readLatitudeHolding(platform::TextInput& input, int inputUnit, float& latitude,
                         std::size_t heldTokenChars) {
  LatitudeRead(input, inputUnit, latitude, heldTokenChars).run();
}

}  // namespace vexlo::console
