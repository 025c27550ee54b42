/*
 * Checks how a number token becomes the bits of a binary32 value. The path has two steps:
 * scanToken splits the text into sign, significant digits and decimal exponent under a set of
 * leniency flags, and toBinary32 turns that parsed form into bits. convertToken is tested against
 * fixed tables for its three outcomes, and one test holds the two steps run by hand to the same
 * bits as convertToken with kListInput. A change to the scan can therefore show up in both the
 * TokenScan and the TokenConversion tests.
 */
#include "numbers/token_conversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vexlo::numbers {
namespace {

using Outcome = ConversionOutcome;

// Serves both the converted and the out-of-range table, since a result carries bits in either
// case.
struct BitsCase {
  std::string token;
  std::uint32_t bits;
};

// Gives eight hex digits, so a failed comparison shows the bit patterns. Equal strings mean equal
// bits, which keeps -0.0 apart from +0.0 and lets a NaN match itself.
std::string hex(std::uint32_t bits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(bits));
  return text;
}

// For example 45 is 1.40625 * 2^5: the exponent field is 5 + 127 = 0x84 and the fraction 0x340000,
// which makes 0x42340000. "450-1" reaches the same bits because a sign after the digits starts an
// exponent, giving 450 * 10^-1.
TEST(TokenConversion, ConvertsToExactBits) {
  // The ten-digit limit decides a rounding here. The half-way point above 1 is about 1.0000000596,
  // so 1.0000000597 read in full would round up to 0x3F800001; cut to 1.000000059 it falls below
  // and gives 1.
  const std::vector<BitsCase> cases = {
      // Forms of 45.0.
      {"45", 0x42340000},
      {"45.", 0x42340000},
      {"+45", 0x42340000},
      {"4.5e1", 0x42340000},
      {"4.5D+01", 0x42340000},
      {"4.5q1", 0x42340000},
      {"4.5Q1", 0x42340000},
      {"4.5d1", 0x42340000},
      {"4.5+1", 0x42340000},
      {"00045", 0x42340000},
      {"450-1", 0x42340000},
      {"4.5E01", 0x42340000},
      {"4.5e+0001", 0x42340000},
      {".45e2", 0x42340000},
      {"4.e1", 0x42200000},
      {"45.000000000000000", 0x42340000},
      {"0000000000000000045.0", 0x42340000},
      // After the exponent letter zeros are skipped before the sign.
      {"4.5e0+1", 0x42340000},
      {".5", 0x3F000000},
      {"-33.75", 0xC2070000},
      {"0.5", 0x3F000000},
      {"-.5", 0xBF000000},
      // The leading run of signs and zeros.
      {"--45", 0xC2340000},
      {"-+45", 0xC2340000},
      {"0-45", 0xC2340000},
      {"+-0+45", 0xC2340000},
      // No significant digit: +0.0 whatever the sign and exponent.
      {"-", 0x00000000},
      {"+", 0x00000000},
      {".", 0x00000000},
      {"E5", 0x00000000},
      {"-0", 0x00000000},
      {"0e4000", 0x00000000},
      {"0.000E7", 0x00000000},
      {"-0.0e-12", 0x00000000},
      {"-e", 0x00000000},
      {"0e4968", 0x00000000},
      // An exponent part without digits counts as zero.
      {"4.5e", 0x40900000},
      {"4.5e+", 0x40900000},
      {"4.5+", 0x40900000},
      {"4.5e-", 0x40900000},
      // Only ten significant digits, dropped without rounding.
      {"1.0000000597", 0x3F800000},
      {"1.000000059", 0x3F800000},
      {"1.00000006", 0x3F800001},
      {"123456789012345", 0x56E0910C},
      {"0.00012345678909", 0x3901742E},
      // Range ends.
      {"3.4028235E38", 0x7F7FFFFF},
      {"-3.4028235E38", 0xFF7FFFFF},
      {"3.40282356E38", 0x7F7FFFFF},
      {"1.5E-45", 0x00000001},
      {"-1.5E-45", 0x80000001},
      {"1.4013E-45", 0x00000001},
      {"1.17549435E-38", 0x00800000},
      {"1E-40", 0x000116C2},
      {"1e38", 0x7E967699},
      {"0.1", 0x3DCCCCCD},
      {"1e-1", 0x3DCCCCCD},
      {"9999999999", 0x501502F9},
      // Special values.
      {"INF", 0x7F800000},
      {"-inf", 0xFF800000},
      {"iNf", 0x7F800000},
      {"+0Inf", 0x7F800000},
      {"NaN", 0x7FFFFFFF},
      {"-nan", 0xFFFFFFFF},
      {"NAN", 0x7FFFFFFF},
  };
  for (const BitsCase& c : cases) {
    const ConversionResult result = convertToken(c.token, kListInput);
    // The bits alone do not prove success: 3.40282357E38 yields 0x7F7FFFFF too, but as an
    // out-of-range replacement.
    EXPECT_EQ(result.outcome, Outcome::converted) << c.token;
    EXPECT_EQ(hex(result.bits), hex(c.bits)) << c.token;
  }
}

