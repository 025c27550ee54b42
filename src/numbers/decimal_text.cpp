/*
 * Scans text under the kPlainDecimal rules of scanToken and repacks the token as a DecimalText; an
 * invalid scan gives nullopt, discarding any digits collected.
 */
#include "numbers/decimal_text.h"

#include "numbers/token_conversion.h"

namespace vexlo::numbers {

std::optional<DecimalText> scanDecimal(std::string_view text) {
  DecimalText number;
  const TokenScan scan = scanToken(text, kPlainDecimal, &number.digits);
  if (!scan.valid) return std::nullopt;
  number.negative = scan.token.negative;
  number.exponent = scan.token.decimalExponent;
  number.hugeExponent = scan.token.exponentTooLarge;
  return number;
}

}  // namespace vexlo::numbers
