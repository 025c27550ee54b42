/*
 * Tests the daily solar formulas by comparing the library's results with a reference, mostly bit
 * for bit. referenceDay works one day out in double arithmetic, rounding to single after each
 * step, and sameDay and sameTotals hold a computed year against it. The same latitudes are run
 * through the polar policies and the widths of lanes, since a change of width must not change a
 * bit. The choice of lanes outlives a call, so a test that changes it holds a LanesRestored. Other
 * tests cover what surrounds the numbers: the stop day, the list of refused calls, the signs of
 * NaNs, and which of the caller's columns are written.
 */
#include "vexlo/solar.h"

#include <gtest/gtest.h>

#include "solar/vector_math.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <thread>
#include <vector>

namespace vexlo {
namespace {

constexpr PolarPolicy kPolicies[] = {PolarPolicy::clip, PolarPolicy::nan, PolarPolicy::stop};
// A NaN with a clear sign bit and no payload beyond the quiet bit. It serves as an exact expected
// value and, in one test, as a mask that ignores the sign.
constexpr std::uint32_t kQuietNaN = 0x7FC00000u;

// Comparing patterns tells -0.0 from 0.0 and lets a NaN equal the same NaN; == on floats does
// neither.
std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }
// Day 1 is index 0 and day 365 is index 364. DOY must be at least 1, because 0 would wrap to a
// huge index.
std::size_t at(int DOY) { return static_cast<std::size_t>(DOY - 1); }

const char* name(PolarPolicy p) {
  return p == PolarPolicy::clip ? "clip" : p == PolarPolicy::nan ? "nan" : "stop";
}

// --- A reference: the formulas of one day written out afresh. ---

float single(double v) { return static_cast<float>(v); }
// The result is rounded to single and widened again, so the products it goes into are double
// products of single values. Leaving out the rounding would change the last bits.
double sinOf(float x) { return single(std::sin(static_cast<double>(x))); }
double cosOf(float x) { return single(std::cos(static_cast<double>(x))); }

struct Day {
  float RA, DR, DELTA, A, OMEGA, H, B;
  // Decided by the rounded 1 - A*A being negative, so it is false when A is exactly 1 or -1, and
  // when A is NaN.
  bool polar;  // |A| > 1
};

// With `clipped`, a polar day takes OMEGA 0 or 3.14159 instead of the arc
// cosine (which has no value there).
Day referenceDay(float latitude, int DOY, bool clipped) {
  Day d{};
  // The product and the quotient stay in double and are rounded once. A latitude of 90 gives
  // 1.570795, slightly under a true quarter turn, so the cosine at the poles is not zero.
  const float PHI = single((static_cast<double>(3.14159f) * latitude) / 180.0);
  const float x = single((DOY * static_cast<double>(6.283185f)) / 365);
  d.DR = single(static_cast<double>(0.033f) * cosOf(x) + 1.0);
  // This uses 6.28318 where x above uses 6.283185. Sharing one constant would change the bits. On
  // day 81 the sum is 365, a full turn, and DELTA is almost zero.
  const float y = single(((DOY + 284) * static_cast<double>(6.28318f)) / 365);
  d.DELTA = single(static_cast<double>(0.4093f) * sinOf(y));
  // Minus tan PHI times tan DELTA, with each tangent made from its sine and cosine. In a northern
  // winter DELTA is negative, so A is positive and the day is shorter than 12 hours.
  d.A = single(-((sinOf(PHI) / cosOf(PHI)) * (sinOf(d.DELTA) / cosOf(d.DELTA))));
  const float q = single(1.0 - static_cast<double>(d.A) * d.A);
  d.polar = q < 0.0f;
  if (d.polar && clipped) {
    // A above 1 means that the sun does not rise; a polar day with A below -1 means that it does
    // not set.
    d.OMEGA = d.A > 1.0f ? 0.0f : 3.14159f;
  } else {
    // The arc cosine of A by way of the arc tangent of A / sqrt(1 - A*A). With A = 0, r is 0,
    // OMEGA is 1.570795 and H is 12. With A = 1 the division by zero gives infinity, which the arc
    // tangent accepts. On a polar day without `clipped` the root is NaN and so is OMEGA.
    const float r = single(d.A / static_cast<double>(single(std::sqrt(static_cast<double>(q)))));
    d.OMEGA = single(static_cast<double>(1.570795f) - single(std::atan(static_cast<double>(r))));
  }
  d.H = single((24.0 * d.OMEGA) / static_cast<double>(3.14159f));
  // The brackets fix the order of the multiplications. Regrouping them can round differently and
  // break the comparison of bits.
  d.B = single((sinOf(PHI) * d.OMEGA) * sinOf(d.DELTA) +
               (cosOf(PHI) * cosOf(d.DELTA)) * sinOf(d.OMEGA));
  d.RA = single((static_cast<double>(37.586f) * d.DR) * d.B);
  return d;
}

// Compares one day of a computed year with the reference, bit for bit.
::testing::AssertionResult sameDay(const SolarYear& year, int DOY, const Day& d) {
  const std::size_t i = at(DOY);
  const struct {
    const char* name;
    float got, expected;
  } values[] = {{"RA", year.RA[i], d.RA},
                {"DR", year.DR[i], d.DR},
                {"DELTA", year.DELTA[i], d.DELTA},
                {"A", year.A[i], d.A},
                {"OMEGA", year.OMEGA[i], d.OMEGA},
                {"H", year.H[i], d.H},
                {"B", year.B[i], d.B}};
  // RA is compared first although it is calculated last, so a difference that begins in DR or B
  // can be reported under the name RA.
  for (const auto& v : values)
    if (bits(v.got) != bits(v.expected))
      return ::testing::AssertionFailure()
             << "day " << DOY << " " << v.name << " " << v.got << " instead of " << v.expected;
  if (year.DOY[i] != DOY) return ::testing::AssertionFailure() << "DOY " << year.DOY[i];
  return ::testing::AssertionSuccess();
}

// The running total, rounded to single every day, and the shares of it.
::testing::AssertionResult sameTotals(const SolarYear& year) {
  float SUMH = 0.0f;
  for (int DOY = 1; DOY <= kDaysInYear; ++DOY) {
    // Adds the hours of the year under test, not those of the reference, so this checks only the
    // summing. Rounding daily matters: a total kept in double would drift away from the expected
    // bits.
    SUMH = single(static_cast<double>(year.H[at(DOY)]) + SUMH);
    if (bits(year.SUMH[at(DOY)]) != bits(SUMH))
      return ::testing::AssertionFailure() << "SUMH of day " << DOY;
  }
  // A second loop is needed because a share divides by the total of the whole year, which SUMH
  // holds only after the first loop.
  for (int DOY = 1; DOY <= kDaysInYear; ++DOY) {
    const float P = single((static_cast<double>(year.H[at(DOY)]) / SUMH) * 100.0);
    if (bits(year.P[at(DOY)]) != bits(P)) return ::testing::AssertionFailure() << "P of " << DOY;
  }
  return ::testing::AssertionSuccess();
}

// --- Away from the polar circles every policy gives the same year. ---

std::vector<float> sweepOfLatitudes() {
  // DELTA reaches at most 0.4093 radians, about 23.45 degrees, so up to 66.5 degrees there is no
  // polar day. -0.0 and 1.0e-30 are there for the sign of zero and for very small sines.
  std::vector<float> latitudes = {0.0f,   -0.0f, 45.0f,  -45.0f,  -30.0f,
                                  23.44f, 66.5f, -66.5f, 1.0e-30f};
  // Steps of 0.07 degrees that land on both ends and on zero: 1901 latitudes.
  for (int i = -6650; i <= 6650; i += 7) latitudes.push_back(static_cast<float>(i) / 100.0f);
  // The fixed seed repeats the engine's sequence on each run, so a failing latitude comes back.
  // The distribution's own method is left to the standard library, so another library may draw
  // other latitudes.
  std::mt19937 random(16);
  std::uniform_real_distribution<float> within(-66.5f, 66.5f);
  for (int i = 0; i < 500; ++i) latitudes.push_back(within(random));
  return latitudes;
}

// --- Days in SSE2, AVX2 and AVX-512 lanes, the same bits. ---

// The widths of lanes this processor has; none is the day-by-day formulas.
std::vector<solar::Lanes> lanesOfThisProcessor() {
  // none comes first and needs no processor feature, so the list is never empty.
  std::vector<solar::Lanes> widths = {solar::Lanes::none};
  if (solar::processorHasSse2()) widths.push_back(solar::Lanes::sse2);
  if (solar::processorHasAvx2()) widths.push_back(solar::Lanes::avx2);
  if (solar::processorHasAvx512()) widths.push_back(solar::Lanes::avx512);
  return widths;
}

const char* name(solar::Lanes lanes) {
  switch (lanes) {
    case solar::Lanes::sse2:
      return "SSE2";
    case solar::Lanes::avx2:
      return "AVX2";
    case solar::Lanes::avx512:
      return "AVX-512";
    case solar::Lanes::none:
      break;
  }
  return "none";
}

// Puts back the lanes in use when a test ends, also when it fails.
struct LanesRestored {
  // Read when the object is made, so the object must be declared before the first call of useLanes
  // in a test.
  solar::Lanes before = solar::lanesInUse();
  // A failing ASSERT returns from the test function, which still runs this destructor. Without it
  // the later tests would run with the width left behind.
  ~LanesRestored() { solar::useLanes(before); }
};

TEST(SolarYear, EveryWidthOfLanesGivesTheReferenceBits) {
  const LanesRestored restored;
  std::vector<float> latitudes = sweepOfLatitudes();
  // Adds latitudes beyond the polar circles, from -90 to 89.82. A latitude that makes A exactly 1
  // or -1 on some day does not fit in this list: the reference takes the arc tangent there,
  // whereas clip gives 0 or 3.14159.
  for (int i = -9000; i <= 9000; i += 37) latitudes.push_back(static_cast<float>(i) / 100.0f);
  for (solar::Lanes lanes : lanesOfThisProcessor()) {
    solar::useLanes(lanes);
    for (float latitude : latitudes) {
      // stop is left out because it does not write the days after the stop day, and the loop below
      // reads all 365.
      for (PolarPolicy polar : {PolarPolicy::clip, PolarPolicy::nan}) {
        SCOPED_TRACE(::testing::Message()
                     << "latitude " << latitude << " " << name(polar) << " " << name(lanes));
        const bool clipped = polar == PolarPolicy::clip;
        const SolarYear year = computeYear(latitude, polar);
        bool anyPolar = false;
        for (int DOY = 1; DOY <= kDaysInYear; ++DOY) {
          const Day d = referenceDay(latitude, DOY, clipped);
          anyPolar |= d.polar;
          // Under nan a polar day holds NaNs. Their signs are the library's own decision and have
          // a test of their own, so they are not held against the reference here.
          if (clipped || !d.polar) {
            ASSERT_TRUE(sameDay(year, DOY, d));
          }
        }
        // One polar day under nan makes the total NaN from that day on, and through the total the
        // shares of the whole year.
        if (clipped || !anyPolar) {
          ASSERT_TRUE(sameTotals(year));
        }
      }
    }
  }
}

// The lanes are in use where the processor has them: their functions give
// ordinary arguments the library's bits, and say so.
TEST(SolarYear, LanesTakeOrdinaryArguments) {
  const LanesRestored restored;
  for (solar::Lanes lanes : lanesOfThisProcessor()) {
    if (lanes == solar::Lanes::none) continue;
    SCOPED_TRACE(name(lanes));
    solar::useLanes(lanes);
    // If the request had not taken effect, the checks below would pass or fail for some other
    // width.
    ASSERT_EQ(solar::lanesInUse(), lanes);
    // As many arguments as the target takes at a time, four or eight.
    const int width = solar::laneTargetInUse().width;
    // A target of four lanes sees only the first four values. The negative one is at index 3 so
    // that both widths meet it.
    const float x[solar::kMostLanes] = {0.5f, 1.25f, 2.0f, -3.0f, 0.1f, 3.0f, 1e-3f, 1.5f};
    float atanX[solar::kMostLanes], sinX[solar::kMostLanes];
    // The result has one bit for each lane that was taken, lane 0 lowest: 0xF for four lanes, 0xFF
    // for eight.
    EXPECT_EQ(solar::arctangentInLanes(x, atanX), (1 << width) - 1);
    // No sunset angle is negative.
    EXPECT_EQ(solar::sineInLanes(x, sinX), width == 8 ? 0xF7 : 0x7);
    for (int i = 0; i < width; ++i) {
      EXPECT_EQ(bits(atanX[i]), bits(single(std::atan(static_cast<double>(x[i])))));
      // The sine did not take lane 3, so its output there is not compared.
      if (i != 3) {
        EXPECT_EQ(bits(sinX[i]), bits(single(std::sin(static_cast<double>(x[i])))));
      }
    }
  }
}

// Calendar years of 365 and 366 days, both declinations, every policy, the
// polar latitudes and those that are refused: the lanes give every bit, the
// outcome and the refused calls of the day-by-day formulas.
TEST(SolarCalendarYear, EveryWidthOfLanesGivesTheBitsOfTheDayByDayFormulas) {
  const LanesRestored restored;
  std::vector<float> latitudes = {
      90.0f, -90.0f, 89.99f, 66.56f, -66.56f, 1e30f, std::numeric_limits<float>::quiet_NaN(), 5e7f};
  // The polar latitudes in these steps of 0.53 degrees bring in days with refused square roots,
  // and with them stop days that differ from latitude to latitude.
  for (int i = -9000; i <= 9000; i += 53) latitudes.push_back(static_cast<float>(i) / 100.0f);
  const auto computed = [](solar::Lanes lanes, float latitude, std::int32_t year,
                           const SolarOptions& options, std::vector<Rejection>& rejections) {
    // Set again on each call, because the caller alternates between none and the width under test.
    solar::useLanes(lanes);
    SolarCalendarYear days;
    YearColumns columns = columnsOf(days);
    // Gives the list its full size before it is passed on and fills it with equal entries. The
    // caller compares whole lists, so an entry written beyond the count by one of the two runs
    // shows up as a difference.
    rejections.assign(kMaxCalendarRejections, Rejection{});
    days.outcome = computeCalendarYear(latitude, year, options, columns, rejections);
    return days;
  };
  for (solar::Lanes lanes : lanesOfThisProcessor()) {
    for (float latitude : latitudes) {
      for (std::int32_t year : {2023, 2024}) {
        for (Declination declination : {Declination::cooper, Declination::fao56}) {
          for (PolarPolicy polar : kPolicies) {
            SCOPED_TRACE(::testing::Message() << "latitude " << latitude << " year " << year << " "
                                              << name(polar) << " " << name(lanes));
            const SolarOptions options{polar, declination};
            std::vector<Rejection> expectedRejections, gotRejections;
            const SolarCalendarYear expected =
                computed(solar::Lanes::none, latitude, year, options, expectedRejections);
            const SolarCalendarYear got = computed(lanes, latitude, year, options, gotRejections);
            // Checked before the columns, because the number of days to compare is taken from it.
            ASSERT_EQ(got.outcome.stopDay, expected.outcome.stopDay);
            ASSERT_EQ(got.outcome.rejectionCount, expected.outcome.rejectionCount);
            // The order counts as well as the content: lanes work on several days at a time, yet
            // must report refusals in the order of the day-by-day formulas.
            for (std::size_t i = 0; i < gotRejections.size(); ++i) {
              ASSERT_EQ(gotRejections[i].function, expectedRejections[i].function);
              ASSERT_EQ(gotRejections[i].day, expectedRejections[i].day);
              // Compared as bits because a refused argument may itself be NaN, which never equals
              // itself under ==.
              ASSERT_EQ(bits(gotRejections[i].argument), bits(expectedRejections[i].argument));
            }
            // Under stop the days after the stop day are not written.
            const std::int32_t written =
                got.outcome.stopDay != 0 ? got.outcome.stopDay : daysInYear(year);
            for (std::size_t d = 0; d < static_cast<std::size_t>(written); ++d) {
              SCOPED_TRACE(::testing::Message() << "day " << d + 1);
              ASSERT_EQ(got.DOY[d], expected.DOY[d]);
              for (auto column :
                   {&SolarCalendarYear::RA, &SolarCalendarYear::DR, &SolarCalendarYear::DELTA,
                    &SolarCalendarYear::A, &SolarCalendarYear::OMEGA, &SolarCalendarYear::H,
                    &SolarCalendarYear::SUMH, &SolarCalendarYear::B}) {
                ASSERT_EQ(bits((got.*column)[d]), bits((expected.*column)[d]));
              }
              // The shares need the finished total, so a year that stopped early has none to
              // compare.
              if (got.outcome.stopDay == 0) {
                ASSERT_EQ(bits(got.P[d]), bits(expected.P[d]));
              }
            }
          }
        }
      }
    }
  }
}

TEST(SolarYear, OutsideThePolarCirclesEveryPolicyGivesTheReferenceBits) {
  for (float latitude : sweepOfLatitudes()) {
    for (PolarPolicy polar : kPolicies) {
      SCOPED_TRACE(::testing::Message() << "latitude " << latitude << " " << name(polar));
      const SolarYear year = computeYear(latitude, polar);
      // The latitude must be handed back unchanged, including the sign of -0.0.
      EXPECT_EQ(bits(year.LATITUDE), bits(latitude));
      // No day is polar here, so the `clipped` argument makes no difference and one reference
      // serves the three policies.
      for (int DOY = 1; DOY <= kDaysInYear; ++DOY)
        ASSERT_TRUE(sameDay(year, DOY, referenceDay(latitude, DOY, false)));
      ASSERT_TRUE(sameTotals(year));
      EXPECT_EQ(year.outcome.stopDay, 0);
      EXPECT_EQ(year.outcome.rejectionCount, 0);
    }
  }
}

// Fixed numbers that do not come from referenceDay, so a mistake made alike in the library and in
// the reference is still noticed.
TEST(SolarYear, TabulatedValuesAtFortyFiveDegrees) {
  const SolarYear year = computeYear(45.0f, PolarPolicy::clip);
  EXPECT_NEAR(year.RA[at(1)], 10.726, 5e-4);
  EXPECT_NEAR(year.RA[at(172)], 41.922, 5e-4);
  EXPECT_NEAR(year.H[at(1)], 8.6488, 5e-5);
  // 365 days averaging 12 hours would make 4380. Rounding the total daily leaves it one
  // single-precision step lower, and this exact value holds that rounding in place.
  EXPECT_EQ(year.SUMH[at(365)], 4379.99951171875f);
  EXPECT_NEAR(year.P[at(172)], 0.3522, 5e-5);
}

// --- Polar latitudes. ---

const float kPolarLatitudes[] = {75.0f, -75.0f, 90.0f, -90.0f, 66.55f, 66.6f, -66.6f, 67.0f, 70.0f};

// On every day with a sunrise and a sunset, each policy gives the
// reference; so do the running totals up to the first polar day.
TEST(SolarYear, PolarLatitudesKeepTheReferenceOnOrdinaryDays) {
  for (float latitude : kPolarLatitudes) {
    for (PolarPolicy polar : kPolicies) {
      SCOPED_TRACE(::testing::Message() << "latitude " << latitude << " " << name(polar));
      const SolarYear year = computeYear(latitude, polar);
      // Serves as the expected total: until the first polar day the policies add up the same
      // hours.
      const SolarYear clipped = computeYear(latitude, PolarPolicy::clip);
      // Reading past the stop day would compare days that were not written.
      const int lastDay = year.outcome.stopDay > 0 ? year.outcome.stopDay : kDaysInYear;
      bool polarSoFar = false;
      for (int DOY = 1; DOY <= lastDay; ++DOY) {
        const Day d = referenceDay(latitude, DOY, false);
        // Once set it stays set, because the totals part for good at the first polar day: nan
        // carries a NaN on while clip adds 0 or 24. At 66.6 degrees the totals are compared for
        // days 1 to 168.
        polarSoFar = polarSoFar || d.polar;
        if (!d.polar) {
          ASSERT_TRUE(sameDay(year, DOY, d));
        }
        if (!polarSoFar) {
          ASSERT_EQ(bits(year.SUMH[at(DOY)]), bits(clipped.SUMH[at(DOY)]));
        }
      }
    }
  }
}

TEST(SolarYear, ClipGivesNoDaylightOrAWholeDayOfIt) {
  for (float latitude : kPolarLatitudes) {
    SCOPED_TRACE(::testing::Message() << "latitude " << latitude);
    const SolarYear year = computeYear(latitude, PolarPolicy::clip);
    // Counted so that the test cannot pass without having met a polar day.
    int polarDays = 0;
    for (int DOY = 1; DOY <= kDaysInYear; ++DOY) {
      const Day d = referenceDay(latitude, DOY, true);
      ASSERT_TRUE(sameDay(year, DOY, d));
      if (!d.polar) continue;
      ++polarDays;
      const bool polarNight = year.A[at(DOY)] > 1.0f;
      EXPECT_EQ(year.OMEGA[at(DOY)], polarNight ? 0.0f : 3.14159f) << "day " << DOY;
      // 24 is exact: the factor 3.14159 in 24 * OMEGA is divided out again.
      EXPECT_EQ(year.H[at(DOY)], polarNight ? 0.0f : 24.0f) << "day " << DOY;
      if (polarNight) {
        // OMEGA 0 makes both terms of B zero, and RA is a multiple of B.
        EXPECT_EQ(year.RA[at(DOY)], 0.0f) << "day " << DOY;
      }
    }
    EXPECT_GT(polarDays, 0);
    EXPECT_TRUE(sameTotals(year));
    EXPECT_EQ(year.outcome.rejectionCount, 0);
    EXPECT_EQ(year.outcome.stopDay, 0);
  }
}

// PHI falls just short of a quarter turn, so the tangent at the poles is huge but finite. A is
// about 335075 in size on day 1, far outside -1 to 1, and the ordinary rule for polar days applies
// without a special case.
TEST(SolarYear, ClipAtThePolesIsNightOrDayTheWholeDay) {
  const SolarYear north = computeYear(90.0f, PolarPolicy::clip);
  EXPECT_EQ(north.H[at(1)], 0.0f);     // winter
  EXPECT_EQ(north.H[at(172)], 24.0f);  // summer
  const SolarYear south = computeYear(-90.0f, PolarPolicy::clip);
  EXPECT_EQ(south.H[at(1)], 24.0f);
  EXPECT_EQ(south.H[at(172)], 0.0f);
}

// At 70 degrees the days without sunrise or sunset are 1 to 21, 141 to 204
// and 323 to 365.
bool polarDayAtSeventy(int DOY) { return DOY <= 21 || (DOY >= 141 && DOY <= 204) || DOY >= 323; }

TEST(SolarYear, NanCarriesTheRefusedSquareRootOn) {
  std::vector<Rejection> room(kMaxRejections);
  SolarYear year;
  // The columns point into `year`, which therefore has to outlive the call that fills them.
  const YearColumns columns = columnsOf(year);
  const YearOutcome outcome = computeYear(70.0f, PolarPolicy::nan, columns, room);
  // Walks through the refusals, two for each polar day. The 21 + 64 + 43 = 128 polar days at 70
  // degrees give 256 entries.
  std::size_t next = 0;
  for (int DOY = 1; DOY <= kDaysInYear; ++DOY) {
    SCOPED_TRACE(::testing::Message() << "day " << DOY);
    const std::size_t i = at(DOY);
    const bool polar = polarDayAtSeventy(DOY);
    EXPECT_EQ(std::fabs(year.A[i]) > 1.0f, polar);
    // These three are calculated before the square root, so its refusal does not reach them.
    EXPECT_FALSE(std::isnan(year.DR[i]) || std::isnan(year.DELTA[i]) || std::isnan(year.A[i]));
    for (float v : {year.OMEGA[i], year.H[i], year.B[i], year.RA[i]})
      EXPECT_EQ(std::isnan(v), polar);
    EXPECT_TRUE(std::isnan(year.SUMH[i]));  // day 1 is polar
    EXPECT_TRUE(std::isnan(year.P[i]));
    if (!polar) continue;
    // The square root of 1 - A*A, then the sine of the NaN OMEGA.
    ASSERT_LT(next + 1, room.size());
    const float q = single(1.0 - static_cast<double>(year.A[i]) * year.A[i]);
    EXPECT_EQ(room[next].function, GuardedFunction::squareRoot);
    EXPECT_EQ(room[next].day, DOY);
    EXPECT_EQ(bits(room[next].argument), bits(q));
    // The refused root makes OMEGA NaN, and B then asks for its sine, which is refused in turn on
    // the same day.
    EXPECT_EQ(room[next + 1].function, GuardedFunction::sine);
    EXPECT_EQ(room[next + 1].day, DOY);
    EXPECT_TRUE(std::isnan(room[next + 1].argument));
    // The mask leaves the sign bit out, so this asks only for a quiet NaN of either sign.
    EXPECT_EQ(bits(year.H[i]) & kQuietNaN, kQuietNaN);
    next += 2;
  }
  // Equality shows that the ordinary days added no entries.
  EXPECT_EQ(outcome.rejectionCount, static_cast<std::int32_t>(next));
  EXPECT_EQ(outcome.stopDay, 0);
}

// The first day without sunrise or sunset: where vexlo's report run ends.
struct StopCase {
  float latitude;
  int stopDay;  // 0: none
  double A;     // A on that day
  // Absolute. Singles just above 1 lie about 1.2e-7 apart, so 5e-8 leaves room for one value only;
  // the 0.5 used at 75 degrees asks merely for an A between 1 and 2.
  double tolerance;
};

// Lets GoogleTest print a case by its latitude instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const StopCase& c) {
  return out << "latitude " << c.latitude;
}

