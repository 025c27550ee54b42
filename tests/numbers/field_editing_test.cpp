/*
 * Pins down, character by character, the text that editFixed, editInteger and exponentForm give
 * for chosen values. Fixed-point rows go through a parameterized test, while the integer and
 * exponent cases are looped over inside their own tests. The hand-written rows hold what printf
 * cannot vouch for, such as exact ties, overflow to asterisks, special values and the dropped
 * leading zero. The sweep at the end covers ordinary values by comparing with printf away from
 * ties.
 */
#include "numbers/field_editing.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace vexlo::numbers {
namespace {

// Builds singles that a decimal literal cannot express reliably, such as infinities, NaNs of
// either sign and subnormals.
float bits(std::uint32_t b) { return std::bit_cast<float>(b); }

// The expected text includes the padding, so it must be exactly as long as the width.
struct FixedCase {
  float value;
  int width;
  int decimals;
  const char* expected;
};

class FixedPointEditing : public ::testing::TestWithParam<FixedCase> {};

// A failure also shows the bit pattern, because neighbouring singles can look alike in decimal;
// the stream goes back to std::dec so that the width and decimals are not printed in hex.
TEST_P(FixedPointEditing, GivesExactlyTheseCharacters) {
  const FixedCase& c = GetParam();
  EXPECT_EQ(editFixed(c.value, c.width, c.decimals), c.expected)
      << "value " << c.value << " (0x" << std::hex << std::bit_cast<std::uint32_t>(c.value)
      << ") in F" << std::dec << c.width << "." << c.decimals;
}

// Ties follow neither half-even nor half-up: 43.8125 scales to 43812.5 and gives 43.813, yet
// 250475.6875 scales to 250475687.5 and gives 250475.687. A negative value that rounds to zero
// loses its sign, so -0.0004 shows 0.000 but -0.0005 shows -0.001. Special values start at the
// left edge of the field, unlike numbers.
const FixedCase kFixedCases[] = {
    {0.0005f, 10, 3, "     0.001"},
    {0.0005f, 11, 3, "      0.001"},
    {-0.0004f, 10, 3, "     0.000"},
    {-0.0004f, 11, 3, "      0.000"},
    {-0.0005f, 10, 3, "    -0.001"},
    {-0.0005f, 11, 3, "     -0.001"},
    {0.1f, 10, 3, "     0.100"},
    {0.1f, 11, 3, "      0.100"},
    {2.5f, 10, 3, "     2.500"},
    {2.5f, 11, 3, "      2.500"},
    {12.3456f, 10, 3, "    12.346"},
    {12.3456f, 11, 3, "     12.346"},
    {-23.45f, 10, 3, "   -23.450"},
    {-23.45f, 11, 3, "    -23.450"},
    // Exact ties, decided by the scaled value rather than by a rule.
    {0.0625f, 10, 3, "     0.062"},
    {0.0625f, 11, 3, "      0.062"},
    {0.1875f, 10, 3, "     0.188"},
    {0.1875f, 11, 3, "      0.188"},
    {45.0625f, 10, 3, "    45.062"},
    {45.0625f, 11, 3, "     45.062"},
    {43.8125f, 10, 3, "    43.813"},
    {43.8125f, 11, 3, "     43.813"},
    {250475.6875f, 10, 3, "250475.687"},
    {250475.6875f, 11, 3, " 250475.687"},
    {99999.9921875f, 10, 3, " 99999.992"},
    {99999.9921875f, 11, 3, "  99999.992"},
    {-99999.9921875f, 10, 3, "-99999.992"},
    {-99999.9921875f, 11, 3, " -99999.992"},
    {999999.9375f, 10, 3, "999999.938"},
    {999999.9375f, 11, 3, " 999999.938"},
    {-100000.0f, 10, 3, "**********"},
    {-100000.0f, 11, 3, "-100000.000"},
    {1234567.0f, 10, 3, "**********"},
    {1234567.0f, 11, 3, "1234567.000"},
    // Nine significant digits at most; the rest of the field shows zeros.
    {1234567.125f, 10, 3, "**********"},
    {1234567.125f, 11, 3, "1234567.130"},
    {-1.0e7f, 10, 3, "**********"},
    {-1.0e7f, 11, 3, "***********"},
    {1.0e20f, 10, 3, "**********"},
    {1.0e20f, 11, 3, "***********"},
    {1.0e-30f, 10, 3, "     0.000"},
    {-1.0e-30f, 11, 3, "      0.000"},
    {0.0f, 10, 3, "     0.000"},
    {-0.0f, 11, 3, "      0.000"},
    {bits(0x7F800000), 10, 3, "Inf       "},
    {bits(0x7F800000), 11, 3, "Inf        "},
    {bits(0xFF800000), 10, 3, "-Inf      "},
    {bits(0xFF800000), 11, 3, "-Inf       "},
    {bits(0x7FC00000), 10, 3, "NaN       "},
    {bits(0x7FC00000), 11, 3, "NaN        "},
    {bits(0xFFC00000), 10, 3, "-NaN      "},
    {bits(0xFFC00000), 11, 3, "-NaN       "},
    {bits(0x7F800001), 10, 3, "NaN       "},
    // Rounding into a new digit, and just short of it.
    {0.99951f, 10, 3, "     1.000"},
    {0.9995f, 10, 3, "     0.999"},
    {9.9995f, 10, 3, "    10.000"},
    {-0.99951f, 10, 3, "    -1.000"},
    // A field exactly as wide as its content drops the leading zero.
    {0.5f, 4, 3, ".500"},
    {0.5f, 5, 3, "0.500"},
    {-0.5f, 5, 3, "-.500"},
    {-0.5f, 4, 3, "****"},
    {0.0f, 4, 3, ".000"},
    {0.0f, 3, 3, "***"},
    {bits(0x7F800000), 3, 3, "Inf"},
    {bits(0xFF800000), 3, 3, "***"},
    // Subnormals and the extremes of the range.
    {bits(0x00000001), 10, 3, "     0.000"},
    {bits(0x807FFFFF), 10, 3, "     0.000"},
    {bits(0x7F7FFFFF), 11, 3, "***********"},
    // Values of the report.
    {4379.99951171875f, 11, 3, "   4380.000"},
    {4379.99951171875f, 10, 3, "  4380.000"},
    {8.6488f, 10, 3, "     8.649"},
    {-0.4016f, 10, 3, "    -0.402"},
    {-0.0000100f, 10, 3, "     0.000"},
    {24.0000114f, 10, 3, "    24.000"},
};
// Failing rows are reported by their index in the table, so a row inserted in the middle renumbers
// those after it.
INSTANTIATE_TEST_SUITE_P(Table, FixedPointEditing, ::testing::ValuesIn(kFixedCases));

struct IntegerCase {
  std::int32_t value;
  int width;
  const char* expected;
};

// The sign takes a column: -1234 fills width 5, while -12345 needs six and becomes asterisks. The
// lowest value is written as -2147483647 - 1 because 2147483648 does not fit a 32-bit int.
TEST(IntegerEditing, GivesExactlyTheseCharacters) {
  const IntegerCase cases[] = {
      {1, 5, "    1"},
      {365, 5, "  365"},
      {0, 5, "    0"},
      {-1, 5, "   -1"},
      {12345, 5, "12345"},
      {-1234, 5, "-1234"},
      {123456, 5, "*****"},
      {-12345, 5, "*****"},
      {-2147483647 - 1, 11, "-2147483648"},
      {-2147483647 - 1, 10, "**********"},
      {2147483647, 10, "2147483647"},
      {7, 1, "7"},
      {-7, 1, "*"},
  };
  for (const IntegerCase& c : cases)
    EXPECT_EQ(editInteger(c.value, c.width), c.expected) << c.value;
}

// The result is 16 characters wide, with a blank in the sign column for positive numbers. The
// mantissa of a nonzero value lies from 0.1 up to 1, so 1.0e6 becomes 0.1 with exponent +07.
TEST(ExponentForm, PrintsNineDigitsAndTheExponent) {
  const struct {
    float value;
    const char* expected;
  } cases[] = {
      {1.0e6f, " 0.100000000E+07"},
      {-0.25f, "-0.250000000E+00"},
      {1.0f, " 0.100000000E+01"},
      {0.1f, " 0.100000001E+00"},
      {1745.3278f, " 0.174532776E+04"},
      {3.4028235e38f, " 0.340282347E+39"},
      {bits(0x00000001), " 0.140129846E-44"},
      {-823000.0f, "-0.823000000E+06"},
      {0.0f, " 0.000000000E+00"},
      {bits(0x7F800000), "Inf             "},
      {bits(0xFF800000), "-Inf            "},
      {bits(0x7FC00000), "NaN             "},
      {bits(0xFFC00000), "-NaN            "},
  };
  for (const auto& c : cases) EXPECT_EQ(exponentForm(c.value), c.expected) << c.value;
}

// Away from a tie the editor rounds correctly to what the field shows:
// compare with the nearest three-decimal value over a sweep of the report's
// range.
TEST(FixedPointEditing, AgreesWithCorrectRoundingAwayFromTies) {
  char expected[64];
  for (float v = -1000.0f; v < 1000.0f; v += 0.0137f) {
    // Exact in double: 24 significant bits times 1000 need at most 34 of the 53 available.
    const double scaled = static_cast<double>(v) * 1000.0;
    // With floor the fraction is not negative even below zero, so a tie shows as 0.5 for both
    // signs: -62.5 minus -63 is 0.5.
    const double fraction = scaled - std::floor(scaled);
    // At a tie printf may choose the other neighbour, so those values are left to the table.
    if (std::abs(fraction - 0.5) < 1e-6) continue;
    std::snprintf(expected, sizeof expected, "%10.3f", static_cast<double>(v));
    std::string want = expected;
    // printf keeps the minus sign of a value that rounds to zero, and the editor drops it. With
    // three decimals ending the text, the pattern cannot match any other number.
    if (want.find("-0.000") != std::string::npos) want = "     0.000";
    ASSERT_EQ(editFixed(v, 10, 3), want) << v;
  }
}

}  // namespace
}  // namespace vexlo::numbers
