#include "numbers/token_conversion.h"

#include <bit>

#include "numbers/powers_of_ten.h"
#include "numbers/token_grammar.h"

namespace vexlo::numbers {
namespace {

constexpr int kUsedDigits = 10;
constexpr std::int64_t kLargestExponentDigits = 4968;
// Exponent digits stop counting here: far past every limit, far from overflow.
constexpr std::int64_t kExponentCeiling = 1'000'000'000'000;
constexpr std::int64_t kLowestExponent = -45;
constexpr std::int64_t kHighestExponent = 39;

// Beyond these a double does not round to a finite nonzero single.
constexpr double kAboveLargest = std::bit_cast<double>(std::uint64_t{0x47EFFFFFF0000000});
constexpr double kAtMostHalfSmallest = std::bit_cast<double>(std::uint64_t{0x369FFFFFFE000000});

constexpr std::uint32_t kPositiveInfinity = 0x7F800000;
constexpr std::uint32_t kQuietNaN = 0x7FFFFFFF;
constexpr std::uint32_t kLargestFinite = 0x7F7FFFFF;
constexpr std::uint32_t kSignBit = 0x80000000;

char upper(char c) { return TokenGrammar::upper(c); }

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
  Scanner(std::string_view text, unsigned flags, std::string* allDigits,
          const InvalidCharacterHandler* mend)
      : text_(text), flags_(flags), allDigits_(allDigits), mend_(mend), grammar_(flags) {}

  TokenScan scan() {
    while (pos_ < text_.size()) {
      const char c = pos_ == mendedAt_ ? '0' : text_[pos_];
      if (grammar_.take(c, *this)) {
        ++pos_;
        continue;
      }
      if (special_) return result_;
      if (mend_ == nullptr) return invalidHere();
      (*mend_)(pos_);
      mendedAt_ = pos_;
    }
    return finish();
  }

 private:
  friend TokenGrammar;

  void takeMinus() { result_.token.negative = true; }
  void takeExponentMinus() { result_.token.exponentNegative = true; }

  // The whole token is the special value, or its first letter is invalid:
  // either way the letter is not taken.
  bool startsSpecial(char c) {
    const bool infinity = upper(c) == 'I';
    if (!equalsIgnoringCase(text_.substr(pos_ + 1), infinity ? "NF" : "AN")) return false;
    result_.token.kind = infinity ? ParsedToken::Kind::infinity : ParsedToken::Kind::nan;
    special_ = true;
    return false;
  }

  // Zeros before the first significant digit count for nothing.
  void takeIntegerDigit(char c) {
    ++mantissaDigits_;
    if (significantDigits_ > 0 || c != '0') {
      addSignificantDigit(c);
      ++integerDigits_;
    }
  }

  void takeFractionDigit(char c) {
    ++mantissaDigits_;
    if (significantDigits_ == 0 && c == '0') {
      ++fractionLeadingZeros_;
    } else {
      addSignificantDigit(c);
    }
  }

  void takeExponentDigit(char c) {
    if (exponent_ < kExponentCeiling) exponent_ = exponent_ * 10 + (c - '0');
  }

  bool allows(unsigned flag) const { return (flags_ & flag) != 0; }

  void addSignificantDigit(char c) {
    if (allDigits_ != nullptr) allDigits_->push_back(c);
    if (significantDigits_ < kUsedDigits) {
      result_.token.digits = result_.token.digits * 10 + static_cast<std::uint64_t>(c - '0');
      ++result_.token.digitCount;
    }
    ++significantDigits_;
  }

  TokenScan finish() {
    if (mantissaDigits_ == 0 && !allows(kAllowNoDigits)) return invalidHere();
    const bool exponentWithoutDigits = grammar_.part() == TokenPart::exponentLeading ||
                                       grammar_.part() == TokenPart::exponentAfterSign;
    if (exponentWithoutDigits && !allows(kAllowEmptyExponent)) return invalidHere();
    ParsedToken& token = result_.token;
    if (allDigits_ != nullptr) {
      while (!allDigits_->empty() && allDigits_->back() == '0') allDigits_->pop_back();
    }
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
  unsigned flags_;
  std::string* allDigits_;
  const InvalidCharacterHandler* mend_;
  std::size_t pos_ = 0;
  std::size_t mendedAt_ = std::string_view::npos;  // read as a "0"
  TokenGrammar grammar_;
  bool special_ = false;
  TokenScan result_;
  std::int64_t integerDigits_ = 0;
  std::int64_t fractionLeadingZeros_ = 0;
  std::int64_t significantDigits_ = 0;
  std::int64_t mantissaDigits_ = 0;  // every digit before the exponent
  std::int64_t exponent_ = 0;
};

std::uint32_t withSign(std::uint32_t bits, bool negative) {
  return negative ? (bits | kSignBit) : bits;
}

ConversionResult outOfRange(const ParsedToken& token, bool belowSmallest) {
  ConversionResult result;
  result.outcome = ConversionOutcome::outOfRange;
  result.bits = token.exponentNegative ? 0 : withSign(kLargestFinite, token.negative);
  result.belowSmallest = belowSmallest;
  return result;
}

ConversionResult converted(std::uint32_t bits) {
  ConversionResult result;
  result.bits = bits;
  return result;
}

}  // namespace

TokenScan scanToken(std::string_view token, unsigned flags, std::string* allDigits) {
  return Scanner(token, flags, allDigits, nullptr).scan();
}

ConversionResult toBinary32(const ParsedToken& token) {
  switch (token.kind) {
    case ParsedToken::Kind::infinity:
      return converted(withSign(kPositiveInfinity, token.negative));
    case ParsedToken::Kind::nan:
      return converted(withSign(kQuietNaN, token.negative));
    case ParsedToken::Kind::number:
      break;
  }
  const std::int64_t x = token.decimalExponent;
  if (token.exponentTooLarge) return outOfRange(token, x < 0);
  if (token.digitCount == 0) return converted(0);
  if (x < kLowestExponent) return outOfRange(token, true);
  if (x > kHighestExponent) return outOfRange(token, false);

  // e is at least 56 - 45 - 10 = 1 here, so div and mod need no care for sign.
  const std::int64_t e = x - token.digitCount + 56;
  const double scaled = static_cast<double>(token.digits) * kPowersOfTen[e % 14];
  const double v = scaled * kScalesByFourteen[e / 14];
  if (v > kAboveLargest) return outOfRange(token, false);
  if (v <= kAtMostHalfSmallest) return outOfRange(token, true);
  const float value = static_cast<float>(token.negative ? -v : v);
  return converted(std::bit_cast<std::uint32_t>(value));
}

ConversionResult convertToken(std::string_view token, unsigned flags) {
  const TokenScan scan = scanToken(token, flags);
  if (!scan.valid) {
    ConversionResult result;
    result.outcome = ConversionOutcome::invalidCharacter;
    result.badOffset = scan.badOffset;
    return result;
  }
  return toBinary32(scan.token);
}

ConversionResult convertMending(std::string_view token, unsigned flags,
                                const InvalidCharacterHandler& mend) {
  return toBinary32(Scanner(token, flags, nullptr, &mend).scan().token);
}

}  // namespace vexlo::numbers
