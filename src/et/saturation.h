#pragma once
// What a day's terms share: e°(tmax) and e°(tmin) enter es and the ea of
// the RH forms alike, so they are computed once; the bits are those of the
// public functions, which are made of these.
#include "vexlo/et.h"

namespace vexlo::et {

struct DaySaturation {
  double ofTmax = kMissing;
  double ofTmin = kMissing;
  double mean = kMissing;  // es, FAO-56 eq. 12
};

DaySaturation daySaturation(double tmax, double tmin) noexcept;

VapourPressure actualVapourPressure(const DailyHumidity& humidity, const DaySaturation& e,
                                    double tmax, double tmin, double pressure,
                                    double dewPointDepression) noexcept;

}  // namespace vexlo::et
