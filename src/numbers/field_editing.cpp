/*
 * Edits values into fixed-width fields, trying the fast way first and falling back to the digit
 * procedure and layout. The string versions size a buffer and let the pointer versions fill it.
 */
#include "numbers/field_editing.h"

#include <bit>

#include "numbers/digit_generation.h"
#include "numbers/fixed_point_fast.h"

namespace vexlo::numbers {

void editFixedExactly(float value, int width, int decimals, char* out) {
  if (width <= 0) return;
  if (width > kMaxWidth || decimals < 0 || decimals > kMaxWidth) return fillAsterisks(out, width);
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  // Infinities, NaNs and zeros must be dealt with first, since fieldDigits requires a finite value
  // other than zero.
  if ((bits & 0x7F800000u) == 0x7F800000u)
    return layOutSpecial(negative, (bits & 0x007FFFFFu) != 0, width, out);
  // A zero shows no digit and never a sign.
  if ((bits & 0x7FFFFFFFu) == 0) return layOutNumber({{}, 0, 0}, false, width, decimals, out);
  layOutNumber(fieldDigits(value, decimals), negative, width, decimals, out);
}

void editFixed(float value, int width, int decimals, char* out) {
  // When the fast way declines, the full procedure writes the whole field.
  if (tryFastFixed(value, width, decimals, out)) return;
  editFixedExactly(value, width, decimals, out);
}

std::string editInteger(std::int32_t value, int width) {
  // A negative width becomes an empty string; cast directly to size_t it would ask for an enormous
  // one.
  std::string field(static_cast<std::size_t>(width > 0 ? width : 0), ' ');
  editInteger(value, width, field.data());
  return field;
}

std::string editFixed(float value, int width, int decimals) {
  std::string field(static_cast<std::size_t>(width > 0 ? width : 0), ' ');
  editFixed(value, width, decimals, field.data());
  return field;
}

}  // namespace vexlo::numbers
