#pragma once
// One day of a calendar year at one latitude, by the very formulas of a
// year: for the sub-daily periods (hourly.cpp), which need the day's sunset
// hour angle.
#include <cstdint>

#include "vexlo/solar.h"

namespace vexlo::solar {

struct DayAtLatitude {
  float A;
  float OMEGA;  // the sunset hour angle under the options' polar policy
};

// Day DOY (1 to 366): the A and OMEGA that computeCalendarYear gives it.
DayAtLatitude dayAtLatitude(float LATITUDE, std::int32_t DOY, const SolarOptions& options) noexcept;

}  // namespace vexlo::solar
