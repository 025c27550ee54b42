// A latitude text gives vexlo-table exactly the single that vexlo's own
// reader gives for it: the same texts go through both.
#include "numbers/latitude_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "numbers/token_conversion.h"

namespace vexlo::numbers {
namespace {

using Problem = LatitudeProblem;

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

struct Case {
  const char* text;
  Problem problem;
  std::uint32_t bits;  // when there is no problem
};

TEST(LatitudeText, ReadsPlainDecimalNumbers) {
  const Case cases[] = {
      {"45", Problem::none, 0x42340000},
      {"45.", Problem::none, 0x42340000},
      {"+45", Problem::none, 0x42340000},
      {"4.5e1", Problem::none, 0x42340000},
      {"4.5E+01", Problem::none, 0x42340000},
      {"450e-1", Problem::none, 0x42340000},
      {"00045", Problem::none, 0x42340000},
      {".5", Problem::none, 0x3F000000},
      {"-.5", Problem::none, 0xBF000000},
      {"-33.75", Problem::none, 0xC2070000},
      {"-89.99", Problem::none, 0xC2B3FAE1},
      // Zero has no sign, as in vexlo's reader.
      {"-0", Problem::none, 0x00000000},
      {"-0.0e7", Problem::none, 0x00000000},
      // Only ten significant digits count, the rest are dropped unrounded.
      {"1.0000000597", Problem::none, 0x3F800000},
      {"1.00000006", Problem::none, 0x3F800001},
      {"45.00000000999", Problem::none, 0x42340000},
      // The poles, and what rounds to them.
      {"90", Problem::none, 0x42B40000},
      {"-90", Problem::none, 0xC2B40000},
      {"90.000001", Problem::none, 0x42B40000},
      {"9e1", Problem::none, 0x42B40000},
      // Tiny latitudes down to the smallest subnormal.
      {"1.5e-45", Problem::none, 0x00000001},
      {"1e-40", Problem::none, 0x000116C2},
      // The exponent's digits may be many.
      {"45e0000000000000000000000000", Problem::none, 0x42340000},
      {"0e4968", Problem::none, 0x00000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const LatitudeReading r = readLatitude(c.text);
    ASSERT_EQ(r.problem, c.problem);
    EXPECT_EQ(bits(r.value), c.bits);
  }
}

TEST(LatitudeText, RefusesWhatIsNoLatitude) {
  const Case cases[] = {
      // vexlo's reader takes these, vexlo-table does not: no plain decimals.
      {"4.5D1", Problem::notDecimal, 0},
      {"4.5q1", Problem::notDecimal, 0},
      {"4.5+1", Problem::notDecimal, 0},
      {"--45", Problem::notDecimal, 0},
      {"-+45", Problem::notDecimal, 0},
      {"0-45", Problem::notDecimal, 0},
      {"4.5e", Problem::notDecimal, 0},
      {"4.5e+", Problem::notDecimal, 0},
      {"e5", Problem::notDecimal, 0},
      {".", Problem::notDecimal, 0},
      {"-", Problem::notDecimal, 0},
      {"+", Problem::notDecimal, 0},
      {"", Problem::notDecimal, 0},
      {"INF", Problem::notDecimal, 0},
      {"nan", Problem::notDecimal, 0},
      // Nor these, which neither reads as a number alone.
      {"45x", Problem::notDecimal, 0},
      {"4.5.6", Problem::notDecimal, 0},
      {" 45", Problem::notDecimal, 0},
      {"45 ", Problem::notDecimal, 0},
      {"45\r", Problem::notDecimal, 0},
      {"4,5", Problem::notDecimal, 0},
      {"0x2D", Problem::notDecimal, 0},
      {"1e5e5", Problem::notDecimal, 0},
      // Beyond the poles, and beyond what vexlo's reader takes.
      {"90.00001", Problem::outOfRange, 0},
      {"-90.00001", Problem::outOfRange, 0},
      {"91", Problem::outOfRange, 0},
      {"1e39", Problem::outOfRange, 0},
      {"1e40", Problem::outOfRange, 0},
      {"0e4969", Problem::exponentOutOfRange, 0},
      {"0e-5000", Problem::exponentOutOfRange, 0},
      {"1e99999999999999999999", Problem::outOfRange, 0},
      // Not zero, but below every single.
      {"1e-46", Problem::tooSmall, 0},
      {"1e-45", Problem::tooSmall, 0},
      {"0.7e-45", Problem::tooSmall, 0},
      {"1e-99999999999999999999", Problem::tooSmall, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(readLatitude(c.text).problem, c.problem);
  }
}

TEST(LatitudeText, ProblemsAreDescribed) {
  EXPECT_EQ(describe(Problem::notDecimal), "not a plain decimal number");
  EXPECT_EQ(describe(Problem::outOfRange), "not between -90 and 90");
  EXPECT_EQ(describe(Problem::tooSmall), "too close to zero for a single-precision number");
  EXPECT_EQ(describe(Problem::exponentOutOfRange), "exponent out of range");
}

// --- The sweep: many texts through both readers. ---

class Texts {
 public:
  std::string digits(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += static_cast<char>('0' + digit_(random_));
    return s;
  }

  // Sign, integer digits, fraction digits and exponent drawn at random.
  std::string shaped() {
    std::string text;
    const int sign = pick(3);
    if (sign == 1) text += '-';
    if (sign == 2) text += '+';
    const int integerDigits = pick(4);
    int fractionDigits = pick(16);
    if (integerDigits == 0 && fractionDigits == 0) fractionDigits = 1;
    text += digits(integerDigits);
    if (fractionDigits > 0 || pick(4) == 0) text += '.';
    text += digits(fractionDigits);
    if (pick(4) == 0) {
      text += pick(2) ? 'e' : 'E';
      const int exponentSign = pick(3);
      if (exponentSign == 1) text += '-';
      if (exponentSign == 2) text += '+';
      text += std::to_string(pick(50)).insert(0, static_cast<std::size_t>(pick(3)), '0');
    }
    return text;
  }

  // A single printed in one of the ways scripts print numbers.
  std::string printed() {
    const float v = std::uniform_real_distribution<float>(-95.0f, 95.0f)(random_);
    char text[64];
    static const char* const kFormats[] = {"%.9g", "%.17g", "%.6f", "%.2f", "%.12e", "%.3e", "%g"};
    std::snprintf(text, sizeof text, kFormats[pick(7)], static_cast<double>(v));
    return text;
  }

  // The exact decimal halfway between a single and the next one up, cut to
  // a number of digits around vexlo's ten: where a rounding differs first.
  std::string halfway() {
    const float v = std::uniform_real_distribution<float>(-90.0f, 90.0f)(random_);
    const double mid =
        (static_cast<double>(v) + static_cast<double>(std::nextafter(v, 100.0f))) / 2.0;
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", 8 + pick(6), mid);
    return text;
  }

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

 private:
  std::mt19937 random_{20240516};
  std::uniform_int_distribution<int> digit_{0, 9};
};

// One text through both; a refusal must be one vexlo's reader shares or a
// value beyond the poles.
::testing::AssertionResult readsAlike(const std::string& text) {
  const LatitudeReading ours = readLatitude(text);
  const ConversionResult theirs = convertToken(text, kListInput);
  if (ours.problem == Problem::notDecimal)
    return ::testing::AssertionFailure() << "'" << text << "' is a plain decimal number";
  if (ours.problem == Problem::none) {
    if (theirs.outcome == ConversionOutcome::converted && theirs.bits == bits(ours.value))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "'" << text << "' gives " << std::hex
                                         << bits(ours.value) << ", vexlo's reader " << theirs.bits;
  }
  const bool refusedAlike = theirs.outcome == ConversionOutcome::outOfRange;
  const bool beyondPoles = theirs.outcome == ConversionOutcome::converted &&
                           std::fabs(std::bit_cast<float>(theirs.bits)) > 90.0f &&
                           ours.problem == Problem::outOfRange;
  if (refusedAlike || beyondPoles) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "'" << text << "' is refused, vexlo's reader gives " << std::hex << theirs.bits;
}

TEST(LatitudeText, ManyTextsReadAsVexloReadsThem) {
  Texts texts;
  std::vector<std::string> all;
  for (int i = 0; i < 100000; ++i) all.push_back(texts.shaped());
  for (int i = 0; i < 50000; ++i) all.push_back(texts.printed());
  for (int i = 0; i < 50000; ++i) all.push_back(texts.halfway());
  // Every point of a 0.01-degree grid, as --grid writes them.
  for (int i = -9000; i <= 9000; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", i / 100.0);
    all.push_back(text);
  }
  int failures = 0;
  for (const std::string& text : all) {
    const ::testing::AssertionResult alike = readsAlike(text);
    if (!alike && ++failures <= 10) ADD_FAILURE() << alike.message();
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace vexlo::numbers
