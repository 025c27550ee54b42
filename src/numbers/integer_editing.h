#pragma once
// Integers right-aligned in fixed-width fields: a minus sign before the
// digits of a negative value, asterisks when they do not fit.
//   365 in width 5 is "  365", -1234 is "-1234", 123456 is "*****",
//   -2147483648 needs eleven columns.
#include <bit>
#include <cstdint>
#include <cstring>

#include "numbers/digit_tables.h"

namespace vexlo::numbers {

// Writes exactly width characters (none for a width of 0 or less).
void editInteger(std::int32_t value, int width, char* out);

// The same for a magnitude below 1000 in 4 to 8 columns, from a table; false
// for any other value.
template <int Width>
[[gnu::always_inline]] inline bool trySmallInteger(std::int32_t value, char* out) {
  static_assert(Width >= 4 && Width <= 8, "a sign and three digits, in one block");
  if constexpr (std::endian::native != std::endian::little) return false;
  const bool negative = value < 0;
  const std::uint32_t magnitude =
      negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  if (magnitude >= digit_tables::kSmallNumbers) return false;
  const std::uint32_t sign = negative ? digit_tables::kNegative : 0;
  digit_tables::storeCharacters<Width>(
      out, digit_tables::kSignedNumbers[sign + magnitude] >> (8 * (8 - Width)));
  return true;
}

}  // namespace vexlo::numbers