class StopDay : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopDay, IsTheFirstDayWithoutSunriseOrSunset) {
  const StopCase& c = GetParam();
  const SolarYear stopped = computeYear(c.latitude, PolarPolicy::stop);
  EXPECT_EQ(stopped.outcome.stopDay, c.stopDay);
  if (c.stopDay > 0) {
    EXPECT_NEAR(stopped.A[at(c.stopDay)], c.A, c.tolerance);
    EXPECT_EQ(stopped.outcome.stoppedAt, c.A > 1.0 ? PolarSide::noSunrise : PolarSide::noSunset);
  } else {
    EXPECT_EQ(stopped.outcome.stoppedAt, PolarSide::none);
  }
  // Does not run when stopDay is 0 or 1: there are no earlier days to check.
  for (int DOY = 1; DOY < c.stopDay; ++DOY)
    ASSERT_LE(std::fabs(stopped.A[at(DOY)]), 1.0f) << "day " << DOY;
  // Up to that day stop is nan; after it, and the shares, are not written.
  const SolarYear nan = computeYear(c.latitude, PolarPolicy::nan);
  EXPECT_EQ(nan.outcome.stopDay, 0);
  const int lastDay = c.stopDay > 0 ? c.stopDay : kDaysInYear;
  // Marks storage that was not written. Hours and shares of daylight are not negative, so a
  // computed result is not mistaken for it.
  constexpr float kUntouched = -7.5f;
  std::array<float, kDaysInYear> RA, H, P;
  for (auto* column : {&RA, &H, &P}) column->fill(kUntouched);
  const YearOutcome outcome =
      computeYear(c.latitude, PolarPolicy::stop, {.RA = RA.data(), .H = H.data(), .P = P.data()});
  EXPECT_EQ(outcome.stopDay, c.stopDay);
  for (int DOY = 1; DOY <= kDaysInYear; ++DOY) {
    const std::size_t i = at(DOY);
    if (DOY > lastDay) {
      ASSERT_EQ(RA[i], kUntouched) << "day " << DOY;
      ASSERT_EQ(H[i], kUntouched) << "day " << DOY;
      continue;
    }
    // The stop day itself is written too, with the NaNs that nan gives it, which is why bits are
    // compared.
    ASSERT_EQ(bits(RA[i]), bits(nan.RA[i])) << "day " << DOY;
    ASSERT_EQ(bits(H[i]), bits(nan.H[i])) << "day " << DOY;
    for (auto column : {&SolarYear::DR, &SolarYear::DELTA, &SolarYear::A, &SolarYear::OMEGA,
                        &SolarYear::SUMH, &SolarYear::B})
      ASSERT_EQ(bits((stopped.*column)[i]), bits((nan.*column)[i])) << "day " << DOY;
    if (c.stopDay > 0) {
      ASSERT_EQ(P[i], kUntouched) << "day " << DOY;
    } else {
      ASSERT_EQ(bits(P[i]), bits(nan.P[i])) << "day " << DOY;
    }
  }
  EXPECT_EQ(computeYear(c.latitude, PolarPolicy::clip).outcome.stopDay, 0);
  // The options' form of the same year.
  std::array<float, kDaysInYear> A;
  // Only the policy is given, so this also requires the options' default declination to be the one
  // the plain form uses.
  const YearOutcome withOptions =
      computeYear(c.latitude, SolarOptions{PolarPolicy::stop}, {.A = A.data()});
  EXPECT_EQ(withOptions.stopDay, stopped.outcome.stopDay);
  EXPECT_EQ(withOptions.stoppedAt, stopped.outcome.stoppedAt);
  for (int DOY = 1; DOY <= lastDay; ++DOY)
    ASSERT_EQ(bits(A[at(DOY)]), bits(stopped.A[at(DOY)])) << "day " << DOY;
}

