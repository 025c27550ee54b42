#pragma once
// What a day of the year gives whatever the latitude: DR, DELTA, the sine
// and cosine of DELTA, and the two products of the formulas that hold
// nothing else. The library takes them from tables that the build makes by
// running computeDayOfYear (tools/days_of_year_table.cpp), one for each
// declination, days 1 to 366, so a year computes only what depends on the
// latitude; the values are those of the formulas, bit for bit.
#include <cstdint>

#include "solar/constants.h"
#include "solar/elementary.h"

namespace vexlo::solar {

struct DayOfYear {
  float DR;
  float DELTA;
  float sinDelta;
  float cosDelta;
  double tanDelta;         // sin(DELTA) / cos(DELTA), as the formula of A keeps it
  double radiationFactor;  // 37.586 x DR, the first product of RA
};

// The declination's sine argument of day DOY: Cooper's y, or eq. 24's z.
// Both keep 365 days in the denominator, in a leap year too.
inline double declinationAngle(std::int32_t DOY, Declination declination) {
  if (declination == Declination::fao56) return (DOY * kTwoPiDistance) / N - kFao56Phase;
  return ((DOY + kDeclinationDayOffset) * kTwoPiDeclination) / N;
}

// None of these arguments can be refused: x and y lie between -2 and 12,
// and |DELTA| below 0.41.
template <class Refuse>
DayOfYear computeDayOfYear(std::int32_t DOY, Declination declination, Refuse&& refuse) {
  const auto single = [](double v) { return static_cast<float>(v); };
  const auto wide = [](float v) { return static_cast<double>(v); };

  const float x = single((DOY * kTwoPiDistance) / N);
  const float DR = single(kEccentricity * wide(cosine(x, refuse)) + kOne);

  const float y = single(declinationAngle(DOY, declination));
  const double amplitude = declination == Declination::fao56 ? kFao56Obliquity : kObliquity;
  const float DELTA = single(amplitude * wide(sine(y, refuse)));

  const SineCosine delta = sineAndCosine(DELTA, refuse);
  return {DR,
          DELTA,
          delta.sine,
          delta.cosine,
          wide(delta.sine) / wide(delta.cosine),
          kRadiationConstant * wide(DR)};
}

// Day DOY (1 to 366) from the table of the declination.
const DayOfYear& dayOfYear(std::int32_t DOY, Declination declination = Declination::cooper);

}  // namespace vexlo::solar
