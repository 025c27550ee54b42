#pragma once
// vexlo/et.h: reference evapotranspiration of one station, daily and for
// 60-minute periods, by the ASCE-EWRI (2005) standardized equation for the
// short (grass) and tall (alfalfa) references, FAO-56 Penman-Monteith
// (eqs. 6 and 53), Hargreaves-Samani (eq. 52) and Priestley-Taylor.
//
// Units are those of FAO-56: temperatures in degrees Celsius, pressures in
// kPa, radiation in MJ m-2 per period (day or hour), wind in m s-1, heights
// and elevation in m, specific humidity in kg kg-1, relative humidity in
// percent, ET in mm per period.
//
// Arithmetic: every term is an IEEE binary64 value computed in binary64,
// except RA and N, which are the binary32 values of vexlo/solar.h and
// vexlo/hourly.h for the date (Declination::fao56 by default), widened
// exactly. A missing input is a NaN; a term that needs it is NaN too,
// unless the input has a published stand-in (see DailyRecord).
//
// Example (FAO-56 example 18, Brussels, 6 July):
//   vexlo::et::DailyRecord day;
//   day.tmax = 21.5; day.tmin = 12.3;
//   day.humidity.rhmax = 84; day.humidity.rhmin = 63;
//   day.wind = 10 / 3.6; day.windHeight = 10; day.sunshineHours = 9.25;
//   vexlo::et::DailyTerms t = vexlo::et::computeDay({50.8f, 0.0f, 100}, {2023, 187}, day,
//                                                   vexlo::et::Options{});
//   t.u2;  // 2.078...
//   t.RN;  // 13.28...
//   t.ET;  // 3.88... (published 3.9)
//
// Threads: nothing here keeps state; the hourly state is the caller's.
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include "vexlo/hourly.h"
#include "vexlo/solar.h"