// With the FAO-56 declination, a 365-day year is the common calendar year's.
TEST(ComputeYearWithOptions, IsTheCommonCalendarYear) {
  for (float latitude : {45.0f, -66.5f, 80.0f}) {
    // nan writes the whole year even at 80 degrees, so every day can be compared; stop would leave
    // days out.
    const SolarOptions options{PolarPolicy::nan, Declination::fao56};
    SolarYear year;
    year.outcome = computeYear(latitude, options, columnsOf(year));
    const SolarCalendarYear common = computeCalendarYear(latitude, 2023, options);
    for (const DailyQuantity& quantity : kDailyQuantities)
      for (std::size_t d = 0; d < kDaysInYear; ++d)
        ASSERT_EQ(bits((year.*quantity.inYear)[d]), bits((common.*quantity.inCalendarYear)[d]))
            << latitude << " " << quantity.name << " day " << d + 1;
  }
}

// 66.5 degrees has no polar day, while 66.55 has its first on day 172, near midsummer. A pair of
// opposite latitudes stops on the same day with the sign of A reversed: -1.00069 and 1.00069 on
// day 169.
INSTANTIATE_TEST_SUITE_P(
    PolarLimits, StopDay,
    ::testing::Values(StopCase{66.5f, 0, 0.0, 0.0}, StopCase{66.55f, 172, -1.0000427, 5e-8},
                      StopCase{66.6f, 169, -1.0006900, 5e-8},
                      StopCase{-66.6f, 169, 1.0006900, 5e-8}, StopCase{67.0f, 1, 1.0006183, 5e-8},
                      StopCase{75.0f, 1, 1.5, 0.5}, StopCase{90.0f, 1, 335075.28, 0.02},
                      StopCase{-90.0f, 1, -335075.28, 0.02}));

