// The extraterrestrial radiation of periods shorter than a day. The day's
// own quantities (DR, DELTA and its sine and cosine, the sunset hour angle)
// come from the daily formulas; what is added here is the equation of time,
// the solar time angle of the period's midpoint and the integral over the
// period, in the same arithmetic: binary32 storage, binary64 operations.
#include "vexlo/hourly.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "solar/constants.h"
#include "solar/day_at_latitude.h"
#include "solar/days_of_year.h"
#include "solar/decided_nan.h"
#include "solar/elementary.h"
#include "solar/vector_math.h"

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
constexpr double kTurn = 2.0 * kPi;        // the circle of the solar time angle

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
  const DayOfYear& ofYear = dayOfYear(day.DOY, options.solar.declination);
  const DayAtLatitude atLatitude = dayAtLatitude(LATITUDE, day.DOY, options.solar);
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

// Eq. 28 over [w1, w2]; across solar midnight, over its two arcs [w1, OMEGA_S]
// and [-OMEGA_S, w2]; each rounded once. Rounding can leave a sliver at
// sunrise or sunset a little below zero, which no sky gives: such a period,
// and a -0, is +0. A NaN stays.
float atLeastZero(float RA) { return RA <= 0.0f ? 0.0f : RA; }

// The ends of a period's integral: [w1, w2], or across solar midnight the
// arcs [w1, OMEGA_S] and [-OMEGA_S, w2].
struct RadiationEnds {
  float w1;
  float w2;
  bool acrossMidnight;
};

// The period's ends. Its ends OMEGA -/+ halfWidth may lie beyond solar
// midnight, +-3.14159: that part of the period is the other end of the
// circle, taken a turn back and clipped to the day's sunrise or sunset like
// the rest, so that the periods of a day, which tile the circle, add up to
// the day's RA whatever their length.
RadiationEnds radiationEnds(const PeriodDay& day, const PeriodValues& v, double halfWidth,
                            std::int32_t minutes) {
  // A whole day turns once round: it counts the day's sunlit arc once.
  if (minutes == vexlo::kMinutesPerDay)
    return {clipped(static_cast<float>(-kPi), day.OMEGA_S),
            clipped(static_cast<float>(kPi), day.OMEGA_S), false};
  const double OMEGA = v.OMEGA;
  if (OMEGA + halfWidth > kPi) {
    const float end = formula([halfWidth](auto w) { return (w + halfWidth) - kTurn; }, v.OMEGA);
    return {v.OMEGA1, clipped(end, day.OMEGA_S), true};
  }
  if (OMEGA - halfWidth < -kPi) {
    const float start = formula([halfWidth](auto w) { return (w - halfWidth) + kTurn; }, v.OMEGA);
    return {clipped(start, day.OMEGA_S), v.OMEGA2, true};
  }
  return {v.OMEGA1, v.OMEGA2, false};
}

// Eq. 28 over the ends, whose sines are s1 and s2 (and ss that of OMEGA_S
// across midnight).
float radiation(const Place& place, const PeriodDay& day, const RadiationEnds& ends, float s1,
                float s2, float ss) {
  if (!ends.acrossMidnight)
    return atLeastZero(formula(
        [](auto k, auto dr, auto w1, auto w2, auto sp, auto sd, auto cp, auto cd, auto s1,
           auto s2) { return (k * dr) * ((((w2 - w1) * sp) * sd) + ((cp * cd) * (s2 - s1))); },
        kPeriodRadiationConstant, day.DR, ends.w1, ends.w2, place.sinPhi, day.sinDelta,
        place.cosPhi, day.cosDelta, s1, s2));
  return atLeastZero(formula(
      [](auto k, auto dr, auto w1, auto w2, auto ws, auto sp, auto sd, auto cp, auto cd, auto s1,
         auto s2, auto ss) {
        return (k * dr) *
               (((((ws - w1) + (w2 + ws)) * sp) * sd) + ((cp * cd) * ((ss - s1) + (s2 + ss))));
      },
      kPeriodRadiationConstant, day.DR, ends.w1, ends.w2, day.OMEGA_S, place.sinPhi, day.sinDelta,
      place.cosPhi, day.cosDelta, s1, s2, ss));
}

// The sines of a block of periods' ends, as sine() gives them: in the lanes
// where they vouch for the result, one by one elsewhere (a NaN, a value too
// near a rounding boundary), the last few of those kept by their bits, as
// the clipped ends of the night's periods come again and again. A negative
// end goes through the lanes as its magnitude and takes its sign back: the
// library's sine is odd bit for bit, -0 included, over every argument it
// accepts (tests/solar/exhaustive/vector_math_proof_test.cpp, SineIsOdd).
class BlockSines {
 public:
  static constexpr std::size_t kMost = 3 * 64 + kMostLanes;

  // Where the sine of x will be.
  std::size_t add(float x) {
    arguments_[count_] = x;
    return count_++;
  }

