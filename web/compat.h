#pragma once
// What the C++ library of Debian's emscripten lacks of C++20, for the page's
// build alone: std::bit_cast, from the compiler's builtin; std::to_chars of
// a double in its shortest form, from printf's correctly rounded digits; and
// std::from_chars of a double, from strtod's correctly rounded value.
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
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

namespace detail {

inline bool startsWithNoCase(const char* first, const char* last, const char* word) {
  for (; *word != '\0'; ++first, ++word)
    if (first == last || std::tolower(static_cast<unsigned char>(*first)) != *word) return false;
  return true;
}

// Where the digits from `first` end, and whether one of them is not zero.
inline const char* digitsEnd(const char* first, const char* last, bool hex, bool& nonzero) {
  for (; first != last; ++first) {
    const unsigned char c = static_cast<unsigned char>(*first);
    if (!(hex ? std::isxdigit(c) : std::isdigit(c))) break;
    nonzero = nonzero || c != '0';
  }
  return first;
}

}  // namespace detail

// std::from_chars(first, last, value, format) as GCC's libstdc++ reads a
// double: an optional '-' (no '+', no white space), then "inf", "infinity"
// or "nan" with an optional "(letters, digits, _)" in any case, or digits
// with an optional point (hexadecimal ones without "0x" under hex, with a
// 'p' exponent); an exponent optional under general, required under
// scientific, not read under fixed. The longest such beginning is read, to
// the nearest double (under hex, libstdc++ also takes "+-" in the exponent
// for a minus); one that rounds to an infinity, or to zero from
// digits not all zero, is out of range and leaves `value` as it was.
inline std::from_chars_result charsToDouble(const char* first, const char* last, double& value,
                                            std::chars_format format = std::chars_format::general) {
  const bool hex = format == std::chars_format::hex;
  const char* p = first;
  const bool negative = p != last && *p == '-';
  if (negative) ++p;
  if (detail::startsWithNoCase(p, last, "inf")) {
    p += detail::startsWithNoCase(p, last, "infinity") ? 8 : 3;
    value = negative ? -std::numeric_limits<double>::infinity()
                     : std::numeric_limits<double>::infinity();
    return {p, std::errc{}};
  }
  if (detail::startsWithNoCase(p, last, "nan")) {
    p += 3;
    if (p != last && *p == '(') {
      const char* q = p + 1;
      while (q != last && (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_')) ++q;
      if (q != last && *q == ')') p = q + 1;
    }
    value = std::copysign(std::numeric_limits<double>::quiet_NaN(), negative ? -1.0 : 1.0);
    return {p, std::errc{}};
  }
  bool nonzero = false;
  const char* end = detail::digitsEnd(p, last, hex, nonzero);
  const bool whole = end != p;
  bool fraction = false;
  if (end != last && *end == '.') {
    const char* after = detail::digitsEnd(end + 1, last, hex, nonzero);
    fraction = after != end + 1;
    end = after;
  }
  if (!whole && !fraction) return {first, std::errc::invalid_argument};
  const char mark = hex ? 'p' : 'e';
  bool exponent = false;
  bool plusMinus = false;
  const char* markAt = end;
  if (format != std::chars_format::fixed && end != last &&
      std::tolower(static_cast<unsigned char>(*end)) == mark) {
    const char* q = end + 1;
    // libstdc++'s hexadecimal exponent also takes "+-" for '-'.
    plusMinus = hex && last - q >= 2 && q[0] == '+' && q[1] == '-';
    if (plusMinus)
      q += 2;
    else if (q != last && (*q == '+' || *q == '-'))
      ++q;
    bool ignored = false;
    const char* digits = detail::digitsEnd(q, last, false, ignored);
    if (digits != q) {
      end = digits;
      exponent = true;
    }
  }
  if (format == std::chars_format::scientific && !exponent)
    return {first, std::errc::invalid_argument};
  // strtod reads only what was found above, from a string of its own.
  std::string text = hex ? (negative ? "-0x" : "0x") : (negative ? "-" : "");
  const char* plus = exponent && plusMinus ? markAt + 1 : end;
  text.append(negative ? first + 1 : first, plus);
  if (plus != end) text.append(plus + 1, end);
  const double read = std::strtod(text.c_str(), nullptr);
  if (std::isinf(read) || (read == 0 && nonzero)) return {end, std::errc::result_out_of_range};
  value = read;
  return {end, std::errc{}};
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
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format format = chars_format::general) {
  return vexlo::web::charsToDouble(first, last, value, format);
}
}  // namespace std
#endif
