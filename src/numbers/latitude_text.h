#pragma once
// A latitude text as vexlo-table takes it (a plain decimal number, see
// decimal_text.h) to the binary32 latitude the computation takes. The text
// goes through the conversion of vexlo's own latitude reader
// (token_conversion.h), so a station typed at vexlo's prompt and given to
// vexlo-table is the same station:
//   - only the first 10 significant digits count, later ones are dropped
//     without rounding ("1.0000000597" is 1.0, not the next single up);
//   - those digits are scaled by two powers of ten in binary64, each product
//     rounded, and the result is rounded once to binary32;
//   - "-0" is +0.0.
// A latitude lies between -90 and 90 after that rounding ("90.000001" is 90).
#include <string_view>

namespace vexlo::numbers {

enum class LatitudeProblem {
  none,
  notDecimal,  // not a plain decimal number
  outOfRange,  // beyond -90 or 90, or beyond what vexlo's reader takes
  tooSmall,    // not zero, but closer to it than any single
  // zero with an exponent beyond vexlo's reader ("0e5000"), which it
  // refuses like the magnitudes above
  exponentOutOfRange,
};

struct LatitudeReading {
  LatitudeProblem problem = LatitudeProblem::none;
  float value = 0.0f;  // when there is no problem
};

LatitudeReading readLatitude(std::string_view text);

// The same for any angle in degrees between -bound and bound (a longitude:
// 180); outOfRange then means beyond the bound.
LatitudeReading readDegrees(std::string_view text, float bound);

// What a message says after the quoted text, e.g. "not a plain decimal number".
std::string_view describe(LatitudeProblem problem);

}  // namespace vexlo::numbers
