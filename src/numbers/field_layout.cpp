/*
 * Places ready-made digits, or the words for infinities and NaNs, into exactly width characters
 * without a terminator. The space needed is worked out before anything is written, so a field is
 * either complete or all asterisks.
 */
#include "numbers/field_layout.h"

#include <cstring>

namespace vexlo::numbers {
namespace {

void fill(char* out, int count, char c) {
  for (int k = 0; k < count; ++k) out[k] = c;
}

}  // namespace

void fillAsterisks(char* out, int width) { fill(out, width, '*'); }

void layOutNumber(const DecimalDigits& digits, bool negative, int width, int decimals, char* out) {
  const int e = digits.exponent;
  // With 3 decimals, -0.004 has exponent -2 and keeps its sign, while -0.0004 has exponent -3,
  // shows only zeros and loses it.
  const bool sign = negative && (e > 0 || -e < decimals);
  const int whole = e > 0 ? e : 0;
  const int needed = (sign ? 1 : 0) + whole + 1 + decimals;
  if (needed > width) return fillAsterisks(out, width);
  // The zero before the point is optional and appears only if a column is left over.
  const bool leadingZero = e <= 0 && needed < width;
  const int blanks = width - needed - (leadingZero ? 1 : 0);

  fill(out, blanks, ' ');
  char* p = out + blanks;
  if (sign) *p++ = '-';
  if (leadingZero) *p++ = '0';
  // The digits of D, then zeros: the field never shows more than nine
  // significant digits.
  int next = 0;
  const auto digit = [&] { return next < digits.count ? digits.digits[next++] : '0'; };
  for (int k = 0; k < whole; ++k) *p++ = digit();
  *p++ = '.';
  // Zeros between the point and the first digit, at most decimals of them: 62 at exponent -1 gives
  // ".062".
  const int zeros = e >= 0 ? 0 : (-e < decimals ? -e : decimals);
  fill(p, zeros, '0');
  p += zeros;
  for (int k = zeros; k < decimals; ++k) *p++ = digit();
}

void layOutSpecial(bool negative, bool notANumber, int width, char* out) {
  const int length = negative ? 4 : 3;
  if (length > width) return fillAsterisks(out, width);
  fill(out, width, ' ');
  if (negative) *out++ = '-';
  std::memcpy(out, notANumber ? "NaN" : "Inf", 3);
}

}  // namespace vexlo::numbers
