// The page's build takes std::to_chars and std::from_chars of a double from
// web/compat.h: its text must be the native library's, digit for digit and
// in the same form, and what it reads the same value, end and error.
#include "../../web/compat.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <string_view>

namespace {

std::string native(double value) {
  char text[400];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string compat(double value) {
  char text[400];
  const std::to_chars_result result = vexlo::web::shortestToChars(text, text + sizeof text, value);
  EXPECT_EQ(result.ec, std::errc{});
  return std::string(text, result.ptr);
}

TEST(ShortestToChars, WritesWhatTheNativeLibraryWrites) {
  const double cases[] = {0.0,
                          -0.0,
                          1.0,
                          -1.5,
                          100.0,
                          0.001,
                          1e-5,
                          123456.0,
                          1e21,
                          1e22,
                          1e23,
                          9007199254740993.0,
                          123456789012345680.0,
                          4.35,
                          0.1 + 0.2,
                          std::numeric_limits<double>::denorm_min(),
                          std::numeric_limits<double>::min(),
                          std::numeric_limits<double>::max(),
                          -std::numeric_limits<double>::max()};
  for (const double value : cases) EXPECT_EQ(compat(value), native(value)) << value;
}

TEST(ShortestToChars, WritesWhatTheNativeLibraryWritesForRandomDoubles) {
  std::mt19937_64 random(20240601);
  for (int i = 0; i < 200000; ++i) {
    // Any bit pattern, decimals of a few places, and powers of two times an
    // integer (long integers written exactly in fixed form).
    double value = 0;
    switch (i % 3) {
      case 0:
        value = std::bit_cast<double>(random());
        break;
      case 1:
        value = static_cast<double>(random() % 100000000) / 1000.0 * (i % 2 ? -1 : 1);
        break;
      default:
        value =
            std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 200) - 150);
        break;
    }
    if (!std::isfinite(value)) continue;
    ASSERT_EQ(compat(value), native(value)) << std::hexfloat << value;
  }
}

TEST(ShortestToChars, RefusesARoomTooSmall) {
  char text[4];
  EXPECT_EQ(vexlo::web::shortestToChars(text, text + sizeof text, 12345.0).ec,
            std::errc::value_too_large);
}