// |A| exactly 1: under nan (and stop) the infinite A/0 gives OMEGA through
// the arc tangent, just outside 0 to 3.14159; clip takes it as a polar day,
// so that H stays within 0 to 24. (These latitudes have polar days before,
// where stop ends the year.)
TEST(SolarYear, CosineOfSunsetOfExactlyOneIsClippedUnderClipOnly) {
  const struct {
    float latitude;
    int DOY;
    float A;
  } cases[] = {{66.55953979492188f, 353, 1.0f}, {-66.55953979492188f, 353, -1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "latitude " << c.latitude);
    const SolarYear nan = computeYear(c.latitude, PolarPolicy::nan);
    // The rest of the case means something only if A is exactly 1 or -1, so a miss ends the test.
    ASSERT_EQ(bits(nan.A[at(c.DOY)]), bits(c.A));
    ASSERT_TRUE(sameDay(nan, c.DOY, referenceDay(c.latitude, c.DOY, false)));
    // 1.570795 minus the arc tangent of infinity, 1.5707964, is about -0.0000013: slightly less
    // than no daylight.
    EXPECT_NEAR(nan.OMEGA[at(c.DOY)], c.A > 0 ? -0.0000013 : 3.1415915, 5e-8);

    const SolarYear clip = computeYear(c.latitude, PolarPolicy::clip);
    ASSERT_EQ(bits(clip.A[at(c.DOY)]), bits(c.A));
    EXPECT_EQ(bits(clip.OMEGA[at(c.DOY)]), bits(c.A > 0 ? 0.0f : 3.14159f));
    EXPECT_EQ(bits(clip.H[at(c.DOY)]), bits(c.A > 0 ? 0.0f : 24.0f));
  }
}

