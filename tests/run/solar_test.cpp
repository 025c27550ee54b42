#include "run/solar.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <vector>

#include "diagnostics/diagnostics.h"
#include "support/recorded_diagnostics.h"

namespace vexlo::run {
namespace {

using diagnostics::Request;

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

using testing_support::observed;

class RecordingWriter final : public RowWriter {
 public:
  void writeFirstTableRow(const FirstTableRow& row) override { first.push_back(row); }
  void writeSecondTableRow(const SecondTableRow& row) override { second.push_back(row); }
  std::vector<FirstTableRow> first;
  std::vector<SecondTableRow> second;
};

// A whole year at one latitude, run the way the program runs it: the first
// pass, then the second, the run ending at the first diagnostic that ends it.
struct Year {
  SolarYear year;
  RecordingWriter rows;
  bool ended = false;  // a diagnostic ended the run

  const FirstTableRow& day(int DOY) const {
    return rows.first.at(static_cast<std::size_t>(DOY - 1));
  }
  const SecondTableRow& share(int DOY) const {
    return rows.second.at(static_cast<std::size_t>(DOY - 1));
  }
};

Year runYear(float latitude) {
  Year run;
  run.year.LATITUDE = latitude;
  try {
    firstPass(run.year, run.rows);
    secondPass(run.year, run.rows);
  } catch (const diagnostics::RunEnd&) {
    run.ended = true;
  }
  return run;
}

using SolarTest = testing_support::RecordedDiagnostics;

// One day of a first pass, with the requests raised while it was computed
// (those after the row of the day before).
struct DayOfTheYear {
  FirstTableRow row{};
  std::vector<Request> requests;
};

class DayWatcher final : public RowWriter {
 public:
  explicit DayWatcher(int DOY) : DOY_(DOY) {}
  void writeFirstTableRow(const FirstTableRow& row) override {
    if (row.DOY == DOY_ - 1) before_ = observed().size();
    if (row.DOY != DOY_) return;
    day.row = row;
    day.requests.assign(observed().begin() + static_cast<std::ptrdiff_t>(before_),
                        observed().end());
  }
  void writeSecondTableRow(const SecondTableRow&) override {}
  DayOfTheYear day;