// Offsets count from zero. A misspelt or overlong special word is reported at its first letter,
// not where it goes wrong: "INFO" gives 0 and "-nanx" gives 1, just after the sign.
TEST(TokenConversion, PointsAtTheInvalidCharacter) {
  // The token with a NUL is built with an explicit length, because a plain literal would end at
  // the NUL and leave the valid token "4".
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {"45x", 2},
      {"abc", 0},
      {"4.5.6", 3},
      {"45;", 2},
      {"INFINITY", 0},
      {"INFO", 0},
      {"NANA", 0},
      {"IN", 0},
      {"-nanx", 1},
      {"45I", 2},
      {"4.5e1e2", 5},
      {"4.5e+-1", 5},
      {"4.5+1.0", 5},
      {"4.5e1.", 5},
      {"\r", 0},
      {"45\r", 2},
      {std::string("4\0", 2), 1},
      {"0x10", 1},
      {"1,5", 1},
      {"4.5f1", 3},
      {"-$", 1},
      {"12 ", 2},
  };
  for (const auto& [token, offset] : cases) {
    const ConversionResult result = convertToken(token, kListInput);
    EXPECT_EQ(result.outcome, Outcome::invalidCharacter) << token;
    EXPECT_EQ(result.badOffset, offset) << token;
  }
}

// Too large a magnitude is replaced by the largest finite single with the token's sign, too small
// a one by +0.0 even after a minus. An exponent past the limit counts even when the digits are all
// zero, as "0e5000" shows.
TEST(TokenConversion, OutOfRangeCarriesTheReplacementValue) {
  // The upper bound is where rounding would leave the finite range, about 3.402823568E38, so
  // ...56E38 converts and ...57E38 does not. The lower one is the smallest subnormal itself, about
  // 1.4013E-45: 1E-45 is refused although it would round up to it.
  const std::vector<BitsCase> cases = {
      {"3.40282357E38", 0x7F7FFFFF},
      {"3.5E38", 0x7F7FFFFF},
      {"1E39", 0x7F7FFFFF},
      {"-1E39", 0xFF7FFFFF},
      {"1E-45", 0x00000000},
      {"0.7E-45", 0x00000000},
      {"1E-46", 0x00000000},
      {"-1E-46", 0x00000000},
      {"0e5000", 0x7F7FFFFF},
      {"-0e5000", 0xFF7FFFFF},
      {"0e-5000", 0x00000000},
      {"1e4969", 0x7F7FFFFF},
      // Beyond the decimal exponent range without an exponent minus sign.
      {"0.0000000000000000000000000000000000000000000000001", 0x7F7FFFFF},
      {"1" + std::string(39, '0'), 0x7F7FFFFF},
      {"1e" + std::string(400, '9'), 0x7F7FFFFF},
      {"1e-" + std::string(400, '9'), 0x00000000},
  };
  for (const BitsCase& c : cases) {
    const ConversionResult result = convertToken(c.token, kListInput);
    EXPECT_EQ(result.outcome, Outcome::outOfRange) << c.token;
    EXPECT_EQ(hex(result.bits), hex(c.bits)) << c.token;
  }
}

TEST(TokenConversion, LongTokensAreReadWhole) {
  // Leading zeros use up none of the ten significant digits, so the 45 after 298 of them is still
  // read.
  EXPECT_EQ(convertToken(std::string(298, '0') + "45", kListInput).bits, 0x42340000u);
  EXPECT_EQ(convertToken("45." + std::string(300, '9'), kListInput).bits,
            0x42380000u);  // 45.99999999 rounds up
  EXPECT_EQ(convertToken("0." + std::string(50, '0') + "15", kListInput).outcome,
            Outcome::outOfRange);
  EXPECT_EQ(convertToken(std::string(256, '1'), kListInput).outcome, Outcome::outOfRange);
  // An invalid character outranks the range: 300 ones are already too large for a single, yet the
  // x behind them decides the outcome.
  const ConversionResult late = convertToken(std::string(300, '1') + "x", kListInput);
  EXPECT_EQ(late.outcome, Outcome::invalidCharacter);
  EXPECT_EQ(late.badOffset, 300u);
}