namespace vexlo::et {

inline constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

// The Stefan-Boltzmann constant as each source rounds it, MJ K-4 m-2 per
// period.
inline constexpr double kSigmaDailyAsce = 4.901e-9;
inline constexpr double kSigmaHourlyAsce = 2.042e-10;
inline constexpr double kSigmaDailyFao56 = 4.903e-9;
inline constexpr double kSigmaHourlyFao56 = 2.043e-10;
inline constexpr double kAlbedo = 0.23;      // grass and alfalfa references
inline constexpr double kLatentHeat = 2.45;  // lambda, MJ kg-1
inline constexpr double kPriestleyTaylorAlpha = 1.26;
inline constexpr double kDefaultWind = 2.0;  // FAO-56 chapter 3: a world average, m s-1

enum class Method : std::uint8_t {
  asceShort,        // "short": ASCE standardized, grass 0.12 m (ETos)
  asceTall,         // "tall": ASCE standardized, alfalfa 0.5 m (ETrs)
  fao56,            // FAO-56 Penman-Monteith, eq. 6 daily, eq. 53 hourly
  hargreaves,       // FAO-56 eq. 52, daily only
  priestleyTaylor,  // alpha = 1.26, daily only
};

// "short", "tall", "fao56", "hargreaves", "priestley-taylor".
std::string_view methodName(Method method) noexcept;

enum class TimeStep : std::uint8_t { daily, hourly };

// --- Atmosphere and humidity. ---

// FAO-56 eq. 7: 101.3 ((293 - 0.0065 z) / 293)^5.26, kPa.
double atmosphericPressure(double elevation) noexcept;
// FAO-56 eq. 8: 0.000665 P, kPa per degree.
double psychrometricConstant(double pressure) noexcept;
// FAO-56 eq. 11: e°(T) = 0.6108 exp(17.27 T / (T + 237.3)), kPa.
double saturationVapourPressure(double T) noexcept;
// FAO-56 eq. 12: (e°(tmax) + e°(tmin)) / 2.
double meanSaturationVapourPressure(double tmax, double tmin) noexcept;

// FAO-56 eq. 13 writes 4098 e°(T) / (T + 237.3)^2; ASCE eq. 5 folds
// 4098 x 0.6108 into 2503. The two differ in the last bits.
enum class SlopeForm : std::uint8_t { fao56, asce };
double saturationSlope(double T, SlopeForm form) noexcept;

// Where ea came from, in the published order of preference.
enum class HumiditySource : std::uint8_t {
  dewPoint,            // e°(tdew)
  specificHumidity,    // q P / (0.622 + 0.378 q)
  rhMaxMin,            // (e°(tmin) RHmax + e°(tmax) RHmin) / 200
  rhMax,               // e°(tmin) RHmax / 100
  rhMean,              // RHmean / 100 es
  relativeHumidity,    // an hour's: e°(T) RH / 100
  minimumTemperature,  // none given: e°(tmin - Ko), FAO-56 chapter 3
  none,                // none given, and no stand-in possible: ea is NaN
  measured,            // the record's own ea, taken before every other input
};

// The humidity inputs of a day, NaN where missing.
struct DailyHumidity {
  double tdew = kMissing;
  double q = kMissing;
  double rhmax = kMissing;
  double rhmin = kMissing;
  double rhmean = kMissing;
};

// Those of an hour.
struct HourlyHumidity {
  double tdew = kMissing;
  double q = kMissing;
  double rh = kMissing;
};

struct VapourPressure {
  double ea = kMissing;
  HumiditySource source = HumiditySource::none;
  // The inputs gave more than es; ea is es.
  bool cappedAtSaturation = false;
};

// ea of a day from the first humidity input given (tdew, q, RHmax with
// RHmin, RHmax, RHmean), each needing its own companions (q needs the
// pressure, the RH forms tmax and tmin). With none of them, e°(tmin - Ko)
// when tmin is given (Ko = dewPointDepression: 0 in humid climates, 2-3
// in arid ones). Example: RHmax 84, RHmin 63 at tmax 21.5, tmin 12.3 gives
// 1.409 kPa, rhMaxMin.
VapourPressure actualVapourPressure(const DailyHumidity& humidity, double tmax, double tmin,
                                    double pressure, double dewPointDepression = 0.0) noexcept;
// ea of an hour at T from tdew, then q, then RH.
VapourPressure actualVapourPressure(const HourlyHumidity& humidity, double T,
                                    double pressure) noexcept;

// A measured ea, capped at es like the others (measured source).
VapourPressure measuredVapourPressure(double ea, double es) noexcept;

// FAO-56 eq. 47: uz 4.87 / ln(67.8 zw - 5.42). 3.2 m s-1 at 10 m is 2.39.
double windAt2m(double uz, double zw) noexcept;

// --- Radiation. ---

// FAO-56 eq. 35 (Angstrom): (as + bs n / N) RA.
double solarRadiationFromSunshine(double n, double N, double RA, double as = 0.25,
                                  double bs = 0.50) noexcept;
// FAO-56 eq. 50 (Hargreaves): kRs sqrt(tmax - tmin) RA; kRs 0.16 inland,
// 0.19 on the coast.
double solarRadiationFromTemperature(double tmax, double tmin, double RA,
                                     double kRs = 0.16) noexcept;

enum class ClearSky : std::uint8_t {
  simple,  // FAO-56 eq. 37: (0.75 + 2e-5 z) RA
  full,    // ASCE Appendix D: (Kb + Kd) RA, with the air's water and pressure
};

// FAO-56 eq. 37.
double clearSkyRadiationSimple(double RA, double elevation) noexcept;
// ASCE Appendix D, clean air (Kt = 1): Kb = 0.98 exp(-0.00146 P / sinBeta
// - 0.075 (W / sinBeta)^0.4), W = 0.14 ea P + 2.1, Kd = 0.35 - 0.36 Kb
// for Kb >= 0.15, else 0.18 + 0.82 Kb. sinBeta is taken as given.
double clearSkyRadiationFull(double RA, double pressure, double ea, double sinBeta) noexcept;
// The daily sun angle of Appendix D: sin(0.85 + 0.3 phi sin(2 pi J / 365
// - 1.39) - 0.42 phi^2), phi in radians, not below 0.1.
double dailySinSunAngle(double latitudeRadians, std::int32_t J) noexcept;

// ASCE eq. 18: 1.35 clamp(Rs / Rso, 0.3, 1) - 0.35.
double cloudinessFunction(double RS, double RSO) noexcept;
// FAO-56 eq. 38: (1 - albedo) Rs.
double netShortwave(double RS, double albedo = kAlbedo) noexcept;
// FAO-56 eq. 39: sigma fcd (0.34 - 0.14 sqrt(ea)) ((tmax + 273.16)^4 +
// (tmin + 273.16)^4) / 2.
double netLongwaveDaily(double tmax, double tmin, double ea, double fcd, double sigma) noexcept;
// ASCE eq. 44: sigma fcd (0.34 - 0.14 sqrt(ea)) (T + 273.16)^4.
double netLongwaveHourly(double T, double ea, double fcd, double sigma) noexcept;
// The sigma of a method's source for a time step: ASCE's for short and
// tall, FAO-56's for the others.
double stefanBoltzmann(Method method, TimeStep step) noexcept;
// The slope form of a method's source, likewise.
SlopeForm slopeFormOf(Method method) noexcept;

// Soil heat flux: 0 for a day; for an hour a share of RN, larger at night
// (RN <= 0): 0.1 and 0.5 for the short references (asceShort, fao56), 0.04
// and 0.2 for tall. 0 for the methods without an hourly form.
double soilHeatFlux(double RN, Method method, TimeStep step) noexcept;

// --- Evapotranspiration. ---

// Cn and Cd of the standardized equation (ASCE Table 1; FAO-56 eq. 53
// keeps Cd 0.34 day and night). `daytime` (RN > 0) matters only hourly.
// NaN for hargreaves and priestleyTaylor.
struct Coefficients {
  double Cn = kMissing;
  double Cd = kMissing;
};
Coefficients coefficients(Method method, TimeStep step, bool daytime) noexcept;

// ASCE eq. 1: (0.408 slope (RN - G) + gamma Cn / (T + 273) u2 (es - ea)) /
// (slope + gamma (1 + Cd u2)).
double penmanMonteith(double slope, double RN, double G, double gamma, double T, double u2,
                      double es, double ea, const Coefficients& c) noexcept;
// FAO-56 eq. 52: 0.0023 (Tmean + 17.8) sqrt(tmax - tmin) 0.408 RA.
double hargreaves(double tmax, double tmin, double RA) noexcept;
// alpha slope / (slope + gamma) (RN - G) / lambda.
double priestleyTaylor(double slope, double gamma, double RN, double G,
                       double alpha = kPriestleyTaylorAlpha) noexcept;

// --- A station's days and hours. ---

struct Station {
  float LATITUDE = 0.0f;   // degrees, north positive: the solar library's
  float LONGITUDE = 0.0f;  // degrees, east positive; hours only
  double elevation = 0.0;  // m
};

struct Options {
  Method method = Method::fao56;
  ClearSky clearSky = ClearSky::simple;
  double albedo = kAlbedo;
  double angstromA = 0.25;          // as of eq. 35
  double angstromB = 0.50;          // bs
  double kRs = 0.16;                // of eq. 50
  double dewPointDepression = 0.0;  // Ko, for a day without humidity
  // Fill a missing input as FAO-56 chapter 3 does (Rs from eq. 50, ea from
  // tmin - Ko, 2 m s-1 of wind) and say so in the terms' sources; without
  // it such an input stays missing and so does every term that needs it.
  bool estimate = false;
  // The days' declination and polar policy for RA and N.
  SolarOptions solar{PolarPolicy::clip, Declination::fao56};
};

// Where Rs came from.
enum class RadiationSource : std::uint8_t {
  measured,     // the record's rs
  sunshine,     // eq. 35 from the sunshine hours
  temperature,  // eq. 50 from the temperature range
  none,         // nothing to take it from: NaN
};

// A day's observations; NaN where missing. Without rs, Rs comes from the
// sunshine hours, else (estimating) from tmax - tmin; without wind
// (estimating), 2 m s-1 at 2 m.
// Wind measured at 2 m is u2 itself (eq. 47 there gives 1.0002 uz).
struct DailyRecord {
  double tmax = kMissing;
  double tmin = kMissing;
  DailyHumidity humidity;
  double rs = kMissing;             // MJ m-2 day-1
  double sunshineHours = kMissing;  // n
  double wind = kMissing;           // at windHeight
  double windHeight = 2.0;
  double ea = kMissing;  // measured, kPa: taken before the humidity inputs
};

// Every term of a day.
struct DailyTerms {
  double RA = kMissing;  // the library's binary32, widened
  double N = kMissing;   // daylight hours, likewise
  double tmean = kMissing;
  double pressure = kMissing;
  double gamma = kMissing;
  double es = kMissing;
  double ea = kMissing;
  double slope = kMissing;  // Delta at tmean, in the method's form
  double u2 = kMissing;
  double RS = kMissing;
  double RSO = kMissing;
  double fcd = kMissing;
  double RNS = kMissing;
  double RNL = kMissing;
  double RN = kMissing;
  double G = kMissing;
  double ET = kMissing;  // mm day-1
  HumiditySource humiditySource = HumiditySource::none;
  bool eaCapped = false;
  RadiationSource radiationSource = RadiationSource::none;
  bool windAssumed = false;
};

// The day `day` (a valid date) at the station.
DailyTerms computeDay(const Station& station, const CalendarDay& day, const DailyRecord& record,
                      const Options& options) noexcept;
// The same with the day's RA and N given (MJ m-2 day-1 and hours), J its
// day of the year (for the full clear-sky form).
DailyTerms computeDay(const Station& station, std::int32_t J, float RA, float N,
                      const DailyRecord& record, const Options& options) noexcept;

// An hour's observations; NaN where missing. Without wind (estimating),
// 2 m s-1 at 2 m.
struct HourlyRecord {
  double T = kMissing;
  HourlyHumidity humidity;
  double rs = kMissing;  // MJ m-2 h-1; no stand-in
  double wind = kMissing;
  double windHeight = 2.0;
  double ea = kMissing;  // measured, kPa: taken before the humidity inputs
};

// What one hour hands the next: fcd of the last period whose midpoint had
// the sun at least 0.3 rad high. When the sun is lower or down, Rs / Rso
// says little, so such a period takes this fcd (ASCE eq. 45). 1 (a clear
// sky) before the first such period of a series; a caller starting at
// night may set the value of the evening before.
struct HourlyState {
  double fcd = 1.0;
};

// The sun angle below which an hour takes the carried fcd, rad.
inline constexpr double kLowSunAngle = 0.3;

struct HourlyTerms {
  double RA = kMissing;       // the period's, from computePeriod, widened
  double sinBeta = kMissing;  // the sun's height at the midpoint, not below 0.01
  double pressure = kMissing;
  double gamma = kMissing;
  double es = kMissing;  // e°(T)
  double ea = kMissing;
  double slope = kMissing;
  double u2 = kMissing;
  double RS = kMissing;
  double RSO = kMissing;
  double fcd = kMissing;
  bool fcdCarried = false;  // the sun was low: fcd is the state's
  double RNS = kMissing;
  double RNL = kMissing;
  double RN = kMissing;
  double G = kMissing;
  double ET = kMissing;  // mm h-1; NaN for hargreaves and priestleyTaylor
  HumiditySource humiditySource = HumiditySource::none;
  bool eaCapped = false;
  bool windAssumed = false;
};

// The 60-minute period starting at `start` on the clock utcOffset minutes
// ahead of UTC. `state` is read when the sun is low and updated when it is
// not; pass the same state to the hours of a series in order.
HourlyTerms computeHour(const Station& station, const PeriodStart& start, std::int32_t utcOffset,
                        const HourlyRecord& record, const Options& options,
                        HourlyState& state) noexcept;

// --- Many days of one station. ---

// The inputs, element i of each for days[i]; an empty span is a column
// missing on every day.
struct DailyInputColumns {
  std::span<const double> tmax, tmin, tdew, q, rhmax, rhmin, rhmean, rs, sunshineHours, wind;
  std::span<const double> ea;  // measured, kPa
  double windHeight = 2.0;
};

// The outputs, element i for days[i]; an empty span is not wanted.
struct DailyOutputColumns {
  std::span<double> RA, N, pressure, gamma, es, ea, slope, u2, RS, RSO, fcd, RNS, RNL, RN, G, ET;
  std::span<HumiditySource> humiditySource;
  std::span<RadiationSource> radiationSource;
};

// Every day of `days` (valid dates, any order) at the station, as
// computeDay. False, with nothing written, when a non-empty span's size is
// not days.size().
bool computeDays(const Station& station, std::span<const CalendarDay> days,
                 const DailyInputColumns& in, const Options& options,
                 const DailyOutputColumns& out);

// --- Many hours of one station. ---

struct HourlyInputColumns {
  std::span<const double> T, tdew, q, rh, rs, wind;
  std::span<const double> ea;  // measured, kPa
  double windHeight = 2.0;
};

struct HourlyOutputColumns {
  std::span<double> RA, sinBeta, es, ea, slope, u2, RS, RSO, fcd, RNS, RNL, RN, G, ET;
  std::span<bool> fcdCarried;
  std::span<HumiditySource> humiditySource;
};

// The 60-minute periods starting at `starts`, in the order given, as
// computeHour with one state carried from each to the next: give them in
// time order for the low-sun fcd to mean what ASCE means. `state` ends as
// the last period left it. False, with nothing written and `state` as it
// was, when a non-empty span's size is not starts.size().
bool computeHours(const Station& station, std::span<const PeriodStart> starts,
                  std::int32_t utcOffset, const HourlyInputColumns& in, const Options& options,
                  HourlyState& state, const HourlyOutputColumns& out);

}  // namespace vexlo::et
