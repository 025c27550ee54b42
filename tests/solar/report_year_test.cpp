// The values of the report's year, computed as the report run computes
// them: against published figures, against the formulas written out afresh,
// and on the days that single out a latitude (the equator, a cosine of
// sunset of exactly one).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

#include "vexlo/solar.h"

namespace vexlo {
namespace {

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// Day DOY as the report's two tables show it.
struct DayRow {
  std::int32_t DOY;
  float RA, LATITUDE, DR, DELTA, A, OMEGA, H, SUMH, B, P;
};

struct Year {
  SolarYear year;
  std::vector<Rejection> refused;

  // A day without sunrise or sunset stopped the year, or a call was refused.
  bool ended() const { return year.outcome.stopDay != 0 || year.outcome.rejectionCount != 0; }
  DayRow day(int DOY) const {
    const std::size_t k = static_cast<std::size_t>(DOY - 1);
    return {year.DOY[k],   year.RA[k], year.LATITUDE, year.DR[k], year.DELTA[k], year.A[k],
            year.OMEGA[k], year.H[k],  year.SUMH[k],  year.B[k],  year.P[k]};
  }
  float total() const { return year.SUMH[kDaysInYear - 1]; }
  long refusedOn(int DOY) const {
    return std::count_if(refused.begin(), refused.end(),
                         [DOY](const Rejection& r) { return r.day == DOY; });
  }
};

// The report run's policy is stop (the ignore mode's is nan).
Year reportYear(float latitude, PolarPolicy polar = PolarPolicy::stop) {
  Year run;
  run.year.LATITUDE = latitude;
  run.refused.resize(kMaxRejections);
  SolarYear& y = run.year;
  const YearColumns columns = columnsOf(y);
  y.outcome = computeYear(latitude, polar, columns, run.refused);
  run.refused.resize(std::min<std::size_t>(run.refused.size(),
                                           static_cast<std::size_t>(y.outcome.rejectionCount)));
  return run;
}

// --- The tabulated days. ---

struct DayValues {
  float latitude;
  int DOY;
  double RA, DR, DELTA, A, OMEGA, H, SUMH, B;
};

std::ostream& operator<<(std::ostream& out, const DayValues& d) {
  return out << "latitude " << d.latitude << " day " << d.DOY;
}

class TabulatedDay : public testing::TestWithParam<DayValues> {};

// Each value is checked to half a unit of the last decimal shown.
TEST_P(TabulatedDay, HasTheTabulatedValues) {
  const DayValues& d = GetParam();
  const Year run = reportYear(d.latitude);
  ASSERT_FALSE(run.ended());
  const DayRow row = run.day(d.DOY);
  EXPECT_EQ(row.DOY, d.DOY);
  EXPECT_EQ(bits(row.LATITUDE), bits(d.latitude));
  EXPECT_NEAR(row.RA, d.RA, 5e-4);
  EXPECT_NEAR(row.DR, d.DR, 5e-5);
  EXPECT_NEAR(row.DELTA, d.DELTA, 5e-5);
  EXPECT_NEAR(row.A, d.A, 5e-5);
  EXPECT_NEAR(row.OMEGA, d.OMEGA, 5e-5);
  EXPECT_NEAR(row.H, d.H, 5e-5);
  EXPECT_NEAR(row.SUMH, d.SUMH, 5e-5);
  EXPECT_NEAR(row.B, d.B, 5e-5);
}

INSTANTIATE_TEST_SUITE_P(
    Latitudes, TabulatedDay,
    testing::Values(
        DayValues{45.0f, 1, 10.726, 1.0330, -0.4016, 0.4247, 1.1321, 8.6488, 8.6488, 0.2763},
        DayValues{45.0f, 172, 41.922, 0.9675, 0.4093, -0.4338, 2.0195, 15.4278, 2101.4531, 1.1528},
        DayValues{45.0f, 365, 10.676, 1.0330, -0.4029, 0.4263, 1.1304, 8.6359, 4379.9995, 0.2750},
        DayValues{-30.0f, 1, 43.805, 1.0330, -0.4016, -0.2452, 1.8185, 13.8927, 13.8927, 1.1282},
        DayValues{-30.0f, 172, 18.437, 0.9675, 0.4093, 0.2505, 1.3176, 10.0661, 2042.8629, 0.5070},
        DayValues{-30.0f, 365, 43.831, 1.0330, -0.4029, -0.2461, 1.8195, 13.8996, 4379.9990,
                  1.1289},
        DayValues{0.0f, 1, 35.736, 1.0330, -0.4016, 0.0, 1.570795, 12.0, 12.0, 0.9204},
        DayValues{0.0f, 172, 33.362, 0.9675, 0.4093, 0.0, 1.570795, 12.0, 2064.0, 0.9174},
        DayValues{0.0f, 365, 35.717, 1.0330, -0.4029, 0.0, 1.570795, 12.0, 4380.0, 0.9199}));

// --- The year's total and the shares of the second table. ---

struct YearTotal {
  float latitude;
  float SUMH;  // bit for bit
  double P1, P172, P365;
};

std::ostream& operator<<(std::ostream& out, const YearTotal& t) {
  return out << "latitude " << t.latitude;
}

class TotalOfTheYear : public testing::TestWithParam<YearTotal> {};

TEST_P(TotalOfTheYear, EndsOnTheExactTotalAndShares) {
  const YearTotal& t = GetParam();
  const Year run = reportYear(t.latitude);
  ASSERT_FALSE(run.ended());
  EXPECT_EQ(bits(run.total()), bits(t.SUMH)) << std::hexfloat << run.total();
  EXPECT_EQ(bits(run.day(365).SUMH), bits(t.SUMH));
  for (int DOY = 1; DOY <= 365; ++DOY) {
    const DayRow row = run.day(DOY);
    EXPECT_EQ(row.DOY, DOY);
    EXPECT_EQ(bits(row.H), bits(run.day(DOY).H));
    // Quotient and product in double precision, rounded once.
    const float P = static_cast<float>((static_cast<double>(row.H) / t.SUMH) * 100.0);
    EXPECT_EQ(bits(row.P), bits(P)) << "day " << DOY;
  }
  EXPECT_NEAR(run.day(1).P, t.P1, 5e-5);
  EXPECT_NEAR(run.day(172).P, t.P172, 5e-5);
  EXPECT_NEAR(run.day(365).P, t.P365, 5e-5);
  EXPECT_EQ(run.year.outcome.rejectionCount, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Latitudes, TotalOfTheYear,
    testing::Values(YearTotal{45.0f, 4379.99951171875f, 0.1975, 0.3522, 0.1972},
                    YearTotal{-30.0f, 4379.9990234375f, 0.3172, 0.2298, 0.3173},
                    YearTotal{0.0f, 4380.0f, 0.2740, 0.2740, 0.2740}));

TEST(ReportYear, SumOfDaylightIsRoundedToASingleEveryDay) {
  const Year run = reportYear(45.0f);
  float total = 0.0f;
  for (int DOY = 1; DOY <= 365; ++DOY) {
    total = static_cast<float>(static_cast<double>(run.day(DOY).H) + total);
    ASSERT_EQ(bits(run.day(DOY).SUMH), bits(total)) << "day " << DOY;
  }
}

// --- Every day against a reference built from the formulas. ---

// The formulas of one day written out afresh, with the elementary functions
// taken in extended precision and rounded once to single.
float sinSingle(float x) { return static_cast<float>(sinl(x)); }
float cosSingle(float x) { return static_cast<float>(cosl(x)); }
float atanSingle(float x) { return static_cast<float>(atanl(x)); }

struct ReferenceDay {
  float RA, DR, DELTA, A, OMEGA, H, SUMH, B;
};

ReferenceDay referenceDay(float latitude, int DOY, float& SUMH) {
  ReferenceDay d{};
  const float PHI =
      static_cast<float>((static_cast<double>(3.14159f) * latitude) / static_cast<double>(180.0f));
  const float x = static_cast<float>((DOY * static_cast<double>(6.283185f)) / 365);
  d.DR = static_cast<float>(static_cast<double>(0.033f) * cosSingle(x) + 1.0);
  const float y = static_cast<float>(((DOY + 284) * static_cast<double>(6.28318f)) / 365);
  d.DELTA = static_cast<float>(static_cast<double>(0.4093f) * sinSingle(y));
  const double tanPhi = static_cast<double>(sinSingle(PHI)) / cosSingle(PHI);
  const double tanDelta = static_cast<double>(sinSingle(d.DELTA)) / cosSingle(d.DELTA);
  d.A = static_cast<float>(-(tanPhi * tanDelta));
  const float q = static_cast<float>(1.0 - static_cast<double>(d.A) * d.A);
  const float r = static_cast<float>(static_cast<double>(d.A) / std::sqrt(q));
  d.OMEGA = static_cast<float>(static_cast<double>(1.570795f) - atanSingle(r));
  d.H = static_cast<float>((24.0 * d.OMEGA) / static_cast<double>(3.14159f));
  SUMH = static_cast<float>(static_cast<double>(d.H) + SUMH);
  d.SUMH = SUMH;
  d.B = static_cast<float>((static_cast<double>(sinSingle(PHI)) * d.OMEGA) * sinSingle(d.DELTA) +
                           (static_cast<double>(cosSingle(PHI)) * cosSingle(d.DELTA)) *
                               sinSingle(d.OMEGA));
  d.RA = static_cast<float>((static_cast<double>(37.586f) * d.DR) * d.B);
  return d;
}

class EveryDay : public testing::TestWithParam<float> {};

TEST_P(EveryDay, MatchesTheReferenceBitForBit) {
  const float latitude = GetParam();
  const Year run = reportYear(latitude);
  ASSERT_FALSE(run.ended());
  float SUMH = 0.0f;
  for (int DOY = 1; DOY <= 365; ++DOY) {
    const ReferenceDay d = referenceDay(latitude, DOY, SUMH);
    const DayRow row = run.day(DOY);
    ASSERT_EQ(bits(row.DR), bits(d.DR)) << "day " << DOY;
    ASSERT_EQ(bits(row.DELTA), bits(d.DELTA)) << "day " << DOY;
    ASSERT_EQ(bits(row.A), bits(d.A)) << "day " << DOY;
    ASSERT_EQ(bits(row.OMEGA), bits(d.OMEGA)) << "day " << DOY;
    ASSERT_EQ(bits(row.H), bits(d.H)) << "day " << DOY;
    ASSERT_EQ(bits(row.SUMH), bits(d.SUMH)) << "day " << DOY;
    ASSERT_EQ(bits(row.B), bits(d.B)) << "day " << DOY;
    ASSERT_EQ(bits(row.RA), bits(d.RA)) << "day " << DOY;
  }
}

// -45.0 has a day (49) whose RA changes in a printed digit when the sine or
// cosine is not correctly rounded.
INSTANTIATE_TEST_SUITE_P(Latitudes, EveryDay,
                         testing::Values(45.0f, -45.0f, -30.0f, 0.0f, -0.0f, 10.5f, 23.44f, 51.5f,
                                         60.0f, -60.0f, 66.5f, -66.5f, 1.0e-30f));

// --- Quantities that do not depend on the latitude. ---

TEST(ReportYear, DistanceAndDeclinationAreTheSameAtEveryLatitude) {
  const Year reference = reportYear(0.0f);
  EXPECT_NEAR(reference.day(1).DR, 1.032995, 5e-7);
  EXPECT_NEAR(reference.day(365).DR, 1.033000, 5e-7);
  EXPECT_NEAR(reference.day(172).DR, 0.9675, 5e-5);
  for (float latitude : {45.0f, -30.0f, 66.5f, -66.5f}) {
    const Year run = reportYear(latitude);
    for (int DOY = 1; DOY <= 365; ++DOY) {
      ASSERT_EQ(bits(run.day(DOY).DR), bits(reference.day(DOY).DR)) << latitude << " day " << DOY;
      ASSERT_EQ(bits(run.day(DOY).DELTA), bits(reference.day(DOY).DELTA))
          << latitude << " day " << DOY;
    }
  }
}

// --- The equator. ---

TEST(ReportYear, EquatorHasTwelveHoursEveryDay) {
  const Year run = reportYear(0.0f);
  for (int DOY = 1; DOY <= 365; ++DOY) {
    const DayRow row = run.day(DOY);
    EXPECT_EQ(bits(row.OMEGA), bits(1.570795f)) << "day " << DOY;
    EXPECT_EQ(bits(row.H), bits(12.0f)) << "day " << DOY;
    EXPECT_EQ(row.SUMH, 12.0f * static_cast<float>(DOY)) << "day " << DOY;
    EXPECT_NEAR(run.day(DOY).P, 0.27397, 5e-6) << "day " << DOY;
  }
  EXPECT_EQ(run.day(172).SUMH, 2064.0f);
  EXPECT_EQ(run.total(), 4380.0f);
}

// A = -(tan PHI * tan DELTA) with PHI = +0: the sign follows DELTA.
TEST(ReportYear, EquatorCosineOfSunsetIsASignedZero) {
  const Year run = reportYear(0.0f);
  EXPECT_EQ(bits(run.day(172).A), 0x80000000u);
  EXPECT_EQ(bits(run.day(1).A), 0x00000000u);
  EXPECT_EQ(bits(run.day(365).A), 0x00000000u);
  for (int DOY = 1; DOY <= 365; ++DOY) {
    const DayRow row = run.day(DOY);
    ASSERT_EQ(row.A, 0.0f) << "day " << DOY;
    EXPECT_EQ(std::signbit(row.A), row.DELTA > 0.0f) << "day " << DOY << " DELTA " << row.DELTA;
  }
}

// --- A cosine of sunset of exactly plus or minus one. ---

struct UnitCosineCase {
  float latitude;
  int DOY;
  float A;
  double OMEGA, H;
};

std::ostream& operator<<(std::ostream& out, const UnitCosineCase& c) {
  return out << "latitude " << c.latitude << " day " << c.DOY;
}

class UnitCosine : public testing::TestWithParam<UnitCosineCase> {};

// 1 - A*A is exactly zero: its square root is +0.0, A/0 an infinity and its
// arc tangent pi/2, all without a refused call. (Earlier polar days of these
// latitudes would stop the year, hence PolarPolicy::nan, the ignore mode's.)
TEST_P(UnitCosine, GivesTheSunsetAngleOfTheInfiniteQuotient) {
  const UnitCosineCase& c = GetParam();
  const Year run = reportYear(c.latitude, PolarPolicy::nan);
  const DayRow row = run.day(c.DOY);
  ASSERT_EQ(row.DOY, c.DOY);
  EXPECT_EQ(bits(row.A), bits(c.A));
  const double arctangent =
      std::copysign(static_cast<double>(std::bit_cast<float>(0x3FC90FDBu)), c.A);
  EXPECT_EQ(bits(row.OMEGA), bits(static_cast<float>(static_cast<double>(1.570795f) - arctangent)));
  EXPECT_NEAR(row.OMEGA, c.OMEGA, 5e-8);
  EXPECT_NEAR(row.H, c.H, 5e-8);
  EXPECT_EQ(run.refusedOn(c.DOY), 0);
}

// Latitudes found by search on which the stored A of one day is exactly 1 or -1.
INSTANTIATE_TEST_SUITE_P(
    Latitudes, UnitCosine,
    testing::Values(UnitCosineCase{66.55953979492188f, 353, 1.0f, -0.0000013, -0.0000100},
                    UnitCosineCase{-66.55953979492188f, 353, -1.0f, 3.1415915, 24.0000114},
                    UnitCosineCase{66.66366577148438f, 178, -1.0f, 3.1415915, 24.0000114},
                    UnitCosineCase{-66.66366577148438f, 178, 1.0f, -0.0000013, -0.0000100}));

}  // namespace
}  // namespace vexlo
