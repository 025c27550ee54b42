#include "numbers/token_conversion.h"

#include <bit>

#include "numbers/powers_of_ten.h"

namespace vexlo::numbers {
namespace {

constexpr int kUsedDigits = 10;
constexpr std::int64_t kLargestExponentDigits = 4968;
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

// Walks the token once, left to right, through the parts the grammar
// allows in order: leading run, integer part, fraction part, exponent part.
// The state at a character depends only on the characters before it, so a
// character that is mended into a "0" is read on from where it stands, and
// the outcome is that of reading the mended token from its start.
class Scanner {
 public:
  Scanner(std::string_view text, const InvalidCharacterHandler* mend) : text_(text), mend_(mend) {}

  TokenScan scan() {
    while (pos_ < text_.size()) {
      const char c = pos_ == mendedAt_ ? '0' : text_[pos_];
      if (!step(c)) {
        if (special_) return result_;
        if (mend_ == nullptr) return invalidHere();
        (*mend_)(pos_);
        mendedAt_ = pos_;
      }
    }
    return finish();
  }

 private:
  enum class Part {
    Leading,
    Integer,
    Fraction,
    ExponentLeading,
    ExponentAfterSign,
    ExponentDigits
  };

  // Takes c at pos_ and moves on; false, without moving, when c may not
  // stand here (or when the token turned out to be a special value).
  bool step(char c) {
    switch (part_) {
      case Part::Leading:
        if (isSign(c) || c == '0') {
          if (c == '-') result_.token.negative = true;
          return advance();
        }
        if (upper(c) == 'I') return special(ParsedToken::Kind::Infinity, "NF");
        if (upper(c) == 'N') return special(ParsedToken::Kind::NaN, "AN");
        if (isDigit(c)) return integerDigit(c);
        if (c == '.') return enter(Part::Fraction);
        if (isExponentLetter(c)) return enter(Part::ExponentLeading);
        return false;
      case Part::Integer:
        if (isDigit(c)) return integerDigit(c);
        if (c == '.') return enter(Part::Fraction);
        return exponentStart(c);
      case Part::Fraction:
        if (isDigit(c)) return fractionDigit(c);
        return exponentStart(c);
      case Part::ExponentLeading:
        if (c == '0') return advance();
        if (isSign(c)) return exponentSign(c);
        return exponentDigit(c);
      case Part::ExponentAfterSign:
        if (c == '0') return advance();
        return exponentDigit(c);
      case Part::ExponentDigits:
        return exponentDigit(c);
    }
    return false;
  }

  bool advance() {
    ++pos_;
    return true;
  }

  bool enter(Part part) {
    part_ = part;
    return advance();
  }

  // The whole token is the special value, or its first letter is invalid.
  bool special(ParsedToken::Kind kind, std::string_view rest) {
    if (!equalsIgnoringCase(text_.substr(pos_ + 1), rest)) return false;
    result_.token.kind = kind;
    special_ = true;
    return false;
  }

  bool integerDigit(char c) {
    part_ = Part::Integer;
    addSignificantDigit(c);
    ++integerDigits_;
    return advance();
  }

  bool fractionDigit(char c) {
    if (significantDigits_ == 0 && c == '0') {
      ++fractionLeadingZeros_;
    } else {
      addSignificantDigit(c);
    }
    return advance();
  }

  // After the integer or fraction digits: an exponent letter, or a sign
  // that stands for one.
  bool exponentStart(char c) {
    if (isExponentLetter(c)) return enter(Part::ExponentLeading);
    if (isSign(c)) return exponentSign(c);
    return false;
  }

  bool exponentSign(char c) {
    if (c == '-') result_.token.exponentNegative = true;
    return enter(Part::ExponentAfterSign);
  }

  bool exponentDigit(char c) {
    if (!isDigit(c)) return false;
    part_ = Part::ExponentDigits;
    // Stops growing once past the limit, so any length of digits is safe.
    if (exponent_ <= kLargestExponentDigits) exponent_ = exponent_ * 10 + (c - '0');
    return advance();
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
    token.exponentTooLarge = exponent_ > kLargestExponentDigits;
    while (token.digitCount > 0 && token.digits % 10 == 0) {
      token.digits /= 10;
      --token.digitCount;
    }
    const std::int64_t exponent = token.exponentNegative ? -exponent_ : exponent_;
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
  const InvalidCharacterHandler* mend_;
  std::size_t pos_ = 0;
  std::size_t mendedAt_ = std::string_view::npos;  // read as a "0"
  Part part_ = Part::Leading;
  bool special_ = false;
  TokenScan result_;
  std::int64_t integerDigits_ = 0;
  std::int64_t fractionLeadingZeros_ = 0;
  std::int64_t significantDigits_ = 0;
  std::int64_t exponent_ = 0;
};

std::uint32_t withSign(std::uint32_t bits, bool negative) {
  return negative ? (bits | kSignBit) : bits;
}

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

TokenScan scanToken(std::string_view token) { return Scanner(token, nullptr).scan(); }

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
  if (token.digitCount == 0) return converted(0);
  const std::int64_t x = token.decimalExponent;
  if (x < kLowestExponent || x > kHighestExponent) return outOfRange(token);

  // e is at least 56 - 45 - 10 = 1 here, so div and mod need no care for sign.
  const std::int64_t e = x - token.digitCount + 56;
  const double scaled = static_cast<double>(token.digits) * kPowersOfTen[e % 14];
  const double v = scaled * kScalesByFourteen[e / 14];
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

}  // namespace vexlo::numbers

namespace vexlo::numbers {

ConversionResult convertMending(std::string_view token, const InvalidCharacterHandler& mend) {
  return toBinary32(Scanner(token, &mend).scan().token);
}

}  // namespace vexlo::numbers
