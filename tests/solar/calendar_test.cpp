// Calendar years and dated days: the Gregorian calendar, day 366, the
// totals of each calendar year, and FAO-56's declination.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "support/fao56_reference.h"
#include "vexlo/solar.h"

namespace vexlo {
namespace {

// Checks calendar arithmetic and daily solar values by recomputing them independently and
// comparing the results. Float results are mostly compared as bit patterns, so the order of
// operations and each rounding to binary32 in the helpers is part of what is expected, and NaNs
// can be compared too. A reference day is worked out from the formulas and held against whole
// computed years. Those years then serve as the expected values for lists of dated days, which may
// mix years and arrive in any order. Separate checks allow small tolerances against equations in
// binary64.
std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }
// Marks each point where the reference drops to binary32. Arithmetic between two such calls stays
// in binary64, so adding, removing or moving one can change the last bit and fail a comparison.
float single(double v) { return static_cast<float>(v); }
// The sine is taken in binary64, rounded to binary32, then widened again on return, so products
// built from it are formed in binary64 from an already rounded factor.
double sinOf(float x) { return single(std::sin(static_cast<double>(x))); }
double cosOf(float x) { return single(std::cos(static_cast<double>(x))); }

// Years at or below 0 follow the same divisibility: -4 is leap, while -100 divides by 100 but not
// by 400 and is common.
TEST(Calendar, LeapYearsByTheGregorianRule) {
  const struct {
    std::int32_t year;
    bool leap;
  } cases[] = {{2024, true}, {2023, false}, {2000, true},  {1900, false}, {2100, false},
               {2400, true}, {1, false},    {4, true},     {9999, false}, {0, true},
               {-4, true},   {-1, false},   {-100, false}, {1600, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(isLeapYear(c.year), c.leap) << c.year;
    EXPECT_EQ(daysInYear(c.year), c.leap ? 366 : 365) << c.year;
    EXPECT_EQ(daysInMonth(c.year, 2), c.leap ? 29 : 28) << c.year;
  }
  // A month outside 1 to 12 has 0 days, so no day number can fit in it.
  EXPECT_EQ(daysInMonth(2023, 0), 0);
  EXPECT_EQ(daysInMonth(2023, 13), 0);
  EXPECT_EQ(daysInMonth(2023, 12), 31);
  EXPECT_EQ(daysInMonth(2023, 4), 30);
}

TEST(Calendar, DayOfTheYearAndBack) {
  // The dates sit where the leap day matters. 3 September follows 244 days in 2024 and 243 in
  // 2023, hence 247 and 246.
  const struct {
    CalendarDate date;
    std::int32_t DOY;
  } cases[] = {{{2024, 1, 1}, 1},     {{2024, 2, 29}, 60},   {{2024, 3, 1}, 61},
               {{2023, 3, 1}, 60},    {{2024, 12, 31}, 366}, {{2023, 12, 31}, 365},
               {{2000, 12, 31}, 366}, {{1900, 12, 31}, 365}, {{2024, 9, 3}, 247},
               {{2023, 9, 3}, 246}};
  for (const auto& c : cases) {
    EXPECT_EQ(calendarDay(c.date), (CalendarDay{c.date.year, c.DOY}));
    EXPECT_EQ(calendarDate({c.date.year, c.DOY}), c.date);
  }
  // Two common and two leap years, one of each being a century year, go from day number to date
  // and back.
  for (std::int32_t year : {2023, 2024, 1900, 2000}) {
    for (std::int32_t DOY = 1; DOY <= daysInYear(year); ++DOY) {
      const CalendarDate date = calendarDate({year, DOY});
      ASSERT_TRUE(isValidDate(date)) << year << " " << DOY;
      ASSERT_EQ(calendarDay(date).DOY, DOY);
    }
  }
  EXPECT_FALSE(isValidDate({2023, 2, 29}));
  EXPECT_TRUE(isValidDate({2024, 2, 29}));
  EXPECT_FALSE(isValidDate({2024, 4, 31}));
  EXPECT_FALSE(isValidDate({2024, 1, 0}));
  EXPECT_FALSE(isValidDate({2024, 13, 1}));
}

// The formulas of one day written out afresh, for any J and either
// declination, with the day angles over 365 days.
struct Day {
  // DELTA and OMEGA are angles in radians and H is in hours. The later fields are computed from
  // the earlier ones, so a difference in DELTA carries through to RA.
  float DR, DELTA, A, OMEGA, H, B, RA;
};

Day referenceDay(float latitude, int J, Declination declination, bool clipped) {
  Day d{};
  // The constants are binary32 literals widened to binary64. Writing 3.14159 without the suffix
  // would give a slightly different double and could change the result's bits.
  const float PHI = single((static_cast<double>(3.14159f) * latitude) / 180.0);
  // The divisor stays 365 in a leap year, so day 366 gives about 6.3004, just past a full turn,
  // rather than being squeezed into one.
  const float x = single((J * static_cast<double>(6.283185f)) / 365);
  d.DR = single(static_cast<double>(0.033f) * cosOf(x) + 1.0);
  if (declination == Declination::cooper) {
    // This constant has one digit fewer than the one used for x, and the two are not
    // interchangeable bit for bit. At J = 81 the sum is 365, a full turn, so the declination is
    // close to zero.
    const float y = single(((J + 284) * static_cast<double>(6.28318f)) / 365);
    d.DELTA = single(static_cast<double>(0.4093f) * sinOf(y));
  } else {
    // The offset is subtracted in binary64 before the single rounding. Reusing x here would round
    // twice.
    const float z = single((J * static_cast<double>(6.283185f)) / 365 - static_cast<double>(1.39f));
    d.DELTA = single(static_cast<double>(0.409f) * sinOf(z));
  }
  // Minus tan(PHI) times tan(DELTA) is the cosine of the sunset hour angle. Above 1 the sun stays
  // down, below -1 it stays up.
  d.A = single(-((sinOf(PHI) / cosOf(PHI)) * (sinOf(d.DELTA) / cosOf(d.DELTA))));
  // A squared is exact in binary64, so q is zero or negative exactly when A reaches 1 or -1.
  const float q = single(1.0 - static_cast<double>(d.A) * d.A);
  // At latitude 70 near midsummer A is about -1.19 and q about -0.42, so OMEGA becomes 3.14159 and
  // H 24 hours. With clipped false, a negative q would make the square root NaN, and that would
  // pass into OMEGA, H, B and RA.
  if (clipped && q <= 0.0f) {
    d.OMEGA = d.A > 0.0f ? 0.0f : 3.14159f;
  } else {
    // The arc cosine of A is obtained as half of pi minus an arc tangent. With A = 0, r is 0,
    // OMEGA is 1.570795 and H is 12 hours.
    const float r = single(d.A / static_cast<double>(single(std::sqrt(static_cast<double>(q)))));
    d.OMEGA = single(static_cast<double>(1.570795f) - single(std::atan(static_cast<double>(r))));
  }
  d.H = single((24.0 * d.OMEGA) / static_cast<double>(3.14159f));
  // Floating-point products depend on their grouping, so these parentheses are part of the
  // expected bits.
  d.B = single((sinOf(PHI) * d.OMEGA) * sinOf(d.DELTA) +
               (cosOf(PHI) * cosOf(d.DELTA)) * sinOf(d.OMEGA));
  d.RA = single((static_cast<double>(37.586f) * d.DR) * d.B);
  return d;
}

// 64 latitudes from -90 to 90.
std::vector<float> sixtyFourLatitudes() {
  std::vector<float> latitudes;
  // Both poles are included: i = 63 gives exactly 90. The even count steps over the equator, with
  // the nearest latitudes at about -1.43 and 1.43.
  for (int i = 0; i < 64; ++i) latitudes.push_back(single(-90.0 + 180.0 * i / 63));
  return latitudes;
}

// Every day of a calendar year is the formulas at its J; SUMH is the running
// total from 1 January and P the share of that year's total.
TEST(CalendarYear, EveryDayIsTheFormulasAtItsDayOfTheYear) {
  for (std::int32_t yearNumber : {2024, 2023, 2000, 1900}) {
    for (Declination declination : {Declination::cooper, Declination::fao56}) {
      for (float latitude : sixtyFourLatitudes()) {
        SCOPED_TRACE(::testing::Message() << yearNumber << " latitude " << latitude << " "
                                          << (declination == Declination::fao56 ? "fao56" : ""));
        const SolarCalendarYear year =
            computeCalendarYear(latitude, yearNumber, {PolarPolicy::clip, declination});
        ASSERT_EQ(year.days, daysInYear(yearNumber));
        // The total is kept in binary32 and rounded after every day, as the compared column
        // requires. A sum kept in binary64 and rounded at the end could differ.
        float SUMH = 0.0f;
        for (int J = 1; J <= year.days; ++J) {
          const std::size_t d = static_cast<std::size_t>(J - 1);
          const Day expected = referenceDay(latitude, J, declination, true);
          ASSERT_EQ(year.DOY[d], J);
          // The failure message gives a position in this list: 0 is DR and 6 is RA. Both lists
          // must keep the same order.
          const float got[] = {year.DR[d], year.DELTA[d], year.A[d], year.OMEGA[d],
                               year.H[d],  year.B[d],     year.RA[d]};
          const float want[] = {expected.DR, expected.DELTA, expected.A, expected.OMEGA,
                                expected.H,  expected.B,     expected.RA};
          for (std::size_t i = 0; i < std::size(got); ++i)
            ASSERT_EQ(bits(got[i]), bits(want[i])) << "day " << J << " quantity " << i;
          SUMH = single(static_cast<double>(expected.H) + SUMH);
          ASSERT_EQ(bits(year.SUMH[d]), bits(SUMH)) << "day " << J;
        }
        // The shares need a second pass because they divide by the whole year's total, which SUMH
        // holds only once the first loop has ended. A 12-hour day in a total of 4380 hours would
        // be about 0.274.
        for (int J = 1; J <= year.days; ++J) {
          const std::size_t d = static_cast<std::size_t>(J - 1);
          ASSERT_EQ(bits(year.P[d]), bits(single((static_cast<double>(year.H[d]) / SUMH) * 100.0)))
              << "day " << J;
        }
        if (year.days == 365) {
          EXPECT_EQ(year.DOY[365], 0);  // beyond the year
        }
      }
    }
  }
}

// A common year under Cooper's declination is the report's year, bit for
// bit, under every policy.
TEST(CalendarYear, ACommonYearIsTheReportsYear) {
  for (float latitude : {45.0f, -30.0f, 0.0f, 70.0f, -90.0f, 66.6f}) {
    for (PolarPolicy polar : {PolarPolicy::clip, PolarPolicy::nan, PolarPolicy::stop}) {
      const SolarYear report = computeYear(latitude, polar);
      const SolarCalendarYear year = computeCalendarYear(latitude, 2023, {polar});
      EXPECT_EQ(year.outcome.stopDay, report.outcome.stopDay);
      // The comparison runs past any stop day, so the two results must also agree in the entries
      // after it.
      for (std::size_t d = 0; d < static_cast<std::size_t>(kDaysInYear); ++d) {
        for (auto [a, b] : {std::pair{year.RA[d], report.RA[d]},
                            {year.SUMH[d], report.SUMH[d]},
                            {year.P[d], report.P[d]},
                            {year.OMEGA[d], report.OMEGA[d]}})
          ASSERT_EQ(bits(a), bits(b)) << latitude << " day " << d + 1;
      }
    }
  }
}

// A year computed into one kept from before, a leap year's or one a stop
// day ended early, is the year returned as a value, element for element.
TEST(CalendarYear, IntoAKeptYearAsIntoANewOne) {
  // This one object goes through every case, so the order of the cases matters. The common year
  // after the leap one would expose a leftover day 366, and the stopped year would expose values
  // left after its stop day.
  SolarCalendarYear kept;
  const struct {
    float latitude;
    std::int32_t year;
    PolarPolicy polar;
  } cases[] = {{45.0f, 2024, PolarPolicy::clip},  {45.0f, 2023, PolarPolicy::nan},
               {80.0f, 2024, PolarPolicy::nan},   {80.0f, 2023, PolarPolicy::stop},
               {-30.0f, 2024, PolarPolicy::stop}, {-30.0f, 2023, PolarPolicy::clip}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.latitude << " " << c.year);
    const SolarCalendarYear fresh = computeCalendarYear(c.latitude, c.year, {c.polar});
    computeCalendarYear(c.latitude, c.year, {c.polar}, kept);
    EXPECT_EQ(bits(kept.LATITUDE), bits(fresh.LATITUDE));
    EXPECT_EQ(kept.year, fresh.year);
    EXPECT_EQ(kept.days, fresh.days);
    EXPECT_EQ(kept.outcome.stopDay, fresh.outcome.stopDay);
    EXPECT_EQ(kept.outcome.rejectionCount, fresh.outcome.rejectionCount);
    EXPECT_EQ(kept.DOY, fresh.DOY);
    // The columns are compared over the longest year's length, including entries beyond a common
    // year's last day.
    for (auto column : {&SolarCalendarYear::RA, &SolarCalendarYear::DR, &SolarCalendarYear::DELTA,
                        &SolarCalendarYear::A, &SolarCalendarYear::OMEGA, &SolarCalendarYear::H,
                        &SolarCalendarYear::SUMH, &SolarCalendarYear::B, &SolarCalendarYear::P})
      for (std::size_t d = 0; d < static_cast<std::size_t>(kMostDaysInYear); ++d)
        ASSERT_EQ(bits((kept.*column)[d]), bits((fresh.*column)[d])) << "day " << d + 1;
  }
}

// FAO-56 eqs. 21 to 25 and 34 in binary64 with exact pi, polar days taking
// omega as 0 or pi: within 1e-3 MJ m-2 day-1 and 2e-3 hours over a leap year.
TEST(CalendarYear, Fao56DeclinationStaysCloseToTheEquationsInBinary64) {
  // Clipping keeps polar days finite; a NaN would fail any of these tolerance checks.
  for (float latitude : {0.0f, -20.0f, 45.0f, 60.0f, 66.0f, 70.0f, 80.0f, -89.5f}) {
    const SolarCalendarYear year =
        computeCalendarYear(latitude, 2024, {PolarPolicy::clip, Declination::fao56});
    for (int J = 1; J <= 366; ++J) {
      const reference::Day day = reference::fao56Day(latitude, J);
      const std::size_t d = static_cast<std::size_t>(J - 1);
      ASSERT_NEAR(year.RA[d], day.ra, 1e-3) << latitude << " day " << J;
      ASSERT_NEAR(year.H[d], day.N, 2e-3) << latitude << " day " << J;
      ASSERT_NEAR(year.DELTA[d], day.delta, 1e-6) << "day " << J;
    }
  }
}

// Dated days in any order and of any years: each the value within its own
// calendar year; stop ends at the first polar one given.
TEST(DatedDays, EachDayHasItsValueWithinItsOwnYear) {
  // The list crosses a new year, skips days and returns to 2023 at its end. SUMH must restart on
  // day 1 of 2024 rather than carry on from 2023.
  const std::vector<CalendarDay> days = {{2023, 364}, {2023, 365}, {2024, 1},   {2024, 2},
                                         {2024, 60},  {2024, 366}, {2000, 366}, {2023, 1}};
  for (Declination declination : {Declination::cooper, Declination::fao56}) {
    const SolarOptions options{PolarPolicy::clip, declination};
    std::vector<std::int32_t> DOY(days.size());
    std::vector<float> RA(days.size()), SUMH(days.size()), P(days.size());
    const YearOutcome outcome =
        computeDays(-33.75f, days, options,
                    {.DOY = DOY.data(), .RA = RA.data(), .SUMH = SUMH.data(), .P = P.data()});
    EXPECT_EQ(outcome.stopDay, 0);
    for (std::size_t i = 0; i < days.size(); ++i) {
      const SolarCalendarYear year = computeCalendarYear(-33.75f, days[i].year, options);
      const std::size_t d = static_cast<std::size_t>(days[i].DOY - 1);
      EXPECT_EQ(DOY[i], days[i].DOY);
      EXPECT_EQ(bits(RA[i]), bits(year.RA[d])) << i;
      EXPECT_EQ(bits(SUMH[i]), bits(year.SUMH[d])) << i;
      EXPECT_EQ(bits(P[i]), bits(year.P[d])) << i;
    }
  }

  // At 70 degrees day 141 of 2024 has no sunset: stop ends there.
  const std::vector<CalendarDay> spring = {{2024, 100}, {2024, 140}, {2024, 141}, {2024, 142}};
  // Hours are never negative, so -7.5 marks an entry that was not written.
  std::vector<float> H(spring.size(), -7.5f);
  const YearOutcome stopped = computeDays(70.0f, spring, {PolarPolicy::stop}, {.H = H.data()});
  // The stop day is a position in the given list, counted from 1, so day 141 of the year is
  // reported as 3. A result of 0 means nothing stopped.
  EXPECT_EQ(stopped.stopDay, 3);
  EXPECT_EQ(stopped.stoppedAt, PolarSide::noSunset);
  const SolarCalendarYear nan = computeCalendarYear(70.0f, 2024, {PolarPolicy::nan});
  EXPECT_EQ(bits(H[0]), bits(nan.H[99]));
  // The polar day itself is written, as NaN; writing ends after it.
  EXPECT_TRUE(std::isnan(H[2]));
  EXPECT_EQ(H[3], -7.5f);
  // No days, nothing written.
  EXPECT_EQ(computeDays(70.0f, {}, {PolarPolicy::stop}, {}).stopDay, 0);
}

// Dated days come in runs of a year's consecutive days: a whole year is
// computed in its place, other runs are copied from their year. Either way
// every column of every day is that day's within its own year, with a
// polar night's NaNs too.
TEST(DatedDays, RunsOfWholeYearsAndOfPartsGiveEachDayItsYearsValue) {
  struct Run {
    std::int32_t year, first, last;
  };
  // These runs probe the edge of a whole year: 2001 ends one day short, 2100 is complete with 365
  // days, and 2024 is followed by a part of itself that starts again at day 10.
  const std::vector<Run> runs = {{2023, 1, 365},   {2024, 1, 366}, {2024, 10, 20}, {2023, 1, 365},
                                 {2000, 300, 366}, {2001, 1, 364}, {1999, 1, 1},   {2100, 1, 365}};
  std::vector<CalendarDay> days;
  for (const Run& run : runs)
    for (std::int32_t DOY = run.first; DOY <= run.last; ++DOY) days.push_back({run.year, DOY});
  for (const PolarPolicy polar : {PolarPolicy::clip, PolarPolicy::nan})
    for (const Declination declination : {Declination::cooper, Declination::fao56}) {
      const SolarOptions options{polar, declination};
      std::vector<std::int32_t> DOY(days.size());
      // The outer vector gets its full size at once, so the pointers taken from its columns below
      // stay valid.
      std::vector<std::vector<float>> columns(kDailyQuantityCount, std::vector<float>(days.size()));
      YearColumns out;
      out.DOY = DOY.data();
      for (std::size_t q = 0; q < kDailyQuantityCount; ++q)
        out.*kDailyQuantities[q].column = columns[q].data();
      // Latitude -71.5 has polar days, yet the stop day is 0 because neither clip nor nan ends the
      // computation.
      EXPECT_EQ(computeDays(-71.5f, days, options, out).stopDay, 0);
      for (std::size_t i = 0; i < days.size(); ++i) {
        const SolarCalendarYear year = computeCalendarYear(-71.5f, days[i].year, options);
        const std::size_t d = static_cast<std::size_t>(days[i].DOY - 1);
        ASSERT_EQ(DOY[i], days[i].DOY) << i;
        for (std::size_t q = 0; q < kDailyQuantityCount; ++q)
          ASSERT_EQ(bits(columns[q][i]), bits((year.*kDailyQuantities[q].inCalendarYear)[d]))
              << kDailyQuantities[q].key << " at " << i;
      }
    }

  // A whole year under stop is written up to its stop day and no further.
  std::vector<CalendarDay> year2024;
  for (std::int32_t DOY = 1; DOY <= 366; ++DOY) year2024.push_back({2024, DOY});
  std::vector<float> H(year2024.size(), -7.5f);
  const YearOutcome stopped = computeDays(66.8f, year2024, {PolarPolicy::stop}, {.H = H.data()});
  const SolarCalendarYear nan = computeCalendarYear(66.8f, 2024, {PolarPolicy::nan});
  // At least one ordinary day must come before the stop, or the check of the earlier days would
  // have nothing to examine.
  ASSERT_GT(stopped.stopDay, 1);
  const auto stop = static_cast<std::size_t>(stopped.stopDay - 1);
  // A beyond 1 in size here, and within 1 on every day before, shows that the stop fell on the
  // first polar day.
  EXPECT_GT(std::fabs(nan.A[stop]), 1.0f);
  for (std::size_t d = 0; d < stop; ++d) EXPECT_LE(std::fabs(nan.A[d]), 1.0f) << d;
  // The range includes the stop day, whose NaN can match only as bits, since a NaN never equals
  // itself as a float.
  for (std::size_t d = 0; d <= stop; ++d) EXPECT_EQ(bits(H[d]), bits(nan.H[d])) << d;
  for (std::size_t d = stop + 1; d < H.size(); ++d) EXPECT_EQ(H[d], -7.5f) << d;
}

}  // namespace
}  // namespace vexlo
