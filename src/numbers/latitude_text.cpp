/*
 * Turns a text into a binary32 angle through three tests in order: the scan must accept the token,
 * the conversion must succeed, and the rounded value must lie within the bound. The first test
 * that fails decides the problem reported, and the value is then 0. Latitudes take the same path
 * with a bound of 90.
 */
#include "numbers/latitude_text.h"

#include <bit>

#include "numbers/token_conversion.h"

namespace vexlo::numbers {
namespace {

LatitudeReading problem(LatitudeProblem p) { return {p, 0.0f}; }

}  // namespace

LatitudeReading readLatitude(std::string_view text) { return readDegrees(text, 90.0f); }

LatitudeReading readDegrees(std::string_view text, float bound) {
  const TokenScan scan = scanToken(text, kPlainDecimal);
  if (!scan.valid) return problem(LatitudeProblem::notDecimal);
  const ConversionResult converted = toBinary32(scan.token);
  if (converted.outcome != ConversionOutcome::converted) {
    // Only an exponent past vexlo's reader refuses a zero.
    if (scan.token.digitCount == 0) return problem(LatitudeProblem::exponentOutOfRange);
    return problem(converted.belowSmallest ? LatitudeProblem::tooSmall
                                           : LatitudeProblem::outOfRange);
  }
  const float value = std::bit_cast<float>(converted.bits);
  // The bound itself is accepted on either side: with 90, both 90 and -90 pass.
  if (value < -bound || value > bound) return problem(LatitudeProblem::outOfRange);
  return {LatitudeProblem::none, value};
}

std::string_view describe(LatitudeProblem p) {
  switch (p) {
    case LatitudeProblem::none:
      break;
    case LatitudeProblem::notDecimal:
      return "not a plain decimal number";
    case LatitudeProblem::outOfRange:
      return "not between -90 and 90";
    case LatitudeProblem::tooSmall:
      return "too close to zero for a single-precision number";
    case LatitudeProblem::exponentOutOfRange:
      return "exponent out of range";
  }
  // Reached for none, which has no message.
  return "";
}

}  // namespace vexlo::numbers
