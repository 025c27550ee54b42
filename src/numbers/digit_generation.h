#pragma once
// The digits of a single-precision value, step by step as this program has
// always made them. Every step is binary64 arithmetic rounded on its own, so
// the digits are those of a fixed procedure rather than of a correctly
// rounded conversion: the scaling into [0.1, 1) is not exact, and an exact
// tie is decided by where the scaled value lands.
//   0.0625 with 3 decimals gives 62 at exponent -1 (0.062),
//   0.1875 gives 188 at exponent 0 (0.188),
//   43.8125 gives 43813 at exponent 2 (the scaled value lies just above the
//   tie), 250475.6875 gives 250475687 at exponent 6 (just below it),
//   1234567.125 gives 123456713 at exponent 7: nine significant digits.
// Away from a tie the digits are the value correctly rounded.
#include <cstdint>

namespace vexlo::numbers {

// At most nine significant digits are ever made.
inline constexpr int kSignificantDigitLimit = 9;

// The rounded magnitude is 0.D x 10^exponent, D being count digits ('0' to
// '9'). When count is 0 the value shows no digit at all.
struct DecimalDigits {
  char digits[kSignificantDigitLimit];
  int count;
  int exponent;
};

// For a fixed-point field with `decimals` decimals (0 or more): as many
// digits as the field shows, at most nine. The value must be finite and not
// zero.
DecimalDigits fieldDigits(float value, int decimals);

// For the exponent form of a message: always nine digits. The value must be
// finite and not zero.
DecimalDigits nineDigits(float value);

}  // namespace vexlo::numbers
