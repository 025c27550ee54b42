#include "numbers/digit_generation.h"

#include <algorithm>
#include <bit>

#include "numbers/powers_of_ten.h"

namespace vexlo::numbers {
namespace {

// Half a unit of the u-th digit after the point.
constexpr double kHalfUnit[10] = {5e-1, 5e-2, 5e-3, 5e-4, 5e-5, 5e-6, 5e-7, 5e-8, 5e-9, 5e-10};

constexpr int kExpandedDigits = 16;

int truncateToInt(double v) { return static_cast<int>(v); }

// The binary exponent; a subnormal is first scaled by 2^25 in single
// precision.
int binaryExponent(std::uint32_t bits, float magnitude) {
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  if (biased != 0) return biased - 127;
  const float scaled = static_cast<float>(static_cast<double>(magnitude) * 33554432.0);
  return static_cast<int>((std::bit_cast<std::uint32_t>(scaled) >> 23) & 0xFF) - 152;
}

// True when the remainder is so close to one that its next digit, taken in
// single precision, would be ten: the digits before it must carry.
bool remainderCarries(double remainder) {
  return truncateToInt(static_cast<double>(static_cast<float>(remainder * 10.0))) == 10;
}

// Adds one to the last digit that is not a 9 and zeroes the ones after it;
// nothing changes when every digit is a 9.
template <typename Digit>
void carryInto(Digit* digits, int count, Digit zero) {
  for (int i = count - 1; i >= 0; --i) {
    if (digits[i] != zero + 9) {
      ++digits[i];
      for (int j = i + 1; j < count; ++j) digits[j] = zero;
      return;
    }
  }
}

// Whether the scaled value x, keeping u digits, is rounded up by half a
// unit. Only an exact tie in its sixteen-digit expansion is left alone, and
// only towards an even digit u, or with nothing kept at exponent 0.
bool roundsUp(double x, int u, int h) {
  int expanded[kExpandedDigits];
  double remainder = 0.0;
  double y = x;
  for (int i = 0; i < kExpandedDigits; ++i) {
    y = y * 10.0;
    expanded[i] = truncateToInt(y);
    y = y - expanded[i];
    if (i == kSignificantDigitLimit - 1) remainder = y;
  }
  if (remainderCarries(remainder)) carryInto(expanded, kExpandedDigits, 0);

  bool tie = expanded[u] == 5;
  for (int i = u + 1; tie && i < kExpandedDigits; ++i) tie = expanded[i] == 0;
  if (!tie) return true;
  if (u > 0) return expanded[u - 1] % 2 != 0;
  return h != 0;
}

enum class Kept { forField, nineDigits };

DecimalDigits generate(float value, int decimals, Kept kept) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value) & 0x7FFFFFFFu;
  const float magnitude = std::bit_cast<float>(bits);

  // A decimal exponent estimate, and the magnitude scaled to about [0.1, 1).
  int h = truncateToInt(binaryExponent(bits, magnitude) * 0.301029995664);
  const int s = 56 - h;
  const int m = truncateToInt(s * 0.07142857142857142);
  double x = (kPowersOfTen[s - 14 * m] * kScalesByFourteen[m]) * static_cast<double>(magnitude);
  for (int k = 0; k < 2 && x >= 1.0; ++k) {
    x = x * 0.1;
    ++h;
  }

  int u = kept == Kept::nineDigits ? kSignificantDigitLimit
                                   : std::min(h + decimals, kSignificantDigitLimit);
  if (u >= 0) {
    if (roundsUp(x, u, h)) x = x + kHalfUnit[u];
    if (x >= 1.0) {
      ++h;
      x = x * 0.1;
      if (kept == Kept::forField) u = std::min(u + 1, kSignificantDigitLimit);
    }
  }

  DecimalDigits result{};
  result.count = std::max(u, 0);
  result.exponent = h;
  for (int k = 0; k < result.count; ++k) {
    x = x * 10.0;
    const int digit = truncateToInt(x);
    x = x - digit;
    result.digits[k] = static_cast<char>('0' + digit);
  }
  if (result.count > 0 && remainderCarries(x)) carryInto(result.digits, result.count, '0');
  return result;
}

}  // namespace

DecimalDigits fieldDigits(float value, int decimals) {
  return generate(value, decimals, Kept::forField);
}

DecimalDigits nineDigits(float value) { return generate(value, 0, Kept::nineDigits); }

}  // namespace vexlo::numbers
