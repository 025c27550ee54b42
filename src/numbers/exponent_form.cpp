/*
 * Writes a float into a fixed 16-character field, taking sign and class from its bits and the
 * digits from nineDigits.
 */
#include "numbers/exponent_form.h"

#include <bit>
#include <cstdint>

#include "numbers/digit_generation.h"
#include "numbers/field_layout.h"

namespace vexlo::numbers {

std::string exponentForm(float value) {
  std::string field(kExponentFormWidth, ' ');
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  if ((bits & 0x7F800000u) == 0x7F800000u) {
    layOutSpecial(negative, (bits & 0x007FFFFFu) != 0, kExponentFormWidth, field.data());
    return field;
  }
  DecimalDigits digits{};
  // nineDigits does not accept zero, so its digits are set here; negative zero still gets its
  // minus sign below.
  if ((bits & 0x7FFFFFFFu) == 0) {
    digits.count = kSignificantDigitLimit;
    for (char& d : digits.digits) d = '0';
    digits.exponent = 0;
  } else {
    digits = nineDigits(value);
  }
  field[0] = negative ? '-' : ' ';
  field[1] = '0';
  field[2] = '.';
  field.replace(3, kSignificantDigitLimit, digits.digits, kSignificantDigitLimit);
  const int exponent = digits.exponent;
  const int magnitude = exponent < 0 ? -exponent : exponent;
  field[12] = 'E';
  field[13] = exponent < 0 ? '-' : '+';
  // Two digits are enough: with the 0.D form, binary32 exponents run from about -44 to 39.
  field[14] = static_cast<char>('0' + magnitude / 10);
  field[15] = static_cast<char>('0' + magnitude % 10);
  return field;
}

}  // namespace vexlo::numbers