// What a from_chars gave: its error, how much it read, the value's bits
// (the value passed in is a marker, so an untouched one shows).
struct Read {
  std::errc error;
  std::ptrdiff_t used;
  std::uint64_t bits;
  bool operator==(const Read&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Read& r) {
  return out << "{errc " << static_cast<int>(r.error) << ", used " << r.used << ", bits "
             << std::hex << r.bits << std::dec << "}";
}

constexpr double kMarker = 12345.0;

Read nativeRead(std::string_view text, std::chars_format format) {
  double value = kMarker;
  const std::from_chars_result r =
      std::from_chars(text.data(), text.data() + text.size(), value, format);
  return {r.ec, r.ptr - text.data(), std::bit_cast<std::uint64_t>(value)};
}

Read compatRead(std::string_view text, std::chars_format format) {
  double value = kMarker;
  const std::from_chars_result r =
      vexlo::web::charsToDouble(text.data(), text.data() + text.size(), value, format);
  return {r.ec, r.ptr - text.data(), std::bit_cast<std::uint64_t>(value)};
}

// NaN's payload under hex is libstdc++'s own (its bit 0 set, its sign lost);
// the page reads no hexadecimal, and a NaN is a quiet one with its sign.
bool hexNan(std::string_view text, std::chars_format format) {
  if (format != std::chars_format::hex) return false;
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  return text.size() >= 3 && (text[0] | 0x20) == 'n' && (text[1] | 0x20) == 'a' &&
         (text[2] | 0x20) == 'n';
}

constexpr std::chars_format kFormats[] = {std::chars_format::general, std::chars_format::fixed,
                                          std::chars_format::scientific, std::chars_format::hex};

TEST(CharsToDouble, ReadsWhatTheNativeLibraryReads) {
  const char* const cases[] = {
      // Plain numbers, a point at either end, signs, exponents of each form.
      "0", "-0", "1", "-1.5", "4.35", "0.1", ".5", "-.5e-3", "5.", "007.250", "1e5", "1E+5", "1e-5",
      "2.5e", "2.5e+", "2.5e-x", "1e5.5", "12abc", "1,5", "1.2.3",
      // What is no number at all.
      "", "-", ".", "-.", ".e5", "e5", "+1", "+", " 1", "\t1", "--1", "-+1", "abc", "x",
      // Hexadecimal: read as digits up to the 'x', or under hex without "0x".
      "0x10", "0X1p3", "1p3", "1.8p-2", "ff.8", "-A.Bp+4", "1e400", "0x", "p3",
      // Infinities and NaN as spelled, and what only begins like them.
      "inf", "INF", "-inf", "Infinity", "-INFINITY", "infin", "infinityx", "in", "-in", "nan",
      "NaN", "-nan", "nan()", "nan(abc_1)", "nan(a-b)", "nan(", "nan(x", "na",
      // The edges of the range: the largest, the first that rounds up to an
      // infinity, subnormals, the smallest, a half of it and below.
      "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308", "1e308",
      "1e309", "-1e400", "2.2250738585072014e-308", "2.2250738585072011e-308", "1e-320",
      "4.9406564584124654e-324", "3e-324", "2.4703282292062328e-324", "2.4703282292062327e-324",
      "2e-324", "1e-400", "-1e-400", "0e999999", "0.000e-999999", "1e99999999999999999999",
      "1e-99999999999999999999", "0x1p-1075", "1p-1074", "1p1024", "1p-1080", "0.0p99999",
      // Ties and long digit strings, which must be correctly rounded.
      "9007199254740993", "9007199254740993.0000000000000000000001",
      "0.1000000000000000055511151231257827", "0.1000000000000000055511151231257828",
      "2.00000000000000011102230246251565404236316680908203125",
      "2.00000000000000011102230246251565404236316680908203124",
      "123456789012345678901234567890123456789012345678901234567890e-30",
      "1.00000000000000000000000000000000000000000000000000000000000000000000000000000000001",
      "1fffffffffffff8", "1.fffffffffffff8p0", "1p+-6", "1p-+6", "1p++6", "1p--6", "1p+-"};
  for (const char* text : cases)
    for (const std::chars_format format : kFormats) {
      if (hexNan(text, format)) continue;
      EXPECT_EQ(compatRead(text, format), nativeRead(text, format))
          << '"' << text << "\" format " << static_cast<int>(format);
    }
}

TEST(CharsToDouble, ReadsWhatTheNativeLibraryReadsForRandomText) {
  std::mt19937_64 random(20240602);
  const char alphabet[] = "0123456789000.eE+-pPxXinfaIN(_)9";
  for (int i = 0; i < 300000; ++i) {
    std::string text;
    switch (i % 3) {
      case 0: {
        // Any double, written back as the shortest text or with 17 digits.
        const double value = std::bit_cast<double>(random());
        char buffer[64];
        if (i % 2) {
          text.assign(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
        } else {
          std::snprintf(buffer, sizeof buffer, "%.16e", value);
          text = buffer;
        }
        break;
      }
      case 1: {
        // A run of digits with a point and an exponent that may reach the
        // range's edges.
        const int digits = 1 + static_cast<int>(random() % 40);
        for (int d = 0; d < digits; ++d) text.push_back(static_cast<char>('0' + random() % 10));
        if (random() % 2) text.insert(random() % text.size(), 1, '.');
        if (random() % 3) {
          text += 'e';
          text += std::to_string(static_cast<int>(random() % 700) - 360);
        }
        if (random() % 4 == 0) text.insert(0, 1, '-');
        break;
      }
      default: {
        // Characters of the grammar in any order.
        const int size = static_cast<int>(random() % 12);
        for (int c = 0; c < size; ++c) text.push_back(alphabet[random() % (sizeof alphabet - 1)]);
        break;
      }
    }
    for (const std::chars_format format : kFormats) {
      if (hexNan(text, format)) continue;
      ASSERT_EQ(compatRead(text, format), nativeRead(text, format))
          << '"' << text << "\" format " << static_cast<int>(format);
    }
  }
}

}  // namespace
