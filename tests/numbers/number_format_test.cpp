// Numbers are written as the shortest decimal that reads back as the same
// number, in the form std::to_chars gives it.
#include "numbers/number_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace vexlo::numbers {
namespace {

std::string single(float v, NonFinite style = NonFinite::words) {
  char text[kLongestNumber + 16];
  return std::string(text, writeSingle(text, v, style));
}

std::string wide(double v, NonFinite style = NonFinite::words) {
  char text[kLongestNumber + 16];
  return std::string(text, writeDouble(text, v, style));
}

std::string library(float v) {
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

float fromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

TEST(NumberFormat, WritesTheShortestDecimal) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {45.0f, "45"},
      {-33.75f, "-33.75"},
      {0.5f, "0.5"},
      {10.725852f, "10.725852"},
      {1.0329951f, "1.0329951"},
      {-0.40164903f, "-0.40164903"},
      {4379.9995f, "4379.9995"},
      {4380.0f, "4380"},
      {24.0f, "24"},
      {3.14159f, "3.14159"},
      {0.0f, "0"},
      {-0.0f, "-0"},
      // %e where it is shorter, %f on a tie.
      {1e-05f, "1e-05"},
      {0.001f, "0.001"},
      {0.0001f, "1e-04"},
      {0.00015f, "0.00015"},
      {1.2345e-05f, "1.2345e-05"},
      {1e7f, "1e+07"},
      {1234567.0f, "1234567"},
      {16777216.0f, "16777216"},
      {1e10f, "1e+10"},
      {3.4028235e38f, "3.4028235e+38"},
      {1.0f / 3.0f, "0.33333334"},
      // Neighbours that need all nine digits.
      {fromBits(0x3F800001), "1.0000001"},
      {fromBits(0x4B7FFFFF), "16777215"},
      {fromBits(0x38800000), "6.1035156e-05"},
      {fromBits(0x00000001), "1e-45"},
      {335075.28f, "335075.28"},
      // From 2^24 on, %f shows a whole number's own digits.
      {33554592.0f, "33554592"},
      {fromBits(0x4E81949B), "1086999936"},
      {fromBits(0x4E80A078), "1.079e+09"},
      {fromBits(0x4C000028), "33554592"},
      // Powers of two, whose lower neighbour is closer, and the subnormals.
      {0.25f, "0.25"},
      {1.0f, "1"},
      {8388608.0f, "8388608"},
      {fromBits(0x00800000), "1.1754944e-38"},
      {fromBits(0x007FFFFF), "1.1754942e-38"},
      {fromBits(0x00000003), "4e-45"},
      // At either end of the magnitudes computed in binary64.
      {fromBits(0x37800001), "1.525879e-05"},
      {fromBits(0x377FFFFF), "1.5258788e-05"},
      {fromBits(0x4B7FFFFE), "16777214"},
      {fromBits(0x4B800001), "16777218"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(single(c.value), c.text);
  }
}

TEST(NumberFormat, NonFiniteValuesByStyle) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float value;
    const char* words;
  } cases[] = {
      {nan, "nan"}, {-nan, "nan"}, {fromBits(0x7FC00000), "nan"}, {fromBits(0xFFFFFFFF), "nan"},
      {inf, "inf"}, {-inf, "-inf"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    EXPECT_EQ(single(c.value), c.words);
    EXPECT_EQ(single(c.value, NonFinite::null), "null");
    EXPECT_EQ(wide(static_cast<double>(c.value)), c.words);
    EXPECT_EQ(wide(static_cast<double>(c.value), NonFinite::null), "null");
  }
  EXPECT_EQ(single(45.0f, NonFinite::null), "45");
}

TEST(NumberFormat, DoublesAsTheShortestBinary64Decimal) {
  const double ra = 10.725852f;
  EXPECT_EQ(wide(ra), "10.725852012634277");
  EXPECT_EQ(wide(ra * 1e6 / 86400.0), "124.14180570178561");
  EXPECT_EQ(wide(ra * 0.408), "4.376147621154785");
  EXPECT_EQ(wide(0.1), "0.1");
  EXPECT_EQ(wide(-0.0), "-0");
}

// The digits are our own; they must be those of std::to_chars everywhere.
// Every single is checked by the exhaustive test (label "exhaustive"); here a
// sample of each kind, in every run.
TEST(NumberFormat, AgreesWithTheLibraryOnEveryKindOfSingle) {
  std::vector<std::uint32_t> patterns;
  // Every single around the edges of the fast magnitudes and of a decade.
  for (std::uint32_t edge : {0x38800000u, 0x4B800000u, 0x3F800000u, 0x41200000u, 0x42C80000u})
    for (std::uint32_t d = 0; d < 4096; ++d) patterns.insert(patterns.end(), {edge - d, edge + d});
  // Powers of two, whose lower neighbour is closer, and random bits.
  for (std::uint32_t e = 0; e < 255; ++e) patterns.push_back(e << 23);
  std::mt19937 random(7);
  for (int i = 0; i < 2000000; ++i) patterns.push_back(static_cast<std::uint32_t>(random()));
  // Values of the size a table holds, densely.
  for (std::uint32_t bits = 0x3F000000; bits < 0x3F800000; bits += 97) patterns.push_back(bits);

  int failures = 0;
  for (std::uint32_t bits : patterns) {
    for (std::uint32_t sign : {0u, 0x80000000u}) {
      const float v = fromBits(bits ^ sign);
      if (!std::isfinite(v)) continue;
      if (single(v) != library(v) && ++failures <= 10)
        ADD_FAILURE() << std::hex << (bits ^ sign) << ": " << single(v) << " instead of "
                      << library(v);
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(NumberFormat, Integers) {
  char text[kLongestNumber];
  EXPECT_EQ(std::string(text, writeInteger(text, 1)), "1");
  EXPECT_EQ(std::string(text, writeInteger(text, 365)), "365");
  EXPECT_EQ(std::string(text, writeInteger(text, -2147483647 - 1)), "-2147483648");
}

}  // namespace
}  // namespace vexlo::numbers
