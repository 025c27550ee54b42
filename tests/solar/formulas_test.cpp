// The parts of the formulas: the rule that decides every NaN, the table of
// the days of the year, and the arc tangent of a NaN.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "solar/days_of_year.h"
#include "solar/decided_nan.h"
#include "solar/elementary.h"

namespace vexlo::solar {
namespace {

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }
float fromBits(std::uint32_t b) { return std::bit_cast<float>(b); }

constexpr std::uint32_t kPlusNaN = 0x7FC00000u;
constexpr std::uint32_t kMinusNaN = 0xFFC00000u;
const float kPositiveNaN = fromBits(kPlusNaN);
const float kNegativeNaN = fromBits(kMinusNaN);
// A NaN with a payload and without the quiet bit: it comes out quiet, with
// its payload.
const float kSignalingNegativeNaN = fromBits(0xFF800001u);
constexpr std::uint32_t kQuietedNegativeNaN = 0xFFC00001u;
const float kInfinity = std::numeric_limits<float>::infinity();

TEST(DecidedNaN, FirstNaNInTheWrittenOrderDecides) {
  const auto sum = [](auto a, auto b) { return a + b; };
  const auto difference = [](auto a, auto b) { return a - b; };
  const auto product = [](auto a, auto b) { return a * b; };
  const auto quotient = [](auto a, auto b) { return a / b; };
  const auto negated = [](auto a, auto b) { return -(a * b); };
  const struct {
    const char* what;
    float a, b;
    std::uint32_t sum, difference, product, quotient, negated;
  } cases[] = {
      {"+NaN, -NaN", kPositiveNaN, kNegativeNaN, kPlusNaN, kPlusNaN, kPlusNaN, kPlusNaN, kMinusNaN},
      {"-NaN, +NaN", kNegativeNaN, kPositiveNaN, kMinusNaN, kMinusNaN, kMinusNaN, kMinusNaN,
       kPlusNaN},
      {"2, -NaN", 2.0f, kNegativeNaN, kMinusNaN, kMinusNaN, kMinusNaN, kMinusNaN, kPlusNaN},
      {"+NaN, 2", kPositiveNaN, 2.0f, kPlusNaN, kPlusNaN, kPlusNaN, kPlusNaN, kMinusNaN},
      {"signaling -NaN, 2", kSignalingNegativeNaN, 2.0f, kQuietedNegativeNaN, kQuietedNegativeNaN,
       kQuietedNegativeNaN, kQuietedNegativeNaN, 0x7FC00001u},
      // Invalid operations on numbers: the negative NaN, then the negation.
      {"inf, inf", kInfinity, kInfinity, bits(kInfinity), kMinusNaN, bits(kInfinity), kMinusNaN,
       0xFF800000u},
      {"0, inf", 0.0f, kInfinity, bits(kInfinity), 0xFF800000u, kMinusNaN, 0u, kPlusNaN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(bits(formula(sum, c.a, c.b)), c.sum);
    EXPECT_EQ(bits(formula(difference, c.a, c.b)), c.difference);
    EXPECT_EQ(bits(formula(product, c.a, c.b)), c.product);
    EXPECT_EQ(bits(formula(quotient, c.a, c.b)), c.quotient);
    EXPECT_EQ(bits(formula(negated, c.a, c.b)), c.negated);
  }
}

TEST(DecidedNaN, NestedOperationsFollowTheWrittenOrderToo) {
  // B = ((sin PHI x OMEGA) x sin DELTA) + ((cos PHI x cos DELTA) x sin OMEGA)
  // under a refused latitude: sin PHI is +NaN and OMEGA -NaN; sin PHI comes
  // first.
  const auto B = [](auto sp, auto w, auto sd, auto cp, auto cd, auto sw) {
    return ((sp * w) * sd) + ((cp * cd) * sw);
  };
  EXPECT_EQ(bits(formula(B, kPositiveNaN, kNegativeNaN, 0.4f, kPositiveNaN, 0.9, kPositiveNaN)),
            kPlusNaN);
  EXPECT_EQ(bits(formula(B, 0.7f, kNegativeNaN, 0.4f, 0.7f, 0.9, kPositiveNaN)), kMinusNaN);
  EXPECT_EQ(bits(formula(B, 0.7f, 1.2f, 0.4f, 0.7f, 0.9, kNegativeNaN)), kMinusNaN);
}

TEST(DecidedNaN, NumbersAreRoundedOnceAsWithoutTheRule) {
  const float values[] = {0.1f, -3.5f, 1.0e30f, 1.0e-30f, 12.34567f, -0.0f, 0.0f, kInfinity};
  const auto f = [](auto a, auto b) { return -((a / b) * 3.14159) + a * b - 1.570795; };
  for (const float a : values) {
    for (const float b : values) {
      const double plain =
          -((static_cast<double>(a) / b) * 3.14159) + static_cast<double>(a) * b - 1.570795;
      if (std::isnan(plain)) continue;
      EXPECT_EQ(bits(formula(f, a, b)), bits(static_cast<float>(plain))) << a << " " << b;
    }
  }
}

TEST(DaysOfYear, TableHoldsWhatTheFormulasGive) {
  const auto noRefusal = [](GuardedFunction, float) -> float {
    ADD_FAILURE() << "an argument of the days of the year was refused";
    return correctiveResult();
  };
  for (std::int32_t DOY = 1; DOY <= kDaysInYear; ++DOY) {
    const DayOfYear computed = computeDayOfYear(DOY, Declination::cooper, noRefusal);
    const DayOfYear& tabulated = dayOfYear(DOY);
    SCOPED_TRACE(::testing::Message() << "day " << DOY);
    EXPECT_EQ(bits(tabulated.DR), bits(computed.DR));
    EXPECT_EQ(bits(tabulated.DELTA), bits(computed.DELTA));
    EXPECT_EQ(bits(tabulated.sinDelta), bits(computed.sinDelta));
    EXPECT_EQ(bits(tabulated.cosDelta), bits(computed.cosDelta));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(tabulated.tanDelta),
              std::bit_cast<std::uint64_t>(computed.tanDelta));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(tabulated.radiationFactor),
              std::bit_cast<std::uint64_t>(computed.radiationFactor));
  }
  // The same at any latitude: DR and DELTA on days 1, 172 and 365.
  EXPECT_NEAR(dayOfYear(1).DR, 1.032995, 5e-7);
  EXPECT_NEAR(dayOfYear(365).DR, 1.033000, 5e-7);
  EXPECT_NEAR(dayOfYear(172).DELTA, 0.4093, 5e-5);
}

TEST(ArcTangent, NaNKeepsItsSign) {
  EXPECT_EQ(bits(arctangent(kPositiveNaN)), kPlusNaN);
  EXPECT_EQ(bits(arctangent(kNegativeNaN)), kMinusNaN);
  EXPECT_EQ(bits(arctangent(kSignalingNegativeNaN)), kQuietedNegativeNaN);
  EXPECT_EQ(bits(arctangent(fromBits(0x7FFFFFFFu))), 0x7FFFFFFFu);
  EXPECT_EQ(bits(arctangent(kInfinity)), 0x3FC90FDBu);
}

}  // namespace
}  // namespace vexlo::solar
