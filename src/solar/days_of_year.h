#pragma once
// What a day of the year gives whatever the latitude: DR, DELTA, the sine
// and cosine of DELTA, and the two products of the formulas that hold
// nothing else. The library takes them from a table that the build makes by
// running computeDayOfYear (tools/days_of_year_table.cpp), so a year computes
// only what depends on the latitude; the values are those of the formulas,
// bit for bit.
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

// None of these arguments can be refused: x and y lie between 0 and 12, and
// |DELTA| below 0.41.
template <class Refuse>
DayOfYear computeDayOfYear(std::int32_t DOY, Refuse&& refuse) {
  const auto single = [](double v) { return static_cast<float>(v); };
  const auto wide = [](float v) { return static_cast<double>(v); };

  const float x = single((DOY * kTwoPiDistance) / N);
  const float DR = single(kEccentricity * wide(cosine(x, refuse)) + kOne);

  const float y = single(((DOY + kDeclinationDayOffset) * kTwoPiDeclination) / N);
  const float DELTA = single(kObliquity * wide(sine(y, refuse)));

  const SineCosine delta = sineAndCosine(DELTA, refuse);
  return {DR,
          DELTA,
          delta.sine,
          delta.cosine,
          wide(delta.sine) / wide(delta.cosine),
          kRadiationConstant * wide(DR)};
}

// Day DOY (1 to 365) from the table.
const DayOfYear& dayOfYear(std::int32_t DOY);

}  // namespace vexlo::solar
