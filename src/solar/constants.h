#pragma once
// The constants of the daily formulas: each is the single nearest to its
// literal, widened exactly.
#include <cstdint>

#include "vexlo/solar.h"

namespace vexlo::solar {

inline constexpr double kPi = 3.14159f;
inline constexpr double kHalfCircle = 180.0f;
inline constexpr double kTwoPiDistance = 6.283185f;
inline constexpr double kEccentricity = 0.033f;
inline constexpr double kTwoPiDeclination = 6.28318f;
inline constexpr std::int32_t kDeclinationDayOffset = 284;
inline constexpr double kObliquity = 0.4093f;
inline constexpr double kFao56Obliquity = 0.409f;  // FAO-56 eq. 24
inline constexpr double kFao56Phase = 1.39f;
inline constexpr double kOne = 1.0f;
inline constexpr double kHalfPi = 1.570795f;
inline constexpr double kHoursPerDay = 24.0f;
inline constexpr double kRadiationConstant = 37.586f;
inline constexpr double kPercent = 100.0f;
// The denominator of the day angles, 365 in a leap year too.
inline constexpr std::int32_t N = kDaysInYear;

}  // namespace vexlo::solar
