#pragma once
// A table of the days of the year as the lanes read it: a column for each
// quantity (solar/vector_math.h), made at compile time from the table of
// rows.
#include <cstddef>

#include "solar/days_of_year.h"
#include "solar/vector_math.h"

namespace vexlo::solar {

constexpr DayColumns dayColumns(const DayOfYear (&days)[kMostDaysInYear]) {
  DayColumns c{};
  for (std::size_t d = 0; d < kMostDaysInYear; ++d) {
    c.DR[d] = days[d].DR;
    c.DELTA[d] = days[d].DELTA;
    c.sinDelta[d] = days[d].sinDelta;
    c.cosDelta[d] = days[d].cosDelta;
    c.tanDelta[d] = days[d].tanDelta;
    c.radiationFactor[d] = days[d].radiationFactor;
  }
  return c;
}

}  // namespace vexlo::solar