// Under clip a day has 0 to 24 hours of daylight and the running total
// never falls, beyond the polar circles and where A is exactly 1 or -1.
TEST(SolarYear, ClipKeepsDayLengthWithinADay) {
  std::vector<float> latitudes = {67.156242f, 66.55953979492188f};
  // Runs from 66.5 to 89.999 degrees in steps of 0.003, to come across days where A lies on or
  // close to the limit.
  for (int i = 0; i <= 23500; i += 3) latitudes.push_back(66.5f + static_cast<float>(i) * 0.001f);
  for (float magnitude : latitudes) {
    for (float latitude : {magnitude, -magnitude}) {
      const SolarYear year = computeYear(latitude, PolarPolicy::clip);
      for (int DOY = 1; DOY <= kDaysInYear; ++DOY) {
        const std::size_t d = at(DOY);
        // A NaN fails both comparisons, so this rules NaNs out as well.
        ASSERT_TRUE(year.H[d] >= 0.0f && year.H[d] <= 24.0f) << latitude << " day " << DOY;
        ASSERT_TRUE(year.OMEGA[d] >= 0.0f && year.OMEGA[d] <= 3.14159f) << latitude;
        ASSERT_GE(year.RA[d], 0.0f) << latitude << " day " << DOY;
        if (DOY > 1) {
          // Equality is allowed because a polar night adds nothing.
          ASSERT_GE(year.SUMH[d], year.SUMH[d - 1]) << latitude << " day " << DOY;
        }
        ASSERT_GE(year.P[d], 0.0f) << latitude << " day " << DOY;
      }
    }
  }
  // The day the mend was found on.
  const SolarYear year = computeYear(67.156242f, PolarPolicy::clip);
  EXPECT_EQ(year.A[at(3)], 1.0f);
  // Zero bits mean +0.0; a -0.0 would have its sign bit set and fail.
  EXPECT_EQ(bits(year.OMEGA[at(3)]), 0u);
  EXPECT_EQ(bits(year.H[at(3)]), 0u);
}

