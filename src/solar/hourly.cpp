// The extraterrestrial radiation of periods shorter than a day. The day's
// own quantities (DR, DELTA and its sine and cosine, the sunset hour angle)
// come from the daily formulas; what is added here is the equation of time,
// the solar time angle of the period's midpoint and the integral over the
// period, in the same arithmetic: binary32 storage, binary64 operations.
#include "vexlo/hourly.h"

#include <algorithm>
#include <cmath>

#include "solar/constants.h"
#include "solar/day_at_latitude.h"
#include "solar/days_of_year.h"
#include "solar/decided_nan.h"
#include "solar/elementary.h"

namespace vexlo {
namespace {

using namespace solar;

// Eqs. 32 and 33: the seasonal correction of solar time.
constexpr std::int32_t kSeasonStart = 81;
constexpr double kSeasonDays = 364.0;
constexpr double kTwiceSeasonAmplitude = 0.1645f;
constexpr double kCosineAmplitude = 0.1255f;
constexpr double kSineAmplitude = 0.025f;
// Eq. 28's 12 x 60 / pi x Gsc, as half the daily 37.586 (exactly half of its
// binary32), so that the periods of a day add up to the day's RA.
constexpr double kPeriodRadiationConstant = kRadiationConstant / 2;
constexpr double kMinutesPerHalfDay = 720.0;
constexpr double kDayMinutes = 1440.0;
constexpr double kMinutesPerHour = 60.0;
constexpr double kMinutesPerDegree = 4.0;  // of longitude: 24 x 60 / 360

// The arguments here lie far inside what the sine and cosine take; a NaN
// (a polar day under nan or stop) gives the corrective NaN, as in a year.
float corrective(GuardedFunction, float) { return correctiveResult(); }

// What every period at the place shares.
struct Place {
  float LONGITUDE;
  float sinPhi;
  float cosPhi;
};

Place placeAt(float LATITUDE, float LONGITUDE) {
  // PHI as the year takes it.
  const float PHI = formula([](auto L) { return (kPi * L) / kHalfCircle; }, LATITUDE);
  return {LONGITUDE, sine(PHI, corrective), cosine(PHI, corrective)};
}

// What every period whose midpoint falls on the day shares.
struct PeriodDay {
  CalendarDay day{0, 0};
  float DR = 0.0f;
  float sinDelta = 0.0f;
  float cosDelta = 0.0f;
  float A = 0.0f;
  float OMEGA_S = 0.0f;  // the sunset hour angle
  float Sc = 0.0f;       // the seasonal correction, hours
};

PeriodDay periodDay(float LATITUDE, const CalendarDay& day, const PeriodOptions& options) {
  const DayOfYear& ofYear = dayOfYear(day.DOY, options.declination);
  const DayAtLatitude atLatitude =
      dayAtLatitude(LATITUDE, day.DOY, SolarOptions{options.polar, options.declination});
  const float b = formula([](auto j) { return (j * kTwoPiDistance) / kSeasonDays; },
                          static_cast<double>(day.DOY - kSeasonStart));
  const float twoB = formula([](auto x) { return 2.0 * x; }, b);
  const float Sc = formula(
      [](auto s2, auto c, auto s) {
        return (kTwiceSeasonAmplitude * s2 - kCosineAmplitude * c) - kSineAmplitude * s;
      },
      sine(twoB, corrective), cosine(b, corrective), sine(b, corrective));
  return {day, ofYear.DR, ofYear.sinDelta, ofYear.cosDelta, atLatitude.A, atLatitude.OMEGA, Sc};
}

CalendarDay nextDay(const CalendarDay& day) {
  if (day.DOY < daysInYear(day.year)) return {day.year, day.DOY + 1};
  return {day.year + 1, 1};
}

// The period's midpoint in half minutes of its day on the clock, and that day.
struct Midpoint {
  CalendarDay day;
  std::int32_t halfMinutes;
};

Midpoint midpointOf(const PeriodStart& start, std::int32_t minutes) {
  const std::int32_t half = 2 * start.minute + minutes;
  if (half < 2 * vexlo::kMinutesPerDay) return {start.day, half};
  return {nextDay(start.day), half - 2 * vexlo::kMinutesPerDay};
}

// The clipped hour angle: [-OMEGA_S, OMEGA_S], whose low end is +0 when
// OMEGA_S is 0, so that a polar night gives no negative zeros.
float clipped(float omega, float OMEGA_S) {
  if (std::isnan(OMEGA_S)) return OMEGA_S;
  return std::clamp(omega, 0.0f - OMEGA_S, OMEGA_S);
}

PeriodValues periodValues(const Place& place, const PeriodDay& day, std::int32_t halfMinutes,
                          const PeriodOptions& options) {
  // Eq. 31 in minutes: the midpoint's UTC minute, the site's longitude and
  // the seasonal correction; the exact parts first.
  const double utcMinute = halfMinutes / 2.0 - options.utcOffset;
  double T = ((utcMinute - kMinutesPerHalfDay) + kMinutesPerDegree * place.LONGITUDE) +
             kMinutesPerHour * day.Sc;
  T -= kDayMinutes * std::floor((T + kMinutesPerHalfDay) / kDayMinutes);

  PeriodValues v;
  v.DOY = day.day.DOY;
  v.OMEGA = formula([](auto t) { return (kPi * t) / kMinutesPerHalfDay; }, T);
  const double halfWidth = (kPi * options.minutes) / kDayMinutes;
  v.OMEGA1 = clipped(formula([halfWidth](auto w) { return w - halfWidth; }, v.OMEGA), day.OMEGA_S);
  v.OMEGA2 = clipped(formula([halfWidth](auto w) { return w + halfWidth; }, v.OMEGA), day.OMEGA_S);
  v.RA = formula(
      [](auto k, auto dr, auto w1, auto w2, auto sp, auto sd, auto cp, auto cd, auto s1, auto s2) {
        return (k * dr) * ((((w2 - w1) * sp) * sd) + ((cp * cd) * (s2 - s1)));
      },
      kPeriodRadiationConstant, day.DR, v.OMEGA1, v.OMEGA2, place.sinPhi, day.sinDelta,
      place.cosPhi, day.cosDelta, sine(v.OMEGA1, corrective), sine(v.OMEGA2, corrective));
  return v;
}

}  // namespace

bool isPeriodLength(std::int32_t minutes) noexcept {
  return minutes >= 1 && minutes <= kMinutesPerDay && kMinutesPerDay % minutes == 0;
}

PeriodsOutcome computePeriods(float LATITUDE, float LONGITUDE, std::span<const PeriodStart> starts,
                              const PeriodOptions& options, const PeriodColumns& out) noexcept {
  const Place place = placeAt(LATITUDE, LONGITUDE);
  PeriodDay day;
  PeriodsOutcome outcome;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const Midpoint midpoint = midpointOf(starts[i], options.minutes);
    if (midpoint.day != day.day) day = periodDay(LATITUDE, midpoint.day, options);
    const PeriodValues v = periodValues(place, day, midpoint.halfMinutes, options);
    if (out.DOY) out.DOY[i] = v.DOY;
    if (out.RA) out.RA[i] = v.RA;
    if (out.OMEGA) out.OMEGA[i] = v.OMEGA;
    if (out.OMEGA1) out.OMEGA1[i] = v.OMEGA1;
    if (out.OMEGA2) out.OMEGA2[i] = v.OMEGA2;
    if (options.polar == PolarPolicy::stop && std::fabs(day.A) > 1.0f) {
      outcome.stopPeriod = i + 1;
      outcome.noSunrise = day.A > 1.0f;
      return outcome;
    }
  }
  return outcome;
}

PeriodValues computePeriod(float LATITUDE, float LONGITUDE, const PeriodStart& start,
                           const PeriodOptions& options) noexcept {
  PeriodValues v;
  computePeriods(LATITUDE, LONGITUDE, std::span(&start, 1), options,
                 {&v.DOY, &v.RA, &v.OMEGA, &v.OMEGA1, &v.OMEGA2});
  return v;
}

}  // namespace vexlo
