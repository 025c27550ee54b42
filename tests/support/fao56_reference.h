#pragma once
// FAO-56's equations in binary64 with exact pi and eq. 24's declination:
// what the library's binary32 days and periods are checked against.
//
// A day (eqs. 21 to 25 and 34), polar days taking omega as 0 or pi.
//
// FAO-56 eqs. 28 to 33 for one period, in binary64 with exact pi and eq. 24's
// declination: what the library's binary32 periods are checked against. The
// midpoint's solar time angle is wrapped into [-pi, pi), and the period's
// ends are clipped to the day's sunrise and sunset (ASCE-EWRI eq. 56), the
// sunset hour angle being pi on a day without sunset and 0 on one without
// sunrise. The part of a period beyond solar midnight (+-pi) is counted at
// the other end of the circle, clipped alike; a period of a whole day counts
// the sunlit arc once.
#include <algorithm>
#include <cmath>
#include <numbers>

namespace reference {

struct Day {
  double ra;     // MJ m-2 day-1
  double N;      // daylight hours
  double delta;  // radians
};

inline Day fao56Day(double latitude, int J) {
  constexpr double pi = std::numbers::pi;
  const double phi = pi / 180 * latitude;
  const double dr = 1 + 0.033 * std::cos(2 * pi * J / 365);
  const double delta = 0.409 * std::sin(2 * pi * J / 365 - 1.39);
  const double a = -std::tan(phi) * std::tan(delta);
  const double omega = a >= 1 ? 0 : a <= -1 ? pi : std::acos(a);
  const double ra =
      24 * 60 / pi * 0.0820 * dr *
      (omega * std::sin(phi) * std::sin(delta) + std::cos(phi) * std::cos(delta) * std::sin(omega));
  return {ra, 24 / pi * omega, delta};
}

struct Period {
  double ra;  // MJ m-2 over the period
  double omega, omega1, omega2;
};

// J is the day of the year of the midpoint's date; utcHour the midpoint in
// UTC hours of that date (0 to 24); longitude east positive.
inline Period fao56Period(double latitude, double longitude, int J, double utcHour,
                          double minutes) {
  constexpr double pi = std::numbers::pi;
  const double phi = latitude * pi / 180.0;
  const double dr = 1.0 + 0.033 * std::cos(2.0 * pi * J / 365.0);
  const double delta = 0.409 * std::sin(2.0 * pi * J / 365.0 - 1.39);
  const double omegaS = std::acos(std::clamp(-std::tan(phi) * std::tan(delta), -1.0, 1.0));
  const double b = 2.0 * pi * (J - 81) / 364.0;
  const double Sc = 0.1645 * std::sin(2.0 * b) - 0.1255 * std::cos(b) - 0.025 * std::sin(b);
  double omega = pi / 12.0 * ((utcHour + longitude / 15.0 + Sc) - 12.0);
  omega -= 2.0 * pi * std::floor((omega + pi) / (2.0 * pi));
  const double half = pi * minutes / 1440.0;
  const double omega1 = std::clamp(omega - half, -omegaS, omegaS);
  const double omega2 = std::clamp(omega + half, -omegaS, omegaS);
  const auto arc = [&](double w1, double w2) {
    return 12.0 * 60.0 / pi * 0.0820 * dr *
           ((w2 - w1) * std::sin(phi) * std::sin(delta) +
            std::cos(phi) * std::cos(delta) * (std::sin(w2) - std::sin(w1)));
  };
  double ra;
  if (minutes >= 1440)
    ra = arc(-omegaS, omegaS);
  else if (omega + half > pi)
    ra = arc(omega1, omegaS) + arc(-omegaS, std::clamp(omega + half - 2.0 * pi, -omegaS, omegaS));
  else if (omega - half < -pi)
    ra = arc(std::clamp(omega - half + 2.0 * pi, -omegaS, omegaS), omegaS) + arc(-omegaS, omega2);
  else
    ra = arc(omega1, omega2);
  return {ra, omega, omega1, omega2};
}

}  // namespace reference
