// The page's build takes std::to_chars of a double from web/compat.h: its
// text must be the native library's, digit for digit and in the same form.
#include "../../web/compat.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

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

}  // namespace
