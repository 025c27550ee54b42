#pragma once
// Characters of small numbers, made at compile time, for the fast paths of
// the field editors. Each entry is a little block of characters read as one
// integer: the character at byte k stands at bits 8k to 8k + 7, so that on a
// little-endian machine a store of the integer writes the characters in
// order.
#include <array>
#include <cstdint>
#include <cstring>

namespace vexlo::numbers::digit_tables {

// The count of blocks of kSignedNumbers, and their width.
inline constexpr std::uint32_t kSmallNumbers = 1000;
inline constexpr int kNumberColumns = 8;

// kSignedNumbers[n] and kSignedNumbers[kNegative + n], n below 1000: n
// right-aligned in 8 columns, with a minus sign in front in the second half
// ("     365", "      -0").
inline constexpr std::uint32_t kNegative = 1024;
inline constexpr auto kSignedNumbers = [] {
  std::array<std::uint64_t, 2 * kNegative> table{};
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
      table[negative * kNegative + n] = block;
    }
  }
  return table;
}();

// The first `Count` characters of a block, stored at out.
template <int Count>
[[gnu::always_inline]] inline void storeCharacters(char* out, std::uint64_t block) {
  static_assert(Count >= 1 && Count <= 8);
  if constexpr (Count == 8) {
    std::memcpy(out, &block, 8);
  } else {
    if constexpr (Count >= 4) {
      const auto four = static_cast<std::uint32_t>(block);
      std::memcpy(out, &four, 4);
    }
    constexpr int kDone = Count >= 4 ? 4 : 0;
    if constexpr (Count - kDone >= 2) {
      const auto two = static_cast<std::uint16_t>(block >> (8 * kDone));
      std::memcpy(out + kDone, &two, 2);
    }
    if constexpr ((Count - kDone) % 2 != 0)
      out[Count - 1] = static_cast<char>(block >> (8 * (Count - 1)));
  }
}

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

}  // namespace vexlo::numbers::digit_tables
