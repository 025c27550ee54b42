#pragma once
// Characters of small numbers, made at compile time, for the fast paths of
// the field editors. Each entry is a little block of characters read as one
// integer: the character at byte k stands at bits 8k to 8k + 7, so that on a
// little-endian machine a store of the integer writes the characters in
// order.
#include <array>
#include <cstdint>

namespace vexlo::report::digit_tables {

// The count of blocks of kSignedNumbers, and their width.
inline constexpr std::uint32_t kSmallNumbers = 1000;
inline constexpr int kNumberColumns = 8;

// kSignedNumbers[negative][n], n below 1000: n right-aligned in 8 columns,
// with a minus sign in front when negative ("     365", "      -0").
inline constexpr auto kSignedNumbers = [] {
  std::array<std::array<std::uint64_t, kSmallNumbers>, 2> table{};
  for (std::uint32_t negative = 0; negative < 2; ++negative) {
    for (std::uint32_t n = 0; n < kSmallNumbers; ++n) {
      char text[kNumberColumns];
      for (char& c : text) c = ' ';
      int at = kNumberColumns - 1;
      std::uint32_t rest = n;
      do {
        text[at--] = static_cast<char>('0' + rest % 10);
        rest /= 10;
      } while (rest != 0);
      if (negative != 0) text[at] = '-';
      std::uint64_t block = 0;
      for (int k = kNumberColumns - 1; k >= 0; --k)
        block = (block << 8) | static_cast<unsigned char>(text[k]);
      table[negative][n] = block;
    }
  }
  return table;
}();

// kPointAndThreeDigits[n], n below 1000: "." and n as three digits with
// leading zeros (".045").
inline constexpr auto kPointAndThreeDigits = [] {
  std::array<std::uint32_t, kSmallNumbers> table{};
  for (std::uint32_t n = 0; n < kSmallNumbers; ++n) {
    table[n] = static_cast<std::uint32_t>('.') | (('0' + n / 100) << 8) |
               (('0' + n / 10 % 10) << 16) | (('0' + n % 10) << 24);
  }
  return table;
}();

}  // namespace vexlo::report::digit_tables
