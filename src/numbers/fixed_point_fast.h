#pragma once
// A shorter way to the fixed-point fields of the report, F10.3 and F11.3,
// and every F(w).3 from 10 to 16 columns wide. It gives exactly the
// characters of the step-by-step procedure (digit_generation.h with
// field_layout.h) or declines, and the caller then takes the procedure:
// NaNs, infinities, magnitudes of 100000 and more, and values next to a
// rounding boundary.
//
// Why it agrees: below 10^8 thousandths the value has at most five digits
// before the point, so the nine-digit limit is never reached and the
// procedure shows the value rounded to three decimals, n thousandths, with
// the point three digits from the right; the field always has room for
// the sign, the leading zero and the point. |v| x 1000 + 0.5 is exact in
// binary64 (a 24-bit significand times a 10-bit one), so its distance from
// the next rounding boundary is known exactly. The procedure's scaling and
// digit loop err by less than 10^-7 of the last digit; a value further than
// 1/1024 of a digit from the boundary rounds the same way, and an exact tie
// (which the procedure decides by its own rule) lies on the boundary. A
// value shows a minus sign exactly when it is negative and n is not zero.
// Every binary32 value has been run through F10.3 and F11.3 both ways
// (tests/numbers/exhaustive/fixed_point_proof_test.cpp).
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "numbers/digit_tables.h"

namespace vexlo::numbers {

template <int Width>
[[gnu::always_inline]] inline bool tryThreeDecimals(float value, char* out) {
  static_assert(Width >= 10 && Width <= 16, "five digits, sign, point and three decimals");
  if constexpr (std::endian::native != std::endian::little) return false;
  using digit_tables::kPointAndThreeDigits;
  using digit_tables::kSignedNumbers;
  constexpr int kWhole = Width - 4;  // columns before the point

  // |v| x 1024000 + 512: n thousandths, and in the low ten bits the 1024ths
  // of a thousandth past n. The product and the sum are exact.
  const double scaled = std::fabs(static_cast<double>(value)) * 1024000.0 + 512.0;
  if (!(scaled < 1024e8)) return false;
  const auto fixed = static_cast<std::int64_t>(scaled);
  if (((fixed + 1) & 1023) <= 1) return false;  // within 1/1024 of a rounding boundary
  const auto n = static_cast<std::uint32_t>(fixed >> 10);

  const std::uint32_t units = n / 1000;
  const std::uint32_t thousandths = n - units * 1000;
  // The sign bit, moved to where the negative half of the table starts; a
  // value that rounds to zero shows no sign.
  std::uint32_t sign = (std::bit_cast<std::uint32_t>(value) >> 21) & digit_tables::kNegative;
  if (n == 0) sign = 0;
  // The sign and the digits before the point, right-aligned in 8 columns.
  std::uint64_t whole;
  if (units < 1000) {
    whole = kSignedNumbers[sign + units];
  } else {
    const std::uint32_t high = units / 1000;  // below 100: three columns
    const std::uint32_t low = units - high * 1000;
    whole = (kSignedNumbers[sign + high] >> 24) |
            (static_cast<std::uint64_t>(kPointAndThreeDigits[low] >> 8) << 40);
  }
  if constexpr (kWhole <= 8) {
    digit_tables::storeCharacters<kWhole>(out, whole >> (8 * (8 - kWhole)));
  } else {
    std::memset(out, ' ', kWhole - 8);
    digit_tables::storeCharacters<8>(out + kWhole - 8, whole);
  }
  std::memcpy(out + kWhole, &kPointAndThreeDigits[thousandths], 4);
  return true;
}

// The same for a width and decimals known only at run time; false for every
// other field.
bool tryFastFixed(float value, int width, int decimals, char* out);

}  // namespace vexlo::numbers