 private:
  int DOY_;
  std::size_t before_ = 0;
};

// Meant for the ignore mode, in which earlier days cannot end the pass.
DayOfTheYear dayOfTheYear(float latitude, int DOY) {
  SolarYear year;
  year.LATITUDE = latitude;
  DayWatcher watcher(DOY);
  firstPass(year, watcher);
  return watcher.day;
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

class TabulatedDay : public SolarTest, public testing::WithParamInterface<DayValues> {};

// Each value is checked to half a unit of the last decimal shown.
TEST_P(TabulatedDay, HasTheTabulatedValues) {
  const DayValues& d = GetParam();
  const Year run = runYear(d.latitude);
  ASSERT_FALSE(run.ended);
  ASSERT_EQ(run.rows.first.size(), 365u);
  const FirstTableRow& row = run.day(d.DOY);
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
  // The row shows what the year keeps.
  EXPECT_EQ(bits(row.H), bits(run.year.H[static_cast<std::size_t>(d.DOY)]));
  EXPECT_EQ(bits(row.RA), bits(run.year.RA[static_cast<std::size_t>(d.DOY)]));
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

class TotalOfTheYear : public SolarTest, public testing::WithParamInterface<YearTotal> {};

TEST_P(TotalOfTheYear, EndsOnTheExactTotalAndShares) {
  const YearTotal& t = GetParam();
  const Year run = runYear(t.latitude);
  ASSERT_FALSE(run.ended);
  EXPECT_EQ(bits(run.year.SUMH), bits(t.SUMH)) << std::hexfloat << run.year.SUMH;
  EXPECT_EQ(bits(run.day(365).SUMH), bits(t.SUMH));
  ASSERT_EQ(run.rows.second.size(), 365u);
  for (int DOY = 1; DOY <= 365; ++DOY) {
    const SecondTableRow& row = run.share(DOY);
    EXPECT_EQ(row.DOY, DOY);
    EXPECT_EQ(bits(row.H), bits(run.day(DOY).H));
    EXPECT_EQ(bits(row.SUMH), bits(t.SUMH));
    // Quotient and product in double precision, rounded once.
    const float P = static_cast<float>((static_cast<double>(row.H) / t.SUMH) * 100.0);
    EXPECT_EQ(bits(row.P), bits(P)) << "day " << DOY;
    EXPECT_EQ(bits(run.year.P[static_cast<std::size_t>(DOY)]), bits(P));
  }
  EXPECT_NEAR(run.share(1).P, t.P1, 5e-5);
  EXPECT_NEAR(run.share(172).P, t.P172, 5e-5);
  EXPECT_NEAR(run.share(365).P, t.P365, 5e-5);
  EXPECT_TRUE(observed().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Latitudes, TotalOfTheYear,
    testing::Values(YearTotal{45.0f, 4379.99951171875f, 0.1975, 0.3522, 0.1972},
                    YearTotal{-30.0f, 4379.9990234375f, 0.3172, 0.2298, 0.3173},
                    YearTotal{0.0f, 4380.0f, 0.2740, 0.2740, 0.2740}));

TEST_F(SolarTest, SumOfDaylightIsRoundedToASingleEveryDay) {
  const Year run = runYear(45.0f);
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

class EveryDay : public SolarTest, public testing::WithParamInterface<float> {};

TEST_P(EveryDay, MatchesTheReferenceBitForBit) {
  const float latitude = GetParam();
  const Year run = runYear(latitude);
  ASSERT_FALSE(run.ended);
  float SUMH = 0.0f;
  for (int DOY = 1; DOY <= 365; ++DOY) {
    const ReferenceDay d = referenceDay(latitude, DOY, SUMH);
    const FirstTableRow& row = run.day(DOY);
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

TEST_F(SolarTest, DistanceAndDeclinationAreTheSameAtEveryLatitude) {
  const Year reference = runYear(0.0f);
  EXPECT_NEAR(reference.day(1).DR, 1.032995, 5e-7);
  EXPECT_NEAR(reference.day(365).DR, 1.033000, 5e-7);
  EXPECT_NEAR(reference.day(172).DR, 0.9675, 5e-5);
  for (float latitude : {45.0f, -30.0f, 66.5f, -66.5f}) {
    const Year run = runYear(latitude);
    for (int DOY = 1; DOY <= 365; ++DOY) {
      ASSERT_EQ(bits(run.day(DOY).DR), bits(reference.day(DOY).DR)) << latitude << " day " << DOY;
      ASSERT_EQ(bits(run.day(DOY).DELTA), bits(reference.day(DOY).DELTA))
          << latitude << " day " << DOY;
    }
  }
}

// --- The equator. ---

TEST_F(SolarTest, EquatorHasTwelveHoursEveryDay) {
  const Year run = runYear(0.0f);
  ASSERT_EQ(run.rows.first.size(), 365u);
  for (int DOY = 1; DOY <= 365; ++DOY) {
    const FirstTableRow& row = run.day(DOY);
    EXPECT_EQ(bits(row.OMEGA), bits(1.570795f)) << "day " << DOY;
    EXPECT_EQ(bits(row.H), bits(12.0f)) << "day " << DOY;
    EXPECT_EQ(row.SUMH, 12.0f * static_cast<float>(DOY)) << "day " << DOY;
    EXPECT_NEAR(run.share(DOY).P, 0.27397, 5e-6) << "day " << DOY;
  }
  EXPECT_EQ(run.day(172).SUMH, 2064.0f);
  EXPECT_EQ(run.year.SUMH, 4380.0f);
}

// A = -(tan PHI * tan DELTA) with PHI = +0: the sign follows DELTA.
TEST_F(SolarTest, EquatorCosineOfSunsetIsASignedZero) {
  const Year run = runYear(0.0f);
  EXPECT_EQ(bits(run.day(172).A), 0x80000000u);
  EXPECT_EQ(bits(run.day(1).A), 0x00000000u);
  EXPECT_EQ(bits(run.day(365).A), 0x00000000u);
  for (int DOY = 1; DOY <= 365; ++DOY) {
    const FirstTableRow& row = run.day(DOY);
    ASSERT_EQ(row.A, 0.0f) << "day " << DOY;
    EXPECT_EQ(std::signbit(row.A), row.DELTA > 0.0f) << "day " << DOY << " DELTA " << row.DELTA;
  }
}

// --- The polar circles. ---

struct PolarCase {
  float latitude;
  std::optional<int> endDay;  // none: the run completes
  double A;                   // A on the end day
  double tolerance;
};

std::ostream& operator<<(std::ostream& out, const PolarCase& c) {
  return out << "latitude " << c.latitude;
}

class PolarLimit : public SolarTest, public testing::WithParamInterface<PolarCase> {};

// The first day with a negative square-root argument raises 226 and its row
// is never written; the rows of the days before it are.
TEST_P(PolarLimit, EndsOnTheFirstPolarDay) {
  const PolarCase& c = GetParam();
  const Year run = runYear(c.latitude);
  if (!c.endDay) {
    EXPECT_FALSE(run.ended);
    EXPECT_EQ(run.rows.first.size(), 365u);
    EXPECT_EQ(run.rows.second.size(), 365u);
    EXPECT_TRUE(observed().empty());
    for (const FirstTableRow& row : run.rows.first)
      EXPECT_LE(std::fabs(row.A), 0.99766f) << "day " << row.DOY;
    return;
  }
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.rows.first.size(), static_cast<std::size_t>(*c.endDay - 1));
  EXPECT_TRUE(run.rows.second.empty());
  ASSERT_EQ(observed().size(), 1u);
  EXPECT_EQ(numberOf(observed().front().number), 226);
  EXPECT_LT(observed().front().parameters.at(0).real, 0.0f);
  EXPECT_EQ(diagnostics::exitStatus(), 8);
  for (const FirstTableRow& row : run.rows.first)
    EXPECT_LE(std::fabs(row.A), 1.0f) << "day " << row.DOY;
}

// In the ignore mode the year goes on, so A of the end day can be seen; the
// square-root argument of the request is 1 - A*A of that day.
TEST_P(PolarLimit, IgnoreModeShowsTheCosineOfSunsetOnTheEndDay) {
  const PolarCase& c = GetParam();
  useSettings(true);
  const Year run = runYear(c.latitude);
  ASSERT_FALSE(run.ended);
  if (!c.endDay) {
    EXPECT_TRUE(observed().empty());
    EXPECT_FALSE(std::isnan(run.year.SUMH));
    return;
  }
  const FirstTableRow& row = run.day(*c.endDay);
  EXPECT_NEAR(row.A, c.A, c.tolerance);
  ASSERT_FALSE(observed().empty());
  const float q = static_cast<float>(1.0 - static_cast<double>(row.A) * row.A);
  EXPECT_EQ(numberOf(observed().front().number), 226);
  EXPECT_EQ(bits(observed().front().parameters.at(0).real), bits(q));
  for (int DOY = 1; DOY < *c.endDay; ++DOY)
    EXPECT_FALSE(std::isnan(run.day(DOY).H)) << "day " << DOY;
  EXPECT_TRUE(std::isnan(row.H));
}

INSTANTIATE_TEST_SUITE_P(Latitudes, PolarLimit,
                         testing::Values(PolarCase{66.5f, std::nullopt, 0.0, 0.0},
                                         PolarCase{66.55f, 172, -1.0000427, 5e-8},
                                         PolarCase{66.6f, 169, -1.0006900, 5e-8},
                                         PolarCase{-66.6f, 169, 1.0006900, 5e-8},
                                         PolarCase{67.0f, 1, 1.0006183, 5e-8},
                                         PolarCase{90.0f, 1, 335075.28, 0.02},
                                         PolarCase{-90.0f, 1, -335075.28, 0.02}));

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

class UnitCosine : public SolarTest, public testing::WithParamInterface<UnitCosineCase> {};

// 1 - A*A is exactly zero: its square root is +0.0, A/0 an infinity and its
// arc tangent pi/2, all without a diagnostic. (Earlier polar days of these
// latitudes would end the pass, hence the ignore mode.)
TEST_P(UnitCosine, GivesTheSunsetAngleOfTheInfiniteQuotient) {
  const UnitCosineCase& c = GetParam();
  useSettings(true);
  const DayOfTheYear day = dayOfTheYear(c.latitude, c.DOY);
  const FirstTableRow& row = day.row;
  ASSERT_EQ(row.DOY, c.DOY);
  EXPECT_EQ(bits(row.A), bits(c.A));
  const double arctangent =
      std::copysign(static_cast<double>(std::bit_cast<float>(0x3FC90FDBu)), c.A);
  EXPECT_EQ(bits(row.OMEGA), bits(static_cast<float>(static_cast<double>(1.570795f) - arctangent)));
  EXPECT_NEAR(row.OMEGA, c.OMEGA, 5e-8);
  EXPECT_NEAR(row.H, c.H, 5e-8);
  EXPECT_TRUE(day.requests.empty());
}

// Latitudes found by search on which the stored A of one day is exactly 1 or -1.
INSTANTIATE_TEST_SUITE_P(
    Latitudes, UnitCosine,
    testing::Values(UnitCosineCase{66.55953979492188f, 353, 1.0f, -0.0000013, -0.0000100},
                    UnitCosineCase{-66.55953979492188f, 353, -1.0f, 3.1415915, 24.0000114},
                    UnitCosineCase{66.66366577148438f, 178, -1.0f, 3.1415915, 24.0000114},
                    UnitCosineCase{-66.66366577148438f, 178, 1.0f, -0.0000013, -0.0000100}));

// --- The ignore mode carries the NaNs on. ---

bool isNaNDayAtSeventy(int DOY) { return DOY <= 21 || (DOY >= 141 && DOY <= 204) || DOY >= 323; }

TEST_F(SolarTest, IgnoreModeAtSeventyDegreesGivesNaNOnThePolarDays) {
  useSettings(true);
  const Year run = runYear(70.0f);
  ASSERT_FALSE(run.ended);
  ASSERT_EQ(run.rows.first.size(), 365u);
  ASSERT_EQ(run.rows.second.size(), 365u);
  for (int DOY = 1; DOY <= 365; ++DOY) {
    const FirstTableRow& row = run.day(DOY);
    const bool polar = isNaNDayAtSeventy(DOY);
    EXPECT_EQ(std::isnan(row.H), polar) << "day " << DOY;
    EXPECT_EQ(std::isnan(row.OMEGA), polar) << "day " << DOY;
    EXPECT_EQ(std::isnan(row.B), polar) << "day " << DOY;
    EXPECT_EQ(std::isnan(row.RA), polar) << "day " << DOY;
    EXPECT_EQ(std::fabs(row.A) > 1.0f, polar) << "day " << DOY;
    EXPECT_FALSE(std::isnan(row.DR) || std::isnan(row.DELTA) || std::isnan(row.A)) << "day " << DOY;
    EXPECT_TRUE(std::isnan(row.SUMH)) << "day " << DOY;
    const SecondTableRow& share = run.share(DOY);
    EXPECT_EQ(std::isnan(share.H), polar) << "day " << DOY;
    EXPECT_TRUE(std::isnan(share.SUMH) && std::isnan(share.P)) << "day " << DOY;
  }
  EXPECT_EQ(diagnostics::exitStatus(), 0);
}

// On a polar day the quiet NaN of the square root reaches H.
TEST_F(SolarTest, IgnoreModeReportsTheSquareRootBeforeTheSineOfOmega) {
  useSettings(true);
  const Year run = runYear(75.0f);
  EXPECT_EQ(bits(run.day(1).H) & 0x7FC00000u, 0x7FC00000u);
  // The sine of the NaN OMEGA is one more rejected call: 226 first, then 202.
  ASSERT_GE(observed().size(), 2u);
  EXPECT_EQ(numberOf(observed()[0].number), 226);
  EXPECT_EQ(numberOf(observed()[1].number), 202);
  EXPECT_TRUE(std::isnan(observed()[1].parameters.at(0).real));
}

// --- Latitudes whose sine fails. ---

struct HugeLatitude {
  float latitude;
};

std::ostream& operator<<(std::ostream& out, const HugeLatitude& h) {
  return out << "latitude " << h.latitude;
}

float radians(float latitude) {
  return static_cast<float>((3.14159f * static_cast<double>(latitude)) / 180.0f);
}

class HugeLatitudeTest : public SolarTest, public testing::WithParamInterface<HugeLatitude> {};

// The first call on PHI is its sine; the two angles of the day come before
// it and are fine.
TEST_P(HugeLatitudeTest, SineOfTheLatitudeEndsTheRunOnDayOne) {
  const float latitude = GetParam().latitude;
  const Year run = runYear(latitude);
  EXPECT_TRUE(run.ended);
  EXPECT_TRUE(run.rows.first.empty());
  ASSERT_EQ(observed().size(), 1u);
  EXPECT_EQ(numberOf(observed().front().number), 202);
  EXPECT_EQ(bits(observed().front().parameters.at(0).real), bits(radians(latitude)));
  EXPECT_EQ(diagnostics::exitStatus(), 8);
}

// Ignore mode: PHI's sine and cosine are NaN, the square root of the NaN
// argument is 0 without diagnostic, and every dependent quantity is NaN.
TEST_P(HugeLatitudeTest, IgnoreModeMakesEveryDayNaN) {
  useSettings(true);
  const float latitude = GetParam().latitude;
  const Year run = runYear(latitude);
  ASSERT_FALSE(run.ended);
  ASSERT_EQ(run.rows.first.size(), 365u);
  for (const FirstTableRow& row : run.rows.first) {
    EXPECT_TRUE(std::isnan(row.A) && std::isnan(row.OMEGA) && std::isnan(row.H) &&
                std::isnan(row.B) && std::isnan(row.RA) && std::isnan(row.SUMH))
        << "day " << row.DOY;
    EXPECT_FALSE(std::isnan(row.DR) || std::isnan(row.DELTA)) << "day " << row.DOY;
  }
}

// Notes how many requests had been made when each row was written.
class CountingWriter final : public RowWriter {
 public:
  void writeFirstTableRow(const FirstTableRow&) override {
    requestsBefore.push_back(observed().size());
  }
  void writeSecondTableRow(const SecondTableRow&) override {}
  std::vector<std::size_t> requestsBefore;
};

// Day 1 rejects sin(PHI), then cos(PHI); their repeats (which give the same
// NaN) may be taken from the first calls. Every day ends with the sine of
// the NaN OMEGA rejected once more; the square root of the NaN never is.
TEST_P(HugeLatitudeTest, IgnoreModeRejectsTheLatitudeFirstAndOmegaLast) {
  useSettings(true);
  const float latitude = GetParam().latitude;
  SolarYear year;
  year.LATITUDE = latitude;
  CountingWriter writer;
  firstPass(year, writer);
  ASSERT_EQ(writer.requestsBefore.size(), 365u);
  ASSERT_GE(observed().size(), 3u);
  const std::uint32_t phi = bits(radians(latitude));
  EXPECT_EQ(bits(observed()[0].parameters.at(0).real), phi);
  EXPECT_EQ(bits(observed()[1].parameters.at(0).real), phi);
  for (const Request& request : observed()) ASSERT_EQ(numberOf(request.number), 202);
  std::size_t before = 2;
  for (std::size_t day = 0; day < 365; ++day) {
    const std::size_t after = writer.requestsBefore[day];
    ASSERT_GT(after, before) << "day " << day + 1;
    EXPECT_TRUE(std::isnan(observed()[after - 1].parameters.at(0).real)) << "day " << day + 1;
    before = after;
  }
}

INSTANTIATE_TEST_SUITE_P(Latitudes, HugeLatitudeTest,
                         testing::Values(HugeLatitude{1.0e8f}, HugeLatitude{-1.0e8f},
                                         HugeLatitude{std::numeric_limits<float>::infinity()},
                                         HugeLatitude{-std::numeric_limits<float>::infinity()},
                                         HugeLatitude{std::numeric_limits<float>::quiet_NaN()},
                                         HugeLatitude{std::numeric_limits<float>::max()}));

// PHI of 823000 and more fails; the largest latitude whose PHI stays below works.
TEST_F(SolarTest, SineLimitOnTheLatitudeInRadians) {
  float latitude = 4.7e7f;
  while (bits(radians(latitude)) >= 0x4948ED80u) latitude = std::nextafter(latitude, 0.0f);
  while (bits(radians(std::nextafter(latitude, 1.0e9f))) < 0x4948ED80u)
    latitude = std::nextafter(latitude, 1.0e9f);
  SolarYear rejected;
  rejected.LATITUDE = std::nextafter(latitude, 1.0e9f);
  RecordingWriter rows;
  EXPECT_THROW(firstPass(rejected, rows), diagnostics::RunEnd);
  EXPECT_TRUE(rows.first.empty());
  useSettings(true);
  EXPECT_TRUE(dayOfTheYear(latitude, 1).requests.empty());
}

// --- Latitudes beyond the poles. ---

// The largest latitude whose PHI the sine still takes, found from the first
// pass itself.
float largestLatitudeTheSineTakes() {
  float latitude = 4.7e7f;
  while (bits(radians(std::nextafter(latitude, 1.0e9f))) < 0x4948ED80u)
    latitude = std::nextafter(latitude, 1.0e9f);
  return latitude;
}

// Refused: every finite latitude above 90 in magnitude up to the sine's own
// limit, with the latitude as stored. Not refused: 90 itself, the latitudes
// the sine refuses, NaN and the infinities, whose diagnostic the first pass
// raises.
TEST_F(SolarTest, ALatitudeBeyondThePolesIsRefusedWithDiagnostic300) {
  const float top = largestLatitudeTheSineTakes();
  const float beyond[] = {180.0f,
                          -135.0f,
                          90.5f,
                          1080000.0f,
                          std::nextafter(90.0f, 91.0f),
                          -std::nextafter(90.0f, 91.0f),
                          top,
                          -top,
                          std::numeric_limits<float>::max() / 1.0e31f};
  for (float latitude : beyond) {
    SCOPED_TRACE(latitude);
    useSettings(false);
    EXPECT_THROW(endRunOnLatitudeBeyondThePoles(latitude), diagnostics::RunEnd);
    ASSERT_EQ(observed().size(), 1u);
    EXPECT_EQ(numberOf(observed()[0].number), 300);
    EXPECT_EQ(bits(observed()[0].parameters.at(0).real), bits(latitude));
    EXPECT_EQ(diagnostics::exitStatus(), 8);
  }
  const float left[] = {90.0f,
                        -90.0f,
                        45.0f,
                        -0.0f,
                        std::nextafter(top, 1.0e9f),
                        -std::nextafter(top, 1.0e9f),
                        1.0e8f,
                        std::numeric_limits<float>::max(),
                        std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity(),
                        std::numeric_limits<float>::quiet_NaN()};
  for (float latitude : left) {
    SCOPED_TRACE(latitude);
    useSettings(false);
    endRunOnLatitudeBeyondThePoles(latitude);
    EXPECT_TRUE(observed().empty());
  }
}

// Let pass, the year is computed as before the refusal existed.
TEST_F(SolarTest, IgnoredTheLatitudeBeyondThePolesGivesItsYear) {
  useSettings(true);
  endRunOnLatitudeBeyondThePoles(180.0f);
  ASSERT_EQ(observed().size(), 1u);
  const Year run = runYear(180.0f);
  EXPECT_FALSE(run.ended);
  EXPECT_EQ(run.rows.first.size(), 365u);
}

// --- The trip count. ---

TEST_F(SolarTest, PassesTakeTheirTripCountFromTheYearLength) {
  for (std::int32_t N : {0, -1}) {
    Year run;
    run.year.N = N;
    run.year.LATITUDE = 45.0f;
    firstPass(run.year, run.rows);
    secondPass(run.year, run.rows);
    EXPECT_TRUE(run.rows.first.empty() && run.rows.second.empty()) << "N " << N;
    EXPECT_EQ(run.year.SUMH, 0.0f);
  }
}

}  // namespace
}  // namespace vexlo::run
