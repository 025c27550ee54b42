#pragma once
// How the digits of a value become a fixed-point field: sign, leading zero,
// point, decimals, or asterisks when they do not fit; and where infinities
// and NaNs stand. Every field editor ends here, so each rule of the field's
// appearance lives in this one place.
//   0.5 with 3 decimals is "0.500" in width 5 and ".500" in width 4,
//   -0.5 is "-.500" in width 5 and "****" in width 4,
//   -infinity is "-Inf      " in width 10, NaN with its sign bit set
//   "-NaN      ".
#include "numbers/digit_generation.h"

namespace vexlo::numbers {

// Widths and decimals beyond this give a field of asterisks.
inline constexpr int kMaxWidth = 255;

void fillAsterisks(char* out, int width);

// A finite value of 0.D x 10^exponent, right-aligned in width columns with
// `decimals` decimals; positions past the digits of D show zeros (the
// significant-digit limit). A zero is the empty D at exponent 0 and is
// never negative. The minus sign stands only when a non-zero digit shows.
void layOutNumber(const DecimalDigits& digits, bool negative, int width, int decimals, char* out);

// "Inf" or "NaN", after a minus sign when negative, at the left end of the
// field, or asterisks when the text is longer than the field.
void layOutSpecial(bool negative, bool notANumber, int width, char* out);

}  // namespace vexlo::numbers
