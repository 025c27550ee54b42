#include "run/report_passes.h"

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

// A row of either table as the passes gave it.
struct FirstTableRow {
  std::int32_t DOY;
  float RA, LATITUDE, DR, DELTA, A, OMEGA, H, SUMH, B;
};

struct SecondTableRow {
  std::int32_t DOY;
  float H, SUMH, P;
};

// Takes the runs of days the passes write apart into rows, one call each.
class RowByRow : public RowWriter {
 public:
  virtual void firstTableRow(const FirstTableRow& row) = 0;
  virtual void secondTableRow(const SecondTableRow&) {}

  void writeFirstTableRows(std::int32_t firstDay, std::int32_t days,
                           const FirstTableColumns& c) final {
    for (std::size_t k = 0; k < static_cast<std::size_t>(days); ++k) {
      firstTableRow({firstDay + static_cast<std::int32_t>(k), c.RA[k], c.LATITUDE, c.DR[k],
                     c.DELTA[k], c.A[k], c.OMEGA[k], c.H[k], c.SUMH[k], c.B[k]});
    }
  }
  void writeSecondTableRows(std::int32_t firstDay, std::int32_t days,
                            const SecondTableColumns& c) final {
    for (std::size_t k = 0; k < static_cast<std::size_t>(days); ++k)
      secondTableRow({firstDay + static_cast<std::int32_t>(k), c.H[k], c.SUMH, c.P[k]});
  }
};

class RecordingWriter final : public RowByRow {
 public:
  void firstTableRow(const FirstTableRow& row) override { first.push_back(row); }
  void secondTableRow(const SecondTableRow& row) override { second.push_back(row); }
  std::vector<FirstTableRow> first;
  std::vector<SecondTableRow> second;
};

// A whole year at one latitude, run the way the program runs it: the first
// pass, then the second, the run ending at the first diagnostic that ends it.
struct Year {
  ReportYear year;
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
  run.year.days.LATITUDE = latitude;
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

class DayWatcher final : public RowByRow {
 public:
  explicit DayWatcher(int DOY) : DOY_(DOY) {}
  void firstTableRow(const FirstTableRow& row) override {
    if (row.DOY == DOY_ - 1) before_ = observed().size();
    if (row.DOY != DOY_) return;
    day.row = row;
    day.requests.assign(observed().begin() + static_cast<std::ptrdiff_t>(before_),
                        observed().end());
  }
  DayOfTheYear day;

 private:
  int DOY_;
  std::size_t before_ = 0;
};

// Meant for the ignore mode, in which earlier days cannot end the pass.
DayOfTheYear dayOfTheYear(float latitude, int DOY) {
  ReportYear year;
  year.days.LATITUDE = latitude;
  DayWatcher watcher(DOY);
  firstPass(year, watcher);
  return watcher.day;
}

// --- The rows carry the library's year (tests/solar checks its values). ---

// The report run computes under PolarPolicy::stop, in the ignore mode under
// nan; the rows written are those days bit for bit, the second table's SUMH
// is the total of the last day written, and the run keeps its year.
TEST_F(SolarTest, RowsCarryTheLibrarysYear) {
  for (bool ignoreMode : {false, true}) {
    for (float latitude : {45.0f, -30.0f, 0.0f, 66.6f, 70.0f, -90.0f, 1.0e8f}) {
      SCOPED_TRACE(testing::Message() << "latitude " << latitude << " ignore " << ignoreMode);
      useSettings(ignoreMode);
      const Year run = runYear(latitude);
      const SolarYear expected =
          computeYear(latitude, ignoreMode ? PolarPolicy::nan : PolarPolicy::stop);
      for (const FirstTableRow& row : run.rows.first) {
        const std::size_t k = static_cast<std::size_t>(row.DOY - 1);
        const float want[] = {expected.RA[k],    expected.LATITUDE, expected.DR[k],
                              expected.DELTA[k], expected.A[k],     expected.OMEGA[k],
                              expected.H[k],     expected.SUMH[k],  expected.B[k]};
        const float got[] = {row.RA,    row.LATITUDE, row.DR,   row.DELTA, row.A,
                             row.OMEGA, row.H,        row.SUMH, row.B};
        for (std::size_t i = 0; i < std::size(want); ++i)
          ASSERT_EQ(bits(got[i]), bits(want[i])) << "day " << row.DOY << " column " << i;
        EXPECT_EQ(bits(run.year.days.H[k]), bits(expected.H[k])) << "day " << row.DOY;
        EXPECT_EQ(bits(run.year.days.RA[k]), bits(expected.RA[k])) << "day " << row.DOY;
      }
      if (!run.rows.first.empty()) {
        EXPECT_EQ(bits(run.year.SUMH), bits(run.rows.first.back().SUMH));
      }
      for (const SecondTableRow& row : run.rows.second) {
        const std::size_t k = static_cast<std::size_t>(row.DOY - 1);
        ASSERT_EQ(bits(row.H), bits(expected.H[k])) << "day " << row.DOY;
        ASSERT_EQ(bits(row.P), bits(expected.P[k])) << "day " << row.DOY;
        ASSERT_EQ(bits(row.SUMH), bits(expected.SUMH[kDaysInYear - 1])) << "day " << row.DOY;
        EXPECT_EQ(bits(run.year.days.P[k]), bits(expected.P[k])) << "day " << row.DOY;
      }
      EXPECT_EQ(run.rows.second.size(), run.ended ? 0u : 365u);
      if (!run.ended) {
        EXPECT_EQ(run.rows.first.size(), 365u);
      }
    }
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
class CountingWriter final : public RowByRow {
 public:
  void firstTableRow(const FirstTableRow&) override { requestsBefore.push_back(observed().size()); }
  std::vector<std::size_t> requestsBefore;
};

// Day 1 rejects sin(PHI), then cos(PHI); their repeats (which give the same
// NaN) may be taken from the first calls. Every day ends with the sine of
// the NaN OMEGA rejected once more; the square root of the NaN never is.
TEST_P(HugeLatitudeTest, IgnoreModeRejectsTheLatitudeFirstAndOmegaLast) {
  useSettings(true);
  const float latitude = GetParam().latitude;
  ReportYear year;
  year.days.LATITUDE = latitude;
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
  ReportYear rejected;
  rejected.days.LATITUDE = std::nextafter(latitude, 1.0e9f);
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
    run.year.days.LATITUDE = 45.0f;
    firstPass(run.year, run.rows);
    secondPass(run.year, run.rows);
    EXPECT_TRUE(run.rows.first.empty() && run.rows.second.empty()) << "N " << N;
    EXPECT_EQ(run.year.SUMH, 0.0f);
  }
}

}  // namespace
}  // namespace vexlo::run
