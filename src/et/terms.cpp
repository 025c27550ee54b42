// The single terms of reference evapotranspiration, each one published
// equation in binary64, in the order of its source's operations; e^x, ln x,
// x^y and sin x are elementary.h's, the same bits on every platform.
#include <algorithm>
#include <cmath>

#include "et/elementary.h"
#include "et/saturation.h"
#include "vexlo/et.h"

namespace vexlo::et {

// The switch has no default, so the empty name is returned only for a value outside the listed
// enumerators.
std::string_view methodName(Method method) noexcept {
  switch (method) {
    case Method::asceShort:
      return "short";
    case Method::asceTall:
      return "tall";
    case Method::fao56:
      return "fao56";
    case Method::hargreaves:
      return "hargreaves";
    case Method::priestleyTaylor:
      return "priestley-taylor";
  }
  return "";
}

// At elevation 0 the base is exactly 1 and the result 101.3; at 1800 it is about 81.8. The base
// falls to zero near 45077 and is negative beyond.
double atmosphericPressure(double elevation) noexcept {
  return 101.3 * power((293.0 - 0.0065 * elevation) / 293.0, 5.26);
}

double psychrometricConstant(double pressure) noexcept { return 0.000665 * pressure; }

double saturationVapourPressure(double T) noexcept {
  return 0.6108 * exponential(17.27 * T / (T + 237.3));
}

double meanSaturationVapourPressure(double tmax, double tmin) noexcept {
  return daySaturation(tmax, tmin).mean;
}

// Averages the two saturation pressures instead of taking the pressure at the mean temperature,
// which would be lower because the curve bends upwards. For 24.5 and 15 it gives about 3.075 and
// 1.705, mean 2.39.
DaySaturation daySaturation(double tmax, double tmin) noexcept {
  const double ofTmax = saturationVapourPressure(tmax);
  const double ofTmin = saturationVapourPressure(tmin);
  return {ofTmax, ofTmin, (ofTmax + ofTmin) / 2.0};
}

// The two forms are not interchangeable bit for bit: 4098 times the 0.6108 inside
// saturationVapourPressure is 2503.0584, not 2503.
double saturationSlope(double T, SlopeForm form) noexcept {
  const double denominator = (T + 237.3) * (T + 237.3);
  if (form == SlopeForm::asce) return 2503.0 * exponential(17.27 * T / (T + 237.3)) / denominator;
  return 4098.0 * saturationVapourPressure(T) / denominator;
}

namespace {

double fromSpecificHumidity(double q, double pressure) noexcept {
  return q * pressure / (0.622 + 0.378 * q);
}

// An ea above es is what the inputs cannot mean (a dew point above the
// air's temperature, an RH over 100): the air is taken as saturated.
VapourPressure capped(double ea, HumiditySource source, double es) noexcept {
  // Comparisons with NaN are false, so a NaN es leaves ea uncapped and unflagged. An ea equal to
  // es is not flagged either.
  if (ea > es) return {es, source, true};
  return {ea, source, false};
}

}  // namespace

VapourPressure measuredVapourPressure(double ea, double es) noexcept {
  return capped(ea, HumiditySource::measured, es);
}

VapourPressure actualVapourPressure(const DailyHumidity& humidity, double tmax, double tmin,
                                    double pressure, double dewPointDepression) noexcept {
  return actualVapourPressure(humidity, daySaturation(tmax, tmin), tmax, tmin, pressure,
                              dewPointDepression);
}

// The first usable input wins, in the order tested, and NaN marks an absent one. The caller must
// pass the e that belongs to tmax and tmin: it is not recomputed here, and the temperatures serve
// only as presence tests and in the last fallback.
VapourPressure actualVapourPressure(const DailyHumidity& humidity, const DaySaturation& e,
                                    double tmax, double tmin, double pressure,
                                    double dewPointDepression) noexcept {
  const double es = e.mean;
  if (!std::isnan(humidity.tdew))
    return capped(saturationVapourPressure(humidity.tdew), HumiditySource::dewPoint, es);
  // Without a pressure, q cannot be converted, so the search goes on to the relative humidities.
  if (!std::isnan(humidity.q) && !std::isnan(pressure))
    return capped(fromSpecificHumidity(humidity.q, pressure), HumiditySource::specificHumidity, es);
  if (!std::isnan(humidity.rhmax) && !std::isnan(tmin)) {
    // The higher humidity is paired with the cooler temperature. Dividing by 200 turns percent
    // into a fraction and takes the mean at once: 2.064 at 82 and 3.168 at 54 give about 1.70.
    if (!std::isnan(humidity.rhmin) && !std::isnan(tmax))
      return capped((e.ofTmin * humidity.rhmax + e.ofTmax * humidity.rhmin) / 200.0,
                    HumiditySource::rhMaxMin, es);
    return capped(e.ofTmin * humidity.rhmax / 100.0, HumiditySource::rhMax, es);
  }
  if (!std::isnan(humidity.rhmean) && !std::isnan(es))
    return capped(humidity.rhmean / 100.0 * es, HumiditySource::rhMean, es);
  // With no humidity at all, the dew point is estimated as tmin less the depression.
  if (!std::isnan(tmin))
    return capped(saturationVapourPressure(tmin - dewPointDepression),
                  HumiditySource::minimumTemperature, es);
  return {};
}

// Same order of preference as the daily form, but saturation is taken at the single T and there is
// no fallback on temperature alone: without humidity the default result is returned.
VapourPressure actualVapourPressure(const HourlyHumidity& humidity, double T,
                                    double pressure) noexcept {
  const double es = saturationVapourPressure(T);
  if (!std::isnan(humidity.tdew))
    return capped(saturationVapourPressure(humidity.tdew), HumiditySource::dewPoint, es);
  if (!std::isnan(humidity.q) && !std::isnan(pressure))
    return capped(fromSpecificHumidity(humidity.q, pressure), HumiditySource::specificHumidity, es);
  if (!std::isnan(humidity.rh) && !std::isnan(T))
    return capped(es * humidity.rh / 100.0, HumiditySource::relativeHumidity, es);
  return {};
}

// The factor is about 1 at height 2 and 0.748 at 10. The logarithm must be positive, which needs
// zw above about 0.095.
double windAt2m(double uz, double zw) noexcept { return uz * 4.87 / logarithm(67.8 * zw - 5.42); }

// An N of zero together with n of zero gives NaN, not zero radiation.
double solarRadiationFromSunshine(double n, double N, double RA, double as, double bs) noexcept {
  return (as + bs * n / N) * RA;
}

// A tmax below tmin gives NaN from the square root; equal temperatures give zero.
double solarRadiationFromTemperature(double tmax, double tmin, double RA, double kRs) noexcept {
  return kRs * std::sqrt(tmax - tmin) * RA;
}

double clearSkyRadiationSimple(double RA, double elevation) noexcept {
  return (0.75 + 2e-5 * elevation) * RA;
}

// sinBeta is a divisor twice and must be above zero; dailySinSunAngle keeps its result at 0.1 or
// more. The two Kd lines do not quite meet at Kb 0.15 (0.296 against 0.303), so which side the
// equality falls on matters.
double clearSkyRadiationFull(double RA, double pressure, double ea, double sinBeta) noexcept {
  const double W = 0.14 * ea * pressure + 2.1;
  const double Kb =
      0.98 * exponential(-0.00146 * pressure / (1.0 * sinBeta) - 0.075 * power(W / sinBeta, 0.4));
  const double Kd = Kb >= 0.15 ? 0.35 - 0.36 * Kb : 0.18 + 0.82 * Kb;
  return (Kb + Kd) * RA;
}

double dailySinSunAngle(double latitudeRadians, std::int32_t J) noexcept {
  const double phi = latitudeRadians;
  const double angle =
      0.85 + 0.3 * phi * sine(2.0 * 3.141592653589793 * J / 365.0 - 1.39) - 0.42 * phi * phi;
  return std::max(sine(angle), 0.1);
}

// The clamp bounds the result to 0.055 to 1; a ratio of 0.8 gives 0.73. Zero over zero is NaN and
// is handed back before the clamp, while a positive RS over zero is infinite and ends at 1.
double cloudinessFunction(double RS, double RSO) noexcept {
  const double ratio = RS / RSO;
  if (std::isnan(ratio)) return ratio;
  return 1.35 * std::clamp(ratio, 0.3, 1.0) - 0.35;
}

double netShortwave(double RS, double albedo) noexcept { return (1.0 - albedo) * RS; }

namespace {

double fourth(double x) noexcept { return (x * x) * (x * x); }

// Falls as ea rises and turns negative above about 5.9; a negative ea gives NaN.
double emissivity(double ea) noexcept { return 0.34 - 0.14 * std::sqrt(ea); }

}  // namespace

// The fourth powers are averaged, not the temperatures. The offset 273.16 differs from the 273 in
// penmanMonteith, so a shared constant would change results. sigma must be the daily one from
// stefanBoltzmann.
double netLongwaveDaily(double tmax, double tmin, double ea, double fcd, double sigma) noexcept {
  return sigma * fcd * emissivity(ea) * ((fourth(tmax + 273.16) + fourth(tmin + 273.16)) / 2.0);
}

double netLongwaveHourly(double T, double ea, double fcd, double sigma) noexcept {
  return sigma * fcd * emissivity(ea) * fourth(T + 273.16);
}

namespace {

bool isAsce(Method method) noexcept {
  return method == Method::asceShort || method == Method::asceTall;
}

}  // namespace

double stefanBoltzmann(Method method, TimeStep step) noexcept {
  if (isAsce(method)) return step == TimeStep::daily ? kSigmaDailyAsce : kSigmaHourlyAsce;
  return step == TimeStep::daily ? kSigmaDailyFao56 : kSigmaHourlyFao56;
}

SlopeForm slopeFormOf(Method method) noexcept {
  return isAsce(method) ? SlopeForm::asce : SlopeForm::fao56;
}

// Hourly flux takes day or night from the sign of RN: for the short reference, 2 gives 0.2 and
// -0.2 gives -0.1.
double soilHeatFlux(double RN, Method method, TimeStep step) noexcept {
  if (step == TimeStep::daily) return 0.0;
  const bool day = RN > 0.0;
  switch (method) {
    case Method::asceShort:
    case Method::fao56:
      return (day ? 0.1 : 0.5) * RN;
    case Method::asceTall:
      return (day ? 0.04 : 0.2) * RN;
    case Method::hargreaves:
    case Method::priestleyTaylor:
      break;
  }
  return 0.0;
}

// daytime matters only for the hourly ASCE methods; fao56 keeps 0.34 day and night. The caller
// chooses it, whereas soilHeatFlux judges by RN itself, so the two should agree.
Coefficients coefficients(Method method, TimeStep step, bool daytime) noexcept {
  const bool daily = step == TimeStep::daily;
  switch (method) {
    case Method::asceShort:
      if (daily) return {900.0, 0.34};
      return {37.0, daytime ? 0.24 : 0.96};
    case Method::asceTall:
      if (daily) return {1600.0, 0.38};
      return {66.0, daytime ? 0.25 : 1.7};
    case Method::fao56:
      return daily ? Coefficients{900.0, 0.34} : Coefficients{37.0, 0.34};
    case Method::hargreaves:
    case Method::priestleyTaylor:
      break;
  }
  return {};
}

// c must come from coefficients for the same method and step as the other terms. With slope 0.122,
// RN 13.28, G 0, gamma 0.0666, T 16.9, u2 2.078, es - ea 0.589 and {900, 0.34}, the result is
// about 3.88.
double penmanMonteith(double slope, double RN, double G, double gamma, double T, double u2,
                      double es, double ea, const Coefficients& c) noexcept {
  return (0.408 * slope * (RN - G) + gamma * (c.Cn / (T + 273.0)) * u2 * (es - ea)) /
         (slope + gamma * (1.0 + c.Cd * u2));
}

// For 26.6, 14.8 and RA 40.6 this gives about 5.04. It is negative when the mean temperature is
// below -17.8, and NaN when tmax is below tmin.
double hargreaves(double tmax, double tmin, double RA) noexcept {
  return 0.0023 * ((tmax + tmin) / 2.0 + 17.8) * std::sqrt(tmax - tmin) * (0.408 * RA);
}

// Energy becomes water depth by dividing by kLatentHeat, not by the 0.408 used above. The result
// is negative when G exceeds RN.
double priestleyTaylor(double slope, double gamma, double RN, double G, double alpha) noexcept {
  return alpha * (slope / (slope + gamma)) * ((RN - G) / kLatentHeat);
}

}  // namespace vexlo::et
