#pragma once
// What the C++ library of Debian's emscripten lacks of C++20, for the page's
// build alone: std::bit_cast, from the compiler's builtin, and std::to_chars
// of a double in its shortest form, from printf's correctly rounded digits.
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace vexlo::web {

// The shortest digits that read back as `value` (finite), laid out as
// std::to_chars(first, last, value) does: fixed or exponent form, whichever
// is shorter, fixed on a tie; an integer in fixed form has its exact digits.
inline std::to_chars_result shortestToChars(char* first, char* last, double value) {
  char text[40];
  int precision = 0;
  for (; precision < 17; ++precision) {
    std::snprintf(text, sizeof text, "%.*e", precision, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  // "-d.ddde-XX": the sign, the digits without trailing zeros, the exponent.
  const char* p = text;
  const bool negative = *p == '-';
  if (negative) ++p;
  char digits[20];
  int count = 0;
  for (; *p != 'e'; ++p)
    if (*p != '.') digits[count++] = *p;
  const int exponent = std::atoi(p + 1);
  while (count > 1 && digits[count - 1] == '0') --count;
  if (count == 1 && digits[0] == '0') {
    char out[3] = {'-', '0'};
    const int size = negative ? 2 : 1;
    if (last - first < size) return {last, std::errc::value_too_large};
    std::memcpy(first, negative ? out : out + 1, static_cast<std::size_t>(size));
    return {first + size, std::errc{}};
  }
  char fixed[400];
  int fixedSize = 0;
  if (negative) fixed[fixedSize++] = '-';
  if (exponent >= count - 1) {
    // An integer: its exact digits, as printf's %.0f gives them.
    fixedSize = std::snprintf(fixed, sizeof fixed, "%.0f", value);
  } else if (exponent >= 0) {
    for (int i = 0; i <= exponent || i < count; ++i) {
      if (i == exponent + 1) fixed[fixedSize++] = '.';
      fixed[fixedSize++] = i < count ? digits[i] : '0';
    }
  } else {
    fixed[fixedSize++] = '0';
    fixed[fixedSize++] = '.';
    for (int i = 1; i < -exponent; ++i) fixed[fixedSize++] = '0';
    for (int i = 0; i < count; ++i) fixed[fixedSize++] = digits[i];
  }
  char scientific[40];
  int scientificSize = 0;
  if (negative) scientific[scientificSize++] = '-';
  scientific[scientificSize++] = digits[0];
  if (count > 1) scientific[scientificSize++] = '.';
  for (int i = 1; i < count; ++i) scientific[scientificSize++] = digits[i];
  scientificSize += std::snprintf(scientific + scientificSize, 8, "e%c%02d",
                                  exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
  const char* chosen = fixedSize <= scientificSize ? fixed : scientific;
  const int size = fixedSize <= scientificSize ? fixedSize : scientificSize;
  if (last - first < size) return {last, std::errc::value_too_large};
  std::memcpy(first, chosen, static_cast<std::size_t>(size));
  return {first + size, std::errc{}};
}

}  // namespace vexlo::web

#ifdef __EMSCRIPTEN__
namespace std {
#ifndef __cpp_lib_bit_cast
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
#endif
// libc++ declares the floating-point overloads deleted until it has them.
inline to_chars_result to_chars(char* first, char* last, double value) {
  return vexlo::web::shortestToChars(first, last, value);
}
}  // namespace std
#endif