// --- Latitudes whose sine is refused. ---

TEST(SolarYear, RefusedLatitudeIsReportedAndCarriedOn) {
  const float latitudes[] = {1.0e8f, -1.0e8f, std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::max()};
  for (float latitude : latitudes) {
    for (PolarPolicy polar : kPolicies) {
      SCOPED_TRACE(::testing::Message() << "latitude " << latitude << " " << name(polar));
      std::vector<Rejection> room(kMaxRejections);
      SolarYear year;
      // The fields are DOY, RA, DR, DELTA, A, OMEGA, H, SUMH, B and P. B is not asked for, yet the
      // sine it takes of OMEGA must still be reported.
      const YearColumns columns{
          nullptr,           year.RA.data(), year.DR.data(), nullptr, year.A.data(),
          year.OMEGA.data(), year.H.data(),  nullptr,        nullptr, nullptr};
      const YearOutcome outcome = computeYear(latitude, polar, columns, room);
      const float PHI = single((static_cast<double>(3.14159f) * latitude) / 180.0);
      // The sine and the cosine of PHI are refused once for the year, then the sine of the NaN
      // OMEGA on each day: 2 + 365 = 367. The square root of a NaN adds no entry.
      ASSERT_EQ(outcome.rejectionCount, 2 + kDaysInYear);
      EXPECT_EQ(room[0].function, GuardedFunction::sine);
      EXPECT_EQ(room[1].function, GuardedFunction::cosine);
      for (std::size_t i : {0, 1}) {
        EXPECT_EQ(room[i].day, 1);
        EXPECT_EQ(bits(room[i].argument), bits(PHI));
      }
      for (int DOY = 1; DOY <= kDaysInYear; ++DOY) {
        // The two entries for PHI come first, so day 1 is at index 2 and day 365 at index 366.
        const Rejection& omega = room[static_cast<std::size_t>(DOY) + 1];
        EXPECT_EQ(omega.function, GuardedFunction::sine);
        EXPECT_EQ(omega.day, DOY);
        EXPECT_TRUE(std::isnan(omega.argument));
        EXPECT_TRUE(std::isnan(year.A[at(DOY)]) && std::isnan(year.OMEGA[at(DOY)]) &&
                    std::isnan(year.H[at(DOY)]) && std::isnan(year.RA[at(DOY)]));
        // DR depends on the day alone, so the latitude does not reach it.
        EXPECT_FALSE(std::isnan(year.DR[at(DOY)]));
      }
      EXPECT_EQ(outcome.stopDay, 0);  // a NaN A is no polar day
    }
  }
}