  void compute() {
    const auto width = static_cast<std::size_t>(laneTargetInUse().width);
    for (std::size_t i = count_; i % width != 0; ++i) arguments_[i] = 0.0f;
    constexpr std::uint32_t kSign = 0x80000000u;
    for (std::size_t i = 0; i < count_; i += width) {
      float magnitudes[kMostLanes];
      for (std::size_t lane = 0; lane < width; ++lane)
        magnitudes[lane] =
            std::bit_cast<float>(std::bit_cast<std::uint32_t>(arguments_[i + lane]) & ~kSign);
      const int sure = sineInLanes(magnitudes, values_ + i);
      for (std::size_t lane = 0; lane < width && i + lane < count_; ++lane) {
        float& value = values_[i + lane];
        if (!(sure >> lane & 1)) {
          value = remembered(arguments_[i + lane]);
          continue;
        }
        const std::uint32_t sign = std::bit_cast<std::uint32_t>(arguments_[i + lane]) & kSign;
        value = std::bit_cast<float>(std::bit_cast<std::uint32_t>(value) ^ sign);
      }
    }
  }

  float operator[](std::size_t i) const { return values_[i]; }
  void clear() { count_ = 0; }

 private:
  float remembered(float x) {
    const auto bits = std::bit_cast<std::uint32_t>(x);
    for (std::size_t i = 0; i < kKept; ++i)
      if (keptFilled_[i] && keptBits_[i] == bits) return keptValues_[i];
    const float value = sine(x, corrective);
    keptBits_[nextKept_] = bits;
    keptValues_[nextKept_] = value;
    keptFilled_[nextKept_] = true;
    nextKept_ = (nextKept_ + 1) % kKept;
    return value;
  }

  float arguments_[kMost];
  float values_[kMost];
  std::size_t count_ = 0;
  static constexpr std::size_t kKept = 4;
  std::uint32_t keptBits_[kKept] = {};
  float keptValues_[kKept] = {};
  bool keptFilled_[kKept] = {};
  std::size_t nextKept_ = 0;
};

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
  return v;
}

}  // namespace

bool isPeriodLength(std::int32_t minutes) noexcept {
  return minutes >= 1 && minutes <= kMinutesPerDay && kMinutesPerDay % minutes == 0;
}

PeriodsOutcome computePeriods(float LATITUDE, float LONGITUDE, std::span<const PeriodStart> starts,
                              const PeriodOptions& options, const PeriodColumns& out) noexcept {
  // The periods go in blocks: first their angles and ends, then the sines
  // of the ends, in the lanes where they can, then RA.
  constexpr std::size_t kBlock = 64;
  const Place place = placeAt(LATITUDE, LONGITUDE);
  const double halfWidth = (kPi * options.minutes) / kDayMinutes;
  PeriodDay day;
  PeriodsOutcome outcome;
  BlockSines sines;
  PeriodDay days[kBlock];
  struct Pending {
    PeriodValues v;
    RadiationEnds ends;
    std::size_t day;
    std::size_t sines;
  };
  Pending pending[kBlock];
  for (std::size_t first = 0; first < starts.size();) {
    const std::size_t end = std::min(starts.size(), first + kBlock);
    std::size_t count = 0;
    std::size_t dayCount = 0;
    sines.clear();
    for (std::size_t i = first; i < end; ++i) {
      const Midpoint midpoint = midpointOf(starts[i], options.minutes);
      if (midpoint.day != day.day || dayCount == 0) {
        if (midpoint.day != day.day) day = periodDay(LATITUDE, midpoint.day, options);
        days[dayCount++] = day;
      }
      Pending& p = pending[count++];
      p.v = periodValues(place, day, midpoint.halfMinutes, options);
      p.ends = radiationEnds(day, p.v, halfWidth, options.minutes);
      p.day = dayCount - 1;
      p.sines = sines.add(p.ends.w1);
      sines.add(p.ends.w2);
      if (p.ends.acrossMidnight) sines.add(day.OMEGA_S);
      if (options.solar.polar == PolarPolicy::stop && std::fabs(day.A) > 1.0f) {
        outcome.stopPeriod = i + 1;
        outcome.noSunrise = day.A > 1.0f;
        break;
      }
    }
    sines.compute();
    for (std::size_t k = 0; k < count; ++k) {
      Pending& p = pending[k];
      const float ss = p.ends.acrossMidnight ? sines[p.sines + 2] : 0.0f;
      p.v.RA = radiation(place, days[p.day], p.ends, sines[p.sines], sines[p.sines + 1], ss);
      const std::size_t i = first + k;
      if (out.DOY) out.DOY[i] = p.v.DOY;
      if (out.RA) out.RA[i] = p.v.RA;
      if (out.OMEGA) out.OMEGA[i] = p.v.OMEGA;
      if (out.OMEGA1) out.OMEGA1[i] = p.v.OMEGA1;
      if (out.OMEGA2) out.OMEGA2[i] = p.v.OMEGA2;
    }
    if (outcome.stopPeriod != 0) return outcome;
    first = end;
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