// The point stands before the first significant digit, so the value is 0.digits * 10^exponent.
// ".05e-1" is 0.005, or 0.5 * 10^-2, hence digits 5 and exponent -2. Trailing zeros go after the
// cut to ten digits: 1234567890 is kept as 123456789 with a count of 9.
TEST(TokenScan, FindsDigitsAndDecimalExponent) {
  struct Case {
    std::string token;
    std::uint64_t digits;
    int digitCount;
    std::int64_t exponent;
    bool negative;
  };
  const std::vector<Case> cases = {
      {"45", 45, 2, 2, false},         {".05e-1", 5, 1, -2, false},
      {"-100", 1, 1, 3, true},         {"12345678901234", 123456789, 9, 14, false},
      {"0.000123", 123, 3, -3, false}, {"1.0500", 105, 3, 1, false},
      {"7e-3", 7, 1, -2, false},       {"-0.00E0", 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    const TokenScan scan = scanToken(c.token, kListInput);
    ASSERT_TRUE(scan.valid) << c.token;
    EXPECT_EQ(scan.token.kind, ParsedToken::Kind::number) << c.token;
    EXPECT_EQ(scan.token.digits, c.digits) << c.token;
    EXPECT_EQ(scan.token.digitCount, c.digitCount) << c.token;
    // Without a significant digit there is no place to measure an exponent from, so the zero in
    // that row is not compared.
    if (c.digitCount > 0) {
      EXPECT_EQ(scan.token.decimalExponent, c.exponent) << c.token;
    }
    // The scan keeps the minus of a zero; it is the conversion that turns "-0" into +0.0.
    EXPECT_EQ(scan.token.negative, c.negative) << c.token;
  }
  // The written sign of the exponent is kept apart from decimalExponent, which also moves with the
  // position of the point.
  EXPECT_TRUE(scanToken("1e-5", kListInput).token.exponentNegative);
  EXPECT_FALSE(scanToken("1e+5", kListInput).token.exponentNegative);
  EXPECT_TRUE(scanToken("1e5000", kListInput).token.exponentTooLarge);
  EXPECT_FALSE(scanToken("1e4968", kListInput).token.exponentTooLarge);
}

// Relies on a default ParsedToken being a positive number with no exponent flag set, as only the
// fields under test are filled in.
TEST(TokenScan, ConversionOfAParsedTokenAlone) {
  ParsedToken token;
  token.digits = 45;
  token.digitCount = 2;
  token.decimalExponent = 2;
  EXPECT_EQ(toBinary32(token).bits, 0x42340000u);
  token.negative = true;
  EXPECT_EQ(toBinary32(token).bits, 0xC2340000u);
  // 0.45 * 10^40 lies above the largest single and 0.45 * 10^-46, further down, below the
  // smallest. Both have the same outcome, so belowSmallest tells them apart.
  token.decimalExponent = 40;
  EXPECT_EQ(toBinary32(token).outcome, Outcome::outOfRange);
  EXPECT_FALSE(toBinary32(token).belowSmallest);
  token.decimalExponent = -46;
  EXPECT_EQ(toBinary32(token).outcome, Outcome::outOfRange);
  EXPECT_TRUE(toBinary32(token).belowSmallest);
}

// Each leniency of the latitude line is its own flag: a plain decimal scan
// refuses the text, the flag alone takes it, and it reads as the line does.
TEST(TokenScan, EachLeniencyIsItsOwnFlag) {
  // A token that needs two leniencies at once cannot stand here, because its one flag must be
  // enough to accept it.
  const struct {
    const char* token;
    ScanFlags flag;
  } cases[] = {
      {"--45", kAllowSignAndZeroRuns},
      {"0+-45", kAllowSignAndZeroRuns},
      {"+-4.5e1", kAllowSignAndZeroRuns},
      {"4.5e0-1", kAllowSignAndZeroRuns},
      {"4.5+1", kAllowSignAsExponent},
      {"4.5d1", kAllowFortranExponents},
      {"4.5Q1", kAllowFortranExponents},
      {"4.5e", kAllowEmptyExponent},
      {"4.5e-", kAllowEmptyExponent},
      {".", kAllowNoDigits},
      {"-", kAllowNoDigits},
      {"E5", kAllowNoDigits},
      {"inf", kAllowSpecialValues},
      {"-NaN", kAllowSpecialValues},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    EXPECT_FALSE(scanToken(c.token, kPlainDecimal).valid);
    // Taking one flag out of the full set shows that no other flag lets the token in.
    EXPECT_FALSE(scanToken(c.token, kListInput & ~c.flag).valid);
    const TokenScan alone = scanToken(c.token, c.flag);
    ASSERT_TRUE(alone.valid);
    EXPECT_EQ(toBinary32(alone.token).bits, convertToken(c.token, kListInput).bits);
  }
  // What every flag takes.
  for (const char* token :
       {"45", "-45.", "+.5", "0045e+01", "1E-0", "-0", "9.5e0000000000000007"}) {
    EXPECT_TRUE(scanToken(token, kPlainDecimal).valid) << token;
  }
}

// The plain scan can hand back every significant digit, for exact decimals.
TEST(TokenScan, KeepsEveryDigitWhenAsked) {
  std::string digits;
  const TokenScan scan = scanToken("-000123.4567890123400e1", kPlainDecimal, &digits);
  ASSERT_TRUE(scan.valid);
  // Leading and trailing zeros, the point, the sign and the exponent are all left out of the
  // string. The value is 1234.567890..., so the exponent is 4.
  EXPECT_EQ(digits, "12345678901234");
  EXPECT_EQ(scan.token.digits, 123456789u);  // the used ten, trailing zero gone
  EXPECT_EQ(scan.token.decimalExponent, 4);
  EXPECT_TRUE(scan.token.negative);
}

}  // namespace
}  // namespace vexlo::numbers