// Which NaN an operation gives is the formulas' own decision, not the
// compiler's: the first NaN operand as the formula is written, a negation
// flipping it. So a refused latitude gives these signs on every day, and a
// refused square root the corrective NaN's own.
TEST(SolarYear, NaNsHaveTheSignsTheFormulasDecide) {
  constexpr std::uint32_t kMinusNaN = 0xFFC00000u;
  // NaNs of both signs are among them, and the results must not depend on which was passed in.
  const float refusedLatitudes[] = {1.0e8f,
                                    -1.0e8f,
                                    std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity(),
                                    std::bit_cast<float>(0x7FC00000u),
                                    std::bit_cast<float>(0xFFC00000u),
                                    std::numeric_limits<float>::max()};
  for (float latitude : refusedLatitudes) {
    for (PolarPolicy polar : kPolicies) {
      SCOPED_TRACE(::testing::Message() << "latitude " << latitude << " " << name(polar));
      const SolarYear year = computeYear(latitude, polar);
      for (std::size_t i = 0; i < kDaysInYear; ++i) {
        // A = -((NaN / NaN) x tan DELTA), and what follows from it.
        ASSERT_EQ(bits(year.A[i]), kMinusNaN);
        // A is the only NaN going into OMEGA, and taking it away from 1.570795 does not flip its
        // sign. H and SUMH pass the same NaN on.
        ASSERT_EQ(bits(year.OMEGA[i]), kMinusNaN);
        ASSERT_EQ(bits(year.H[i]), kMinusNaN);
        ASSERT_EQ(bits(year.SUMH[i]), kMinusNaN);
        // B starts with sin(PHI), the corrective NaN.
        ASSERT_EQ(bits(year.B[i]), kQuietNaN);
        // In sin(PHI) * OMEGA both operands are NaN and the first one wins, so B and RA are
        // positive although OMEGA is negative.
        ASSERT_EQ(bits(year.RA[i]), kQuietNaN);
        ASSERT_EQ(bits(year.P[i]), kMinusNaN);
      }
    }
  }
  // At 70 degrees the refused square root gives the NaNs of the polar days.
  const SolarYear seventy = computeYear(70.0f, PolarPolicy::nan);
  for (int DOY = 1; DOY <= kDaysInYear; ++DOY) {
    const std::size_t i = at(DOY);
    SCOPED_TRACE(::testing::Message() << "day " << DOY);
    if (polarDayAtSeventy(DOY)) {
      // The NaN arises in the square root, after the negation in A, so nothing flips it and it
      // stays positive.
      for (float v : {seventy.OMEGA[i], seventy.H[i], seventy.B[i], seventy.RA[i]})
        ASSERT_EQ(bits(v), kQuietNaN);
    }
    // Day 1 is polar, so the total is NaN from the start. On ordinary days H is a number and the
    // NaN comes from the total alone.
    ASSERT_EQ(bits(seventy.SUMH[i]), kQuietNaN);
    ASSERT_EQ(bits(seventy.P[i]), kQuietNaN);
  }
}

