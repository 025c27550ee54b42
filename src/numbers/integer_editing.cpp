/*
 * Peels the decimal digits off the low end into a buffer, then copies them out in reverse behind
 * the padding blanks and the sign.
 */
#include "numbers/integer_editing.h"

#include "numbers/field_layout.h"

namespace vexlo::numbers {

void editInteger(std::int32_t value, int width, char* out) {
  if (width <= 0) return;
  // The magnitude of -2147483648 is 2147483648: ten digits at most.
  char digits[10];
  int count = 0;
  // Negating as unsigned avoids the signed overflow that -2147483648 would cause.
  std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  // Runs at least once, so 0 still gives a digit.
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  const int needed = count + (value < 0 ? 1 : 0);
  if (needed > width) return fillAsterisks(out, width);
  char* p = out;
  for (int k = needed; k < width; ++k) *p++ = ' ';
  if (value < 0) *p++ = '-';
  while (count > 0) *p++ = digits[--count];
}

}  // namespace vexlo::numbers
