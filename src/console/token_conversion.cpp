/*
 * Turns the text of one numeric token into the bits of a single precision float, or into an
 * outcome telling why it could not. A one-pass scanner reduces the text to a kind, a sign, up to
 * ten significant digits and a decimal exponent, its steps sharing one cursor. Only a valid scan
 * goes on to the arithmetic, which scales the digits in double, checks the range and then narrows.
 */
#include "console/token_conversion.h"

#include <bit>

#include "report/powers_of_ten.h"

namespace vexlo::console {
namespace {

// Later digits are dropped without rounding. Ten digits stay below 2^53, so a double holds them
// exactly before scaling.
constexpr int kUsedDigits = 10;
constexpr std::int64_t kLargestExponentDigits = 4968;
// Bounds on x when the value is read as 0.ddd times 10^x: 3.4E38 is 0.34E39, so its x is 39. This
// coarse filter also keeps the table indexes in toBinary32 bounded.
constexpr std::int64_t kLowestExponent = -45;
constexpr std::int64_t kHighestExponent = 39;

// Beyond these a double does not round to a finite nonzero single.
constexpr double kAboveLargest = std::bit_cast<double>(std::uint64_t{0x47EFFFFFF0000000});
constexpr double kAtMostHalfSmallest = std::bit_cast<double>(std::uint64_t{0x369FFFFFFE000000});

constexpr std::uint32_t kPositiveInfinity = 0x7F800000;
constexpr std::uint32_t kQuietNaN = 0x7FFFFFFF;
constexpr std::uint32_t kLargestFinite = 0x7F7FFFFF;
constexpr std::uint32_t kSignBit = 0x80000000;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSign(char c) { return c == '+' || c == '-'; }

bool isExponentLetter(char c) {
  switch (c) {
    case 'D':
    case 'd':
    case 'E':
    case 'e':
    case 'Q':
    case 'q':
      return true;
    default:
      return false;
  }
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalsIgnoringCase(std::string_view text, std::string_view upperCase) {
  if (text.size() != upperCase.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (upper(text[i]) != upperCase[i]) return false;
  }
  return true;
}

// Walks the token once, left to right, in the order the grammar allows:
// leading run, integer part, fraction part, exponent part.
class Scanner {
 public:
  // Keeps a view of the text and state that is never reset, so one Scanner serves one scan().
  explicit Scanner(std::string_view text) : text_(text) {}

  TokenScan scan() {
    skipLeadingRun();
    // An empty token, or one of signs and zeros alone, is a valid zero.
    if (atEnd()) return finish();
    const char c = text_[pos_];
    if (upper(c) == 'I') return special(ParsedToken::Kind::Infinity, "NF");
    if (upper(c) == 'N') return special(ParsedToken::Kind::NaN, "AN");
    if (isDigit(c)) return integerPart();
    if (c == '.') return fractionPart();
    if (isExponentLetter(c)) return exponentAfterLetter();
    return invalidHere();
  }

 private:
  bool atEnd() const { return pos_ == text_.size(); }

  void skipLeadingRun() {
    while (!atEnd() && (isSign(text_[pos_]) || text_[pos_] == '0')) {
      // One minus anywhere in the run is enough; a later plus does not undo it, so -+07 is
      // negative.
      if (text_[pos_] == '-') result_.token.negative = true;
      ++pos_;
    }
  }

  TokenScan special(ParsedToken::Kind kind, std::string_view rest) {
    // The cursor stays on the first letter, so -INX reports offset 1. INFINITY fails too, because
    // the lengths must match.
    if (!equalsIgnoringCase(text_.substr(pos_ + 1), rest)) return invalidHere();
    result_.token.kind = kind;
    return result_;
  }

  TokenScan integerPart() {
    while (!atEnd() && isDigit(text_[pos_])) {
      addSignificantDigit(text_[pos_]);
      ++integerDigits_;
      ++pos_;
    }
    if (atEnd()) return finish();
    if (text_[pos_] == '.') return fractionPart();
    return exponentOrInvalid();
  }

  TokenScan fractionPart() {
    ++pos_;  // the point
    while (!atEnd() && isDigit(text_[pos_])) {
      if (significantDigits_ == 0 && text_[pos_] == '0') {
        ++fractionLeadingZeros_;
      } else {
        addSignificantDigit(text_[pos_]);
      }
      ++pos_;
    }
    if (atEnd()) return finish();
    return exponentOrInvalid();
  }

  TokenScan exponentOrInvalid() {
    const char c = text_[pos_];
    if (isExponentLetter(c)) return exponentAfterLetter();
    if (isSign(c)) return exponentAfterSign();
    return invalidHere();
  }

  TokenScan exponentAfterLetter() {
    ++pos_;
    // Zeros may precede the sign, so 1E0+5 reads as 1E+5. A bare 1E has exponent zero.
    skipZeros();
    if (!atEnd() && isSign(text_[pos_])) return exponentAfterSign();
    return exponentDigits();
  }

  // Also reached without a letter: 1-5 reads as 1E-5.
  TokenScan exponentAfterSign() {
    if (text_[pos_] == '-') result_.token.exponentNegative = true;
    ++pos_;
    skipZeros();
    return exponentDigits();
  }

  TokenScan exponentDigits() {
    while (!atEnd() && isDigit(text_[pos_])) {
      // Stops growing once past the limit, so any length of digits is safe.
      if (exponent_ <= kLargestExponentDigits) exponent_ = exponent_ * 10 + (text_[pos_] - '0');
      ++pos_;
    }
    // Tested before the size limit, so 1E99999x counts as an invalid character, not as out of
    // range.
    if (!atEnd()) return invalidHere();
    result_.token.exponentTooLarge = exponent_ > kLargestExponentDigits;
    return finish();
  }

  void skipZeros() {
    while (!atEnd() && text_[pos_] == '0') ++pos_;
  }

  void addSignificantDigit(char c) {
    if (significantDigits_ < kUsedDigits) {
      result_.token.digits = result_.token.digits * 10 + static_cast<std::uint64_t>(c - '0');
      ++result_.token.digitCount;
    }
    ++significantDigits_;
  }

  TokenScan finish() {
    ParsedToken& token = result_.token;
    // The first kept digit is never zero, so this ends. 1500 becomes digits 15, count 2, while
    // decimalExponent stays 4: 15 * 10^(4-2).
    while (token.digitCount > 0 && token.digits % 10 == 0) {
      token.digits /= 10;
      --token.digitCount;
    }
    const std::int64_t exponent = token.exponentNegative ? -exponent_ : exponent_;
    // .00123 gives digits 123, count 3 and decimalExponent -2: 123 * 10^(-2-3).
    const std::int64_t zerosAfterPoint = integerDigits_ == 0 ? fractionLeadingZeros_ : 0;
    token.decimalExponent = integerDigits_ - zerosAfterPoint + exponent;
    return result_;
  }

  TokenScan invalidHere() {
    result_.valid = false;
    result_.badOffset = pos_;
    return result_;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  TokenScan result_;
  std::int64_t integerDigits_ = 0;
  std::int64_t fractionLeadingZeros_ = 0;
  std::int64_t significantDigits_ = 0;
  std::int64_t exponent_ = 0;
};

std::uint32_t withSign(std::uint32_t bits, bool negative) {
  return negative ? (bits | kSignBit) : bits;
}

// The sign of the written exponent picks the value: a negative one gives +0.0, dropping the
// token's sign; otherwise the largest finite single keeps it, so -1E40 gives 0xFF7FFFFF.
ConversionResult outOfRange(const ParsedToken& token) {
  ConversionResult result;
  result.outcome = ConversionOutcome::OutOfRange;
  result.bits = token.exponentNegative ? 0 : withSign(kLargestFinite, token.negative);
  return result;
}

ConversionResult converted(std::uint32_t bits) {
  ConversionResult result;
  result.bits = bits;
  return result;
}

}  // namespace

TokenScan scanToken(std::string_view token) { return Scanner(token).scan(); }

ConversionResult toBinary32(const ParsedToken& token) {
  switch (token.kind) {
    case ParsedToken::Kind::Infinity:
      return converted(withSign(kPositiveInfinity, token.negative));
    case ParsedToken::Kind::NaN:
      return converted(withSign(kQuietNaN, token.negative));
    case ParsedToken::Kind::Number:
      break;
  }
  if (token.exponentTooLarge) return outOfRange(token);
  // Zero loses its sign, so -0 gives +0.0. Testing it before the range of x lets 0E100 be zero.
  if (token.digitCount == 0) return converted(0);
  const std::int64_t x = token.decimalExponent;
  if (x < kLowestExponent || x > kHighestExponent) return outOfRange(token);

  // e is at least 56 - 45 - 10 = 1 here, so div and mod need no care for sign.
  const std::int64_t e = x - token.digitCount + 56;
  // The 56 added to e is taken back by the second table, whose entry k must stand for 10^(14k-56).
  // For 12.5, digits are 125, count 3, x 2 and e 55: 125 * 10^13 * 10^-14. The largest e is 39 - 1
  // + 56 = 94, so k reaches 6.
  const double scaled = static_cast<double>(token.digits) * report::kPowersOfTen[e % 14];
  const double v = scaled * report::kScalesByFourteen[e / 14];
  if (v > kAboveLargest || v <= kAtMostHalfSmallest) return outOfRange(token);
  const float value = static_cast<float>(token.negative ? -v : v);
  return converted(std::bit_cast<std::uint32_t>(value));
}

ConversionResult convertToken(std::string_view token) {
  const TokenScan scan = scanToken(token);
  if (!scan.valid) {
    ConversionResult result;
    result.outcome = ConversionOutcome::InvalidCharacter;
    result.badOffset = scan.badOffset;
    return result;
  }
  return toBinary32(scan.token);
}

}  // namespace vexlo::console