TEST(SolarYear, RejectionsBeyondTheRoomAreCountedNotStored) {
  const Rejection untouched{GuardedFunction::cosine, -7, 1.5f};
  // Four entries, of which only the first three are lent to the call; the fourth shows whether it
  // wrote past its room.
  std::vector<Rejection> storage(4, untouched);
  SolarYear year;
  const YearOutcome outcome =
      computeYear(75.0f, PolarPolicy::nan, {.H = year.H.data()}, std::span(storage).first(3));
  EXPECT_GT(outcome.rejectionCount, 3);
  EXPECT_EQ(storage[0].function, GuardedFunction::squareRoot);
  // Day 1 is polar at 75 degrees and fills entries 0 and 1 with its root and its sine, so entry 2
  // is the root of day 2.
  EXPECT_EQ(storage[2].day, 2);
  EXPECT_EQ(storage[3].day, untouched.day);
  EXPECT_EQ(bits(storage[3].argument), bits(untouched.argument));
  // No room at all is fine too.
  EXPECT_EQ(computeYear(75.0f, PolarPolicy::nan, {}).rejectionCount, outcome.rejectionCount);
}

// --- The caller's storage. ---

TEST(SolarYear, UnwantedColumnsLeaveTheOthersAlone) {
  for (float latitude : {45.0f, 75.0f}) {
    const SolarYear whole = computeYear(latitude, PolarPolicy::clip);
    std::array<float, kDaysInYear> RA{}, P{};
    // P needs the running total though no SUMH column is given, so the call has to keep that total
    // itself.
    computeYear(latitude, PolarPolicy::clip, {.RA = RA.data(), .P = P.data()});
    for (std::size_t i = 0; i < kDaysInYear; ++i) {
      ASSERT_EQ(bits(RA[i]), bits(whole.RA[i])) << latitude;
      ASSERT_EQ(bits(P[i]), bits(whole.P[i])) << latitude;
    }
  }
}

// A grid of latitudes, row by row from several threads at once, gives what
// one year at a time gives: no state is shared between calls.
TEST(SolarYear, GridRowsFilledFromSeveralThreads) {
  std::vector<float> latitudes;
  // Tenths of a degree from -90 to 90: 1801 rows of 365 days, 657365 cells in each column.
  for (int i = -900; i <= 900; ++i) latitudes.push_back(static_cast<float>(i) / 10.0f);
  const std::size_t rows = latitudes.size();
  const std::size_t cells = rows * kDaysInYear;
  std::vector<std::int32_t> DOY(cells);
  std::vector<float> RA(cells), DR(cells), DELTA(cells), A(cells), OMEGA(cells), H(cells),
      SUMH(cells), B(cells), P(cells);
  const YearColumns grid{DOY.data(),   RA.data(), DR.data(),   DELTA.data(), A.data(),
                         OMEGA.data(), H.data(),  SUMH.data(), B.data(),     P.data()};
  constexpr std::size_t kThreads = 4;
  std::vector<std::thread> threads;
  // The row offset t is copied into each thread because the loop goes on changing it; the rest is
  // captured by reference and lives until the threads are joined.
  for (std::size_t t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Thread 1 takes rows 1, 5, 9 and so on. No row goes to two threads, so no cell is written
      // twice and no lock is needed.
      for (std::size_t row = t; row < rows; row += kThreads)
        computeYear(latitudes[row], PolarPolicy::clip, gridRow(grid, row));
    });
  // Joining must come before the grid is read, and before the vector of threads is destroyed,
  // which would end the program while one was still joinable.
  for (std::thread& thread : threads) thread.join();

  for (std::size_t row = 0; row < rows; ++row) {
    const SolarYear year = computeYear(latitudes[row], PolarPolicy::clip);
    for (std::size_t d = 0; d < kDaysInYear; ++d) {
      // Rows follow each other without gaps: row 2, day 1 is cell 730.
      const std::size_t cell = row * kDaysInYear + d;
      ASSERT_EQ(DOY[cell], static_cast<std::int32_t>(d + 1));
      ASSERT_EQ(bits(RA[cell]), bits(year.RA[d])) << latitudes[row];
      ASSERT_EQ(bits(SUMH[cell]), bits(year.SUMH[d])) << latitudes[row];
      ASSERT_EQ(bits(P[cell]), bits(year.P[d])) << latitudes[row];
    }
  }
  // A column that is null stays null whatever the row, instead of becoming an offset from null.
  const YearColumns none = gridRow({}, 7);
  EXPECT_EQ(none.RA, nullptr);
}

}  // namespace
}  // namespace vexlo
