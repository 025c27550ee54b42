#include "numbers/decimal_text.h"

namespace vexlo::numbers {
namespace {

constexpr std::int64_t kLargestExponentDigits = 4968;
// Exponent digits stop counting here: far past every limit, far from overflow.
constexpr std::int64_t kExponentCeiling = 1'000'000'000'000;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  std::optional<DecimalText> scan() {
    if (!atEnd() && (peek() == '+' || peek() == '-')) result_.negative = next() == '-';
    const std::size_t mantissaDigits = integerPart() + fractionPart();
    if (mantissaDigits == 0) return std::nullopt;
    if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
      next();
      if (!exponentPart()) return std::nullopt;
    }
    if (!atEnd()) return std::nullopt;
    finish();
    return result_;
  }

 private:
  bool atEnd() const { return pos_ == text_.size(); }
  char peek() const { return text_[pos_]; }
  char next() { return text_[pos_++]; }

  // Returns how many digits it read.
  std::size_t integerPart() {
    const std::size_t start = pos_;
    while (!atEnd() && isDigit(peek())) {
      const char c = next();
      if (c != '0' || !result_.digits.empty()) {
        result_.digits += c;
        ++integerDigits_;
      }
    }
    return pos_ - start;
  }

  std::size_t fractionPart() {
    if (atEnd() || peek() != '.') return 0;
    next();
    const std::size_t start = pos_;
    while (!atEnd() && isDigit(peek())) {
      const char c = next();
      if (c == '0' && result_.digits.empty()) {
        ++zerosAfterPoint_;
      } else {
        result_.digits += c;
      }
    }
    return pos_ - start;
  }

  bool exponentPart() {
    bool negative = false;
    if (!atEnd() && (peek() == '+' || peek() == '-')) negative = next() == '-';
    const std::size_t start = pos_;
    std::int64_t value = 0;
    while (!atEnd() && isDigit(peek())) {
      const int digit = next() - '0';
      if (value < kExponentCeiling) value = value * 10 + digit;
    }
    if (pos_ == start) return false;
    result_.hugeExponent = value > kLargestExponentDigits;
    exponentValue_ = negative ? -value : value;
    return true;
  }

  void finish() {
    std::string& digits = result_.digits;
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    const std::int64_t leadingZeros = integerDigits_ == 0 ? zerosAfterPoint_ : 0;
    result_.exponent = integerDigits_ - leadingZeros + exponentValue_;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  DecimalText result_;
  std::int64_t integerDigits_ = 0;
  std::int64_t zerosAfterPoint_ = 0;
  std::int64_t exponentValue_ = 0;
};

}  // namespace

std::optional<DecimalText> scanDecimal(std::string_view text) { return Scanner(text).scan(); }

}  // namespace vexlo::numbers
