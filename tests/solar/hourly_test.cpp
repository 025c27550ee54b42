// The periods of vexlo/hourly.h: FAO-56 eqs. 28 to 33 within binary32's
// reach, the days they share with the daily quantities, and their edges
// (midnight, the year's end, polar days, clocks ahead of or behind UTC).
#include "vexlo/hourly.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "solar/day_at_latitude.h"
#include "support/fao56_reference.h"
#include "vexlo/solar.h"

namespace vexlo {
namespace {

// Comparing bit patterns tells +0 from -0 and lets a NaN equal an identical NaN, neither of which
// == on floats does.
std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

PeriodOptions fao56(std::int32_t minutes = 60, PolarPolicy polar = PolarPolicy::clip) {
  PeriodOptions o;
  o.solar.declination = Declination::fao56;
  o.minutes = minutes;
  o.solar.polar = polar;
  return o;
}

// The day's periods, starting at midnight on the options' clock.
std::vector<PeriodValues> dayOfPeriods(float latitude, float longitude, CalendarDate date,
                                       const PeriodOptions& options) {
  std::vector<PeriodValues> all;
  // The periods cover the day without gap or overlap only if options.minutes divides 1440; a
  // length of 0 would never leave this loop.
  for (std::int32_t minute = 0; minute < kMinutesPerDay; minute += options.minutes)
    all.push_back(computePeriod(latitude, longitude, {calendarDay(date), minute}, options));
  return all;
}

// 80 N has polar night on the December solstice while 89 S has midnight sun, so the one date
// exercises both ends of the clipping. Longitude -179.9 puts solar time almost half a day away
// from the clock.
constexpr float kLatitudes[] = {0.0f, -20.0f, 16.22f, 45.0f, 60.0f, 70.0f, 80.0f, -89.0f};
constexpr float kLongitudes[] = {0.0f, -16.25f, 100.5f, -179.9f};
constexpr CalendarDate kEquinox{2024, 3, 20};
constexpr CalendarDate kSolstice{2024, 12, 21};

TEST(Hourly, HoursAgreeWithFao56InBinary64) {
  double largest = 0.0;
  for (float latitude : kLatitudes)
    for (float longitude : kLongitudes)
      for (CalendarDate date : {kEquinox, kSolstice}) {
        const std::vector<PeriodValues> hours = dayOfPeriods(latitude, longitude, date, fao56());
        ASSERT_EQ(hours.size(), 24u);
        for (std::size_t h = 0; h < hours.size(); ++h) {
          // The reference takes the midpoint in hours, so the hour from 07:00 to 08:00 is passed
          // as 7.5.
          const reference::Period expected = reference::fao56Period(
              latitude, longitude, calendarDay(date).DOY, static_cast<double>(h) + 0.5, 60);
          SCOPED_TRACE(::testing::Message() << latitude << " " << longitude << " " << date.month
                                            << "-" << date.day << " hour " << h);
          EXPECT_EQ(hours[h].DOY, calendarDay(date).DOY);
          EXPECT_NEAR(hours[h].RA, expected.ra, 2e-4);
          EXPECT_NEAR(hours[h].OMEGA, expected.omega, 1e-5);
          // The limits get ten times the tolerance of OMEGA: they can be clipped to the sunset
          // angle, which carries the rounding of its own computation.
          EXPECT_NEAR(hours[h].OMEGA1, expected.omega1, 1e-4);
          EXPECT_NEAR(hours[h].OMEGA2, expected.omega2, 1e-4);
          // Only recorded in the test report; the assertions above decide whether the test passes.
          largest = std::max(largest, std::fabs(hours[h].RA - expected.ra));
        }
      }
  RecordProperty("largest_ra_difference", std::to_string(largest));
}

TEST(Hourly, ShorterPeriodsAgreeWithFao56Too) {
  for (std::int32_t minutes : {1, 5, 15, 30, 45, 90, 180, 720}) {
    SCOPED_TRACE(minutes);
    const std::vector<PeriodValues> periods =
        dayOfPeriods(45.0f, 7.5f, {2024, 6, 1}, fao56(minutes));
    ASSERT_EQ(periods.size(), static_cast<std::size_t>(kMinutesPerDay / minutes));
    // The stride keeps the samples to 24 or fewer and spreads them over the day: 1440 periods of
    // one minute give a step of 61, while the two periods of 720 minutes give a step of 1.
    for (std::size_t i = 0; i < periods.size(); i += periods.size() / 24 + 1) {
      // With 15-minute periods, i = 3 starts at 00:45 and gives 3.5 * 15 / 60 = 0.875 hours, which
      // is 00:52:30.
      const double midpoint = (static_cast<double>(i) + 0.5) * minutes / 60.0;
      const reference::Period expected = reference::fao56Period(45.0, 7.5, 153, midpoint, minutes);
      // RA is an amount per period, so the tolerance shrinks with the length, from the 2e-4 of a
      // full hour to about 5e-5 for 15 minutes. The added 1e-6 keeps a floor under the shortest
      // ones.
      EXPECT_NEAR(periods[i].RA, expected.ra, 2e-4 * minutes / 60.0 + 1e-6) << i;
    }
  }
}

// The periods of a day tile the circle, so they add up to the day's RA;
// where the sun rises and sets, to within binary32's rounding.
TEST(Hourly, ADayOfPeriodsAddsUpToTheDailyRa) {
  for (Declination declination : {Declination::cooper, Declination::fao56})
    for (float latitude : {16.22f, -45.0f, 0.0f, 60.0f})
      for (std::int32_t minutes : {60, 30, 1440}) {
        const SolarCalendarYear year =
            computeCalendarYear(latitude, 2024, {PolarPolicy::clip, declination});
        PeriodOptions options;
        options.solar.declination = declination;
        options.minutes = minutes;
        for (std::int32_t DOY = 1; DOY <= 366; DOY += 5) {
          double sum = 0.0;
          for (const PeriodValues& v :
               dayOfPeriods(latitude, -16.25f, calendarDate({2024, DOY}), options))
            sum += v.RA;
          const float daily = year.RA[static_cast<std::size_t>(DOY - 1)];
          EXPECT_NEAR(sum, daily, 2e-5 * daily) << latitude << " day " << DOY << " " << minutes;
        }
      }
}

// The same across solar midnight, where a period's end lies beyond +-pi: at
// 80 N and 80 S the sun shines there for months, and periods of 720 or 1440
// minutes run into it on every day. A day is the periods starting at the
// midnight of its clock, so a clock ahead of or behind UTC moves midnight
// within them.
TEST(Hourly, ThePeriodsOfADayAddUpToItAcrossSolarMidnightToo) {
  constexpr float kSumLatitudes[] = {80.0f, -80.0f, 45.0f, 0.0f};
  constexpr float kSumLongitudes[] = {-180.0f, -75.5f, 0.0f, 179.9f};
  constexpr std::int32_t kOffsets[] = {0, 5 * 60 + 30, -10 * 60, 14 * 60};
  for (float latitude : kSumLatitudes) {
    const SolarCalendarYear year = computeCalendarYear(latitude, 2024, {});
    for (std::int32_t minutes : {60, 180, 720, 1440})
      for (float longitude : kSumLongitudes)
        for (std::int32_t offset : kOffsets) {
          PeriodOptions options;
          options.minutes = minutes;
          options.utcOffset = offset;
          double worst = 0.0;
          std::int32_t worstDOY = 0;
          for (std::int32_t DOY = 1; DOY <= 366; ++DOY) {
            double sum = 0.0;
            for (const PeriodValues& v :
                 dayOfPeriods(latitude, longitude, calendarDate({2024, DOY}), options))
              sum += v.RA;
            const double error = std::fabs(sum - year.RA[static_cast<std::size_t>(DOY - 1)]);
            if (error > worst) {
              worst = error;
              worstDOY = DOY;
            }
          }
          EXPECT_LE(worst, 1e-4) << latitude << " " << longitude << " offset " << offset << ", "
                                 << minutes << " minutes, day " << worstDOY;
        }
  }
}

// Single periods across solar midnight against the daily RA: what each one
// is missing if the part beyond midnight is cut off.
TEST(Hourly, APeriodAcrossSolarMidnightCountsBothItsArcs) {
  const struct {
    const char* what;
    float latitude, longitude;
    CalendarDate date;
    std::int32_t minutes, utcOffset;
  } cases[] = {
      // One period whose midpoint is solar midnight: half of it lies beyond.
      {"a whole day centred on midnight sun", 80.0f, -180.0f, {2024, 6, 11}, 1440, 0},
      {"a whole ordinary day", 45.0f, 179.9f, {2024, 3, 1}, 1440, 0},
      {"a whole day on a clock ahead", -80.0f, 0.0f, {2024, 12, 1}, 1440, 14 * 60},
      // Two halves of a day, one of them across midnight in daylight.
      {"two halves of an ordinary day", 45.0f, -75.5f, {2024, 6, 1}, 720, -10 * 60},
      {"two halves of midnight sun", -80.0f, 179.9f, {2024, 12, 24}, 720, 5 * 60 + 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PeriodOptions options;
    options.minutes = c.minutes;
    options.utcOffset = c.utcOffset;
    const std::int32_t DOY = calendarDay(c.date).DOY;
    const float daily =
        computeCalendarYear(c.latitude, 2024, {}).RA[static_cast<std::size_t>(DOY - 1)];
    double sum = 0.0;
    for (const PeriodValues& v : dayOfPeriods(c.latitude, c.longitude, c.date, options)) {
      EXPECT_EQ(v.DOY, DOY);
      sum += v.RA;
    }
    EXPECT_NEAR(sum, daily, 1e-4);
  }
}

// Rounding at sunrise and sunset can take eq. 28 a little below zero over
// the sliver of a period that has sun; the radiation of a period is +0 at
// least. Hours of a year on a 0.5 degree grid, and minutes of every 29th
// day, where slivers are many.
TEST(Hourly, NoPeriodIsNegativeOrANegativeZero) {
  for (const auto& [minutes, dayStep] : {std::pair{60, 1}, std::pair{1, 29}}) {
    PeriodOptions options;
    options.minutes = minutes;
    std::vector<PeriodStart> starts;
    for (std::int32_t DOY = 1; DOY <= 366; DOY += dayStep)
      for (std::int32_t minute = 0; minute < kMinutesPerDay; minute += minutes)
        starts.push_back({{2024, DOY}, minute});
    std::vector<float> RA(starts.size());
    for (float longitude : {0.0f, -75.5f})
      for (int i = 0; i <= 360; ++i) {
        const float latitude = -90.0f + 0.5f * static_cast<float>(i);
        computePeriods(latitude, longitude, starts, options, {nullptr, RA.data()});
        std::size_t below = 0;
        for (float r : RA) below += std::signbit(r);
        EXPECT_EQ(below, 0u) << latitude << " " << longitude << ", " << minutes << " minutes";
      }
  }
}

TEST(Hourly, ThePeriodsDayIsTheDailyComputation) {
  for (Declination declination : {Declination::cooper, Declination::fao56})
    for (PolarPolicy polar : {PolarPolicy::clip, PolarPolicy::nan, PolarPolicy::stop})
      for (float latitude : {-90.0f, -67.3f, 0.0f, 45.0f, 66.55f, 80.0f}) {
        SolarOptions options{polar, declination};
        // A year under stop would end at its first polar day and leave nothing to compare after
        // it, so the yearly side uses nan instead. The single day below still gets the stop policy
        // itself.
        options.polar = polar == PolarPolicy::stop ? PolarPolicy::nan : polar;
        const SolarCalendarYear year = computeCalendarYear(latitude, 2024, options);
        for (std::int32_t DOY = 1; DOY <= 366; ++DOY) {
          const solar::DayAtLatitude day =
              solar::dayAtLatitude(latitude, DOY, SolarOptions{polar, declination});
          const std::size_t d = static_cast<std::size_t>(DOY - 1);
          // Bits are compared because OMEGA may be NaN on polar days, and a NaN never equals
          // itself under ==.
          ASSERT_EQ(bits(day.A), bits(year.A[d])) << latitude << " day " << DOY;
          ASSERT_EQ(bits(day.OMEGA), bits(year.OMEGA[d])) << latitude << " day " << DOY;
        }
      }
}

TEST(Hourly, PolarNightIsDarkAndMidnightSunIsNot) {
  for (const PeriodValues& v : dayOfPeriods(80.0f, 0.0f, {2024, 12, 21}, fao56())) {
    EXPECT_EQ(bits(v.RA), 0u);  // +0
    EXPECT_EQ(bits(v.OMEGA1), 0u);
    EXPECT_EQ(bits(v.OMEGA2), 0u);
  }
  // The longitudes move solar midnight to different hours. Even then the sun stands about 13
  // degrees high at 80 N in June, so no period may come out as zero.
  for (float longitude : kLongitudes)
    for (const PeriodValues& v : dayOfPeriods(80.0f, longitude, {2024, 6, 21}, fao56()))
      EXPECT_GT(v.RA, 0.0f);
}

TEST(Hourly, NightPeriodsAreZeroAndTwilightCountsItsDaylightOnly) {
  const std::vector<PeriodValues> hours = dayOfPeriods(45.0f, 0.0f, {2024, 1, 1}, fao56());
  // Taken with the same declination and policy as the hours, so a clipped limit equals it exactly
  // and the comparisons below need no tolerance.
  const float OMEGA_S =
      solar::dayAtLatitude(45.0f, 1, SolarOptions{PolarPolicy::clip, Declination::fao56}).OMEGA;
  int sunrises = 0;
  for (const PeriodValues& v : hours) {
    EXPECT_LE(v.OMEGA1, v.OMEGA2);
    EXPECT_GE(v.OMEGA1, -OMEGA_S);
    EXPECT_LE(v.OMEGA2, OMEGA_S);
    // Such a period lies wholly before sunrise or after sunset: both its limits are clipped to the
    // same angle, and RA must be +0, not a tiny remainder or -0.
    if (v.OMEGA2 <= -OMEGA_S || v.OMEGA1 >= OMEGA_S) {
      EXPECT_EQ(bits(v.RA), 0u);
    }
    // Sunrise falls in the period whose start was clipped to -OMEGA_S while its end lies beyond
    // it. Night hours before it also start at -OMEGA_S but end there too, so they don't count.
    if (v.OMEGA1 == -OMEGA_S && v.OMEGA2 > -OMEGA_S) ++sunrises;
  }
  EXPECT_EQ(sunrises, 1);
}

TEST(Hourly, PolarDaysUnderNanAndStop) {
  const std::vector<PeriodValues> nan =
      dayOfPeriods(80.0f, 0.0f, {2024, 12, 21}, fao56(60, PolarPolicy::nan));
  for (const PeriodValues& v : nan) {
    EXPECT_TRUE(std::isnan(v.RA));
    EXPECT_TRUE(std::isnan(v.OMEGA1));
    // OMEGA is the angle of the midpoint and needs no sunset, so it stays a number when the
    // quantities that depend on sunset are NaN.
    EXPECT_FALSE(std::isnan(v.OMEGA));
  }
  // Two days of December at 80 N, without sunrise: stop ends at the first
  // hour; at 45 N it never does.
  std::vector<PeriodStart> starts;
  for (std::int32_t DOY : {344, 345})
    for (std::int32_t minute = 0; minute < kMinutesPerDay; minute += 60)
      starts.push_back({{2024, DOY}, minute});
  // RA is never negative, so -1 marks an element that was not written. The null column is one the
  // caller doesn't want.
  std::vector<float> RA(starts.size(), -1.0f);
  const PeriodsOutcome none =
      computePeriods(45.0f, 0.0f, starts, fao56(60, PolarPolicy::stop), {nullptr, RA.data()});
  // stopPeriod counts from one, which leaves 0 free to mean that no period stopped the run.
  EXPECT_EQ(none.stopPeriod, 0u);
  const PeriodsOutcome night =
      computePeriods(80.0f, 0.0f, starts, fao56(60, PolarPolicy::stop), {nullptr, RA.data()});
  EXPECT_EQ(night.stopPeriod, 1u);
  EXPECT_TRUE(night.noSunrise);
  // 21 March to 21 June at 70 N: the first day without sunset is late May.
  starts.clear();
  // One period a day, at 10:00, so the stopping period also identifies the day: DOY 81 is 21 March
  // and 173 is 21 June in 2024.
  for (std::int32_t DOY = 81; DOY <= 173; ++DOY) starts.push_back({{2024, DOY}, 600});
  RA.assign(starts.size(), -1.0f);
  const PeriodsOutcome sun =
      computePeriods(70.0f, 0.0f, starts, fao56(60, PolarPolicy::stop), {nullptr, RA.data()});
  // The checks below also read the day before the stop, so a stop at the very first period must
  // end the test here.
  ASSERT_GT(sun.stopPeriod, 1u);
  EXPECT_FALSE(sun.noSunrise);
  const std::int32_t stopDOY = starts[sun.stopPeriod - 1].day.DOY;
  const SolarCalendarYear year =
      computeCalendarYear(70.0f, 2024, {PolarPolicy::nan, Declination::fao56});
  // A below -1 means the sun does not set. If stopPeriod were 60, stopDOY would be 81 + 59 = 140,
  // so A[139] is that day and A[138] the day before, which must still have a sunset.
  EXPECT_LT(year.A[static_cast<std::size_t>(stopDOY - 1)], -1.0f);
  EXPECT_GE(year.A[static_cast<std::size_t>(stopDOY - 2)], -1.0f);
  // The period that stops the run is itself written, as NaN; those after it are left alone.
  EXPECT_TRUE(std::isnan(RA[sun.stopPeriod - 1]));
  EXPECT_EQ(RA[sun.stopPeriod], -1.0f);  // not written
}

TEST(Hourly, TheMidpointsDateGivesTheDay) {
  PeriodOptions options = fao56(60);
  // 23:30 to 00:30: the midpoint is the next day's midnight.
  const PeriodValues late = computePeriod(45.0f, 0.0f, {{2024, 100}, 23 * 60 + 30}, options);
  EXPECT_EQ(late.DOY, 101);
  // The year's last half hour of 2023 and first of 2024.
  EXPECT_EQ(computePeriod(45.0f, 0.0f, {{2023, 365}, 23 * 60 + 30}, options).DOY, 1);
  EXPECT_EQ(computePeriod(45.0f, 0.0f, {{2024, 366}, 23 * 60}, options).DOY, 366);
  // A period of a whole day that starts at noon is the next day's.
  options.minutes = 1440;
  // From minute 720 the midpoint is 720 + 720 = 1440, midnight of day 101; one minute earlier it
  // is 1439, still day 100.
  EXPECT_EQ(computePeriod(45.0f, 0.0f, {{2024, 100}, 720}, options).DOY, 101);
  EXPECT_EQ(computePeriod(45.0f, 0.0f, {{2024, 100}, 719}, options).DOY, 100);
}

TEST(Hourly, AClockAheadOfUtcShiftsThePeriods) {
  PeriodOptions utc = fao56(30);
  PeriodOptions ahead = utc;
  ahead.utcOffset = 60;
  PeriodOptions behind = utc;
  behind.utcOffset = -(9 * 60 + 30);
  // The bound keeps the latest start, minute + 660, within day 275, so all three calls can name
  // the same date.
  for (std::int32_t minute = 0; minute + 660 < kMinutesPerDay; minute += 30) {
    const PeriodValues u = computePeriod(16.22f, -16.25f, {{2024, 275}, minute + 600}, utc);
    EXPECT_EQ(computePeriod(16.22f, -16.25f, {{2024, 275}, minute + 660}, ahead), u) << minute;
    // A clock 570 minutes behind reads minute + 30 when UTC is minute + 600; one 60 minutes ahead
    // reads minute + 660.
    EXPECT_EQ(computePeriod(16.22f, -16.25f, {{2024, 275}, minute + 30}, behind), u) << minute;
  }
}

TEST(Hourly, TheSolarTimeAngleIsWrappedIntoOneTurn) {
  // At 180 degrees solar time is half a day off the clock, so the angle before wrapping spans
  // nearly a whole turn to one side of zero.
  for (float longitude : {-180.0f, -179.9f, 0.0f, 179.9f, 180.0f})
    for (std::int32_t minute = 0; minute < kMinutesPerDay; minute += 15) {
      const PeriodValues v = computePeriod(10.0f, longitude, {{2024, 1}, minute}, fao56(15));
      EXPECT_GE(v.OMEGA, -3.14159f);
      EXPECT_LE(v.OMEGA, 3.14159f);
    }
  // 180 E and 180 W are the same meridian.
  EXPECT_NEAR(computePeriod(10.0f, 180.0f, {{2024, 1}, 300}, fao56()).RA,
              computePeriod(10.0f, -180.0f, {{2024, 1}, 300}, fao56()).RA, 1e-6);
}

TEST(Hourly, OnePeriodIsOneOfMany) {
  std::vector<PeriodStart> starts;
  // Days out of order and day 1 repeated after 366 show that a period's values don't depend on the
  // periods computed before it. Minute 1395 starts the last 45 minutes of the day.
  for (std::int32_t DOY : {1, 2, 366, 1, 200})
    for (std::int32_t minute : {0, 45, 1395}) starts.push_back({{2024, DOY}, minute});
  const std::size_t n = starts.size();
  std::vector<std::int32_t> DOY(n);
  std::vector<float> RA(n), OMEGA(n), OMEGA1(n), OMEGA2(n);
  const PeriodOptions options = fao56(45);
  computePeriods(-33.5f, 151.2f, starts, options,
                 {DOY.data(), RA.data(), OMEGA.data(), OMEGA1.data(), OMEGA2.data()});
  for (std::size_t i = 0; i < n; ++i) {
    const PeriodValues v = computePeriod(-33.5f, 151.2f, starts[i], options);
    EXPECT_EQ(v.DOY, DOY[i]);
    EXPECT_EQ(bits(v.RA), bits(RA[i]));
    EXPECT_EQ(bits(v.OMEGA), bits(OMEGA[i]));
    EXPECT_EQ(bits(v.OMEGA1), bits(OMEGA1[i]));
    EXPECT_EQ(bits(v.OMEGA2), bits(OMEGA2[i]));
  }
}

TEST(Hourly, PeriodLengthsDivideTheDay) {
  int lengths = 0;
  // Each true adds one, and the range runs past both ends so that -1, 0 and 1441 are counted if
  // wrongly accepted.
  for (std::int32_t m = -1; m <= 1441; ++m) lengths += isPeriodLength(m);
  EXPECT_EQ(lengths, 36);  // the divisors of 1440 = 2^5 3^2 5
  for (std::int32_t m : {1, 45, 60, 1440}) EXPECT_TRUE(isPeriodLength(m)) << m;
  // 2880 is a multiple of the day rather than a divisor, and -60 is refused although it divides
  // 1440 without remainder.
  for (std::int32_t m : {0, 7, 2880, -60}) EXPECT_FALSE(isPeriodLength(m)) << m;
}

}  // namespace
}  // namespace vexlo
