#pragma once
// vexlo/hourly.h: the extraterrestrial radiation of hours and shorter
// periods at one place (FAO-56 eqs. 28 to 33), in the arithmetic of the
// daily quantities of vexlo/solar.h: every named quantity a binary32 value,
// every operation of a formula in binary64, each elementary function in
// binary64 from its binary32 argument, rounded once. The same place and
// period give the same bits on every machine.
//
// A period of MINUTES (1 to 1440, dividing 1440) starts at a minute of a
// clock: UTC, or a local standard clock UTC_OFFSET minutes ahead of UTC.
// Its midpoint's date on that clock gives J (the DOY of solar.h), and with
// it DR, DELTA and the sunset hour angle OMEGA_S of the daily formulas at
// the latitude, under the chosen polar policy and declination. Then:
//   b      = (J - 81) 6.283185 / 364                           (eq. 33)
//   Sc     = 0.1645 sin(2b) - 0.1255 cos(b) - 0.025 sin(b)     (eq. 32, hours)
//   T      = (t - UTC_OFFSET) - 720 + 4 LONGITUDE + 60 Sc      (minutes)
//            wrapped into [-720, 720); t is the midpoint's minute of the
//            clock, LONGITUDE in degrees east
//   OMEGA  = 3.14159 T / 720                                   (eq. 31, rad)
//   OMEGA1 = OMEGA - 3.14159 MINUTES / 1440, OMEGA2 = OMEGA + the same
//            (eqs. 29 and 30), each then clipped to [-OMEGA_S, OMEGA_S]
//   RA     = (37.586 / 2) DR [(OMEGA2 - OMEGA1) sin(PHI) sin(DELTA)
//            + cos(PHI) cos(DELTA) (sin(OMEGA2) - sin(OMEGA1))]  (eq. 28)
// RA is in MJ m-2 over the period. 37.586 / 2 is the daily constant 37.586
// halved, so the periods of a day (they tile the circle) add up to the
// day's RA of solar.h. A period wholly in the night has OMEGA1 = OMEGA2 and
// RA = 0; one across sunrise or sunset counts its daylight part only.
// 3.14159 stands for pi as in the daily formulas, so the wrapped OMEGA lies
// in [-3.14159, 3.14159], the range of OMEGA_S.
//
// Solar midnight is OMEGA = +-3.14159. A period whose end lies beyond it
// goes on at the other end of the circle: RA is eq. 28 over [OMEGA1,
// OMEGA_S] plus over [-OMEGA_S, E], E the end less 2 x 3.14159, clipped
// like OMEGA2 (a start below -3.14159 likewise, taken a turn forward), the
// two in one formula rounded once. A period of 1440 minutes turns once
// round: RA over [-OMEGA_S, OMEGA_S]. OMEGA1 and OMEGA2 stay as above. So
// the periods of a day add up to its RA for every length, midnight sun
// included. RA is never below +0: where rounding leaves eq. 28 a little
// under zero over a sliver of daylight at sunrise or sunset, it is +0.
//
// Polar days: under clip OMEGA_S is 0 without sunrise (every period 0) and
// 3.14159 without sunset. Under nan and stop OMEGA_S is NaN on such a day,
// and so are OMEGA1, OMEGA2 and RA; stop also names the first such period.
//
// Threads: nothing here keeps state.
//
// Example:
//   vexlo::PeriodValues v = vexlo::computePeriod(16.22f, -16.25f,
//       {{2024, 275}, 14 * 60}, vexlo::PeriodOptions{});  // 1 October, 14:00 UTC
#include <cstdint>
#include <span>

#include "vexlo/solar.h"

namespace vexlo {

inline constexpr std::int32_t kMinutesPerDay = 1440;
// The widest offset of a standard clock from UTC, in minutes (14:00).
inline constexpr std::int32_t kMostUtcOffset = 14 * 60;

// 1 to 1440 minutes, dividing 1440.
bool isPeriodLength(std::int32_t minutes) noexcept;

struct PeriodOptions {
  SolarOptions solar;          // the days' declination and polar policy
  std::int32_t minutes = 60;   // the period's length; isPeriodLength
  std::int32_t utcOffset = 0;  // minutes, -kMostUtcOffset to kMostUtcOffset
};

// A period's start: a day and the minute of that day (0 to 1439) on the
// clock of PeriodOptions::utcOffset.
struct PeriodStart {
  CalendarDay day;
  std::int32_t minute = 0;
  bool operator==(const PeriodStart&) const = default;
};

struct PeriodValues {
  std::int32_t DOY = 0;  // J: the day of the year of the midpoint's date
  float RA = 0.0f;       // MJ m-2 over the period
  float OMEGA = 0.0f;    // the midpoint's solar time angle, rad
  float OMEGA1 = 0.0f;   // the start's, clipped to the day's sunrise
  float OMEGA2 = 0.0f;   // the end's, clipped to the day's sunset
  bool operator==(const PeriodValues&) const = default;
};

// Where periods go: each pointer addresses as many elements as there are
// periods; a null pointer means the column is not wanted.
struct PeriodColumns {
  std::int32_t* DOY = nullptr;
  float* RA = nullptr;
  float* OMEGA = nullptr;
  float* OMEGA1 = nullptr;
  float* OMEGA2 = nullptr;
};

struct PeriodsOutcome {
  // Under PolarPolicy::stop: 1 + the index of the first period whose day
  // has no sunrise or no sunset; that period and those before it are
  // written (it with NaN), the later ones are not. 0 if there is none.
  std::size_t stopPeriod = 0;
  bool noSunrise = false;  // of that day: A > 1 (polar night)
};

// The period starting at `start` at LATITUDE (degrees, north positive, -90
// to 90) and LONGITUDE (degrees, east positive, -180 to 180).
PeriodValues computePeriod(float LATITUDE, float LONGITUDE, const PeriodStart& start,
                           const PeriodOptions& options) noexcept;

// The periods starting at `starts`, in any order, into element i of each
// column of `out`. Successive periods whose midpoints fall on the same day
// compute that day's quantities once.
PeriodsOutcome computePeriods(float LATITUDE, float LONGITUDE, std::span<const PeriodStart> starts,
                              const PeriodOptions& options, const PeriodColumns& out) noexcept;

}  // namespace vexlo
