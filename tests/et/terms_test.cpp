// The single terms: the published constants, the order in which humidity
// inputs are taken, and each equation against its printed form.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "et/elementary.h"
#include "vexlo/et.h"

namespace vexlo::et {
namespace {

// The daytime flag matters in just one case here: an hourly step of a standardized reference. Cn
// stays the same by day and night, and only Cd moves, for example from 0.24 to 0.96 for the short
// reference.
TEST(StandardizedConstants, AreThoseOfTheTable) {
  struct Row {
    Method method;
    TimeStep step;
    bool daytime;
    double Cn, Cd;
  };
  // The daily rows come in pairs that differ in the flag alone, so a daily lookup that started to
  // depend on it would fail. FAO-56's hourly pair keeps 0.34 on both sides, unlike the
  // standardized short reference with the same Cn of 37.
  const std::vector<Row> rows = {
      {Method::asceShort, TimeStep::daily, true, 900, 0.34},
      {Method::asceShort, TimeStep::daily, false, 900, 0.34},
      {Method::asceTall, TimeStep::daily, true, 1600, 0.38},
      {Method::asceTall, TimeStep::daily, false, 1600, 0.38},
      {Method::asceShort, TimeStep::hourly, true, 37, 0.24},
      {Method::asceShort, TimeStep::hourly, false, 37, 0.96},
      {Method::asceTall, TimeStep::hourly, true, 66, 0.25},
      {Method::asceTall, TimeStep::hourly, false, 66, 1.7},
      {Method::fao56, TimeStep::daily, true, 900, 0.34},
      {Method::fao56, TimeStep::hourly, true, 37, 0.34},
      {Method::fao56, TimeStep::hourly, false, 37, 0.34},
  };
  for (const Row& row : rows) {
    const Coefficients c = coefficients(row.method, row.step, row.daytime);
    EXPECT_EQ(c.Cn, row.Cn) << methodName(row.method) << " " << int(row.step) << row.daytime;
    EXPECT_EQ(c.Cd, row.Cd) << methodName(row.method) << " " << int(row.step) << row.daytime;
  }
  // Hargreaves has no numerator constant, and NaN says so where a zero would pass for a usable
  // value. The check goes through isnan because NaN compares unequal even to itself.
  EXPECT_TRUE(std::isnan(coefficients(Method::hargreaves, TimeStep::daily, true).Cn));
}

// No daytime flag is passed to soilHeatFlux: the sign of the net radiation picks the factor. For
// the short reference 2.0 gives 0.1 x 2.0 = 0.2, and -0.2 gives 0.5 x -0.2 = -0.1.
TEST(StandardizedConstants, SoilHeatFluxAndSigmaFollowTheMethod) {
  struct Row {
    Method method;
    double day, night;
  };
  for (const Row& row : std::vector<Row>{{Method::asceShort, 0.1, 0.5},
                                         {Method::fao56, 0.1, 0.5},
                                         {Method::asceTall, 0.04, 0.2}}) {
    EXPECT_EQ(soilHeatFlux(2.0, row.method, TimeStep::hourly), row.day * 2.0);
    EXPECT_EQ(soilHeatFlux(-0.2, row.method, TimeStep::hourly), row.night * -0.2);
    // Zero net radiation gives zero under either factor, so this does not settle which side of the
    // day zero belongs to.
    EXPECT_EQ(soilHeatFlux(0.0, row.method, TimeStep::hourly), 0.0);
    // At a daily step G is zero for each of these methods, however large the net radiation.
    EXPECT_EQ(soilHeatFlux(13.0, row.method, TimeStep::daily), 0.0);
  }
  EXPECT_EQ(stefanBoltzmann(Method::asceShort, TimeStep::daily), 4.901e-9);
  EXPECT_EQ(stefanBoltzmann(Method::asceTall, TimeStep::hourly), 2.042e-10);
  EXPECT_EQ(stefanBoltzmann(Method::fao56, TimeStep::daily), 4.903e-9);
  EXPECT_EQ(stefanBoltzmann(Method::fao56, TimeStep::hourly), 2.043e-10);
  EXPECT_EQ(methodName(Method::asceShort), "short");
  EXPECT_EQ(methodName(Method::priestleyTaylor), "priestley-taylor");
}

TEST(Terms, MatchTheirPublishedForms) {
  // Eq. 7 at sea level is its constant; eq. 37 at 100 m is 0.752 Ra.
  EXPECT_EQ(atmosphericPressure(0), 101.3);
  // Compared to within a few units in the last place, since a factor built from the elevation,
  // 0.75 + 0.00002 x 100, need not be the same binary64 as the literal 0.752.
  EXPECT_DOUBLE_EQ(clearSkyRadiationSimple(41.09, 100), 0.752 * 41.09);
  EXPECT_EQ(psychrometricConstant(100.0), 0.000665 * 100.0);
  // At 0 °C the exponent is zero, which leaves the leading constant with no rounding to allow for.
  EXPECT_EQ(saturationVapourPressure(0), 0.6108);
  // Example 18's e°(Tmax) and e°(Tmin) average to its es of 1.997.
  EXPECT_NEAR(meanSaturationVapourPressure(21.5, 12.3), 1.997, 0.0005);
  // The two slope forms agree to the rounding of 4098 x 0.6108 = 2503.0584.
  for (const double T : {-10.0, 0.0, 16.9, 38.0}) {
    const double fao = saturationSlope(T, SlopeForm::fao56);
    const double asce = saturationSlope(T, SlopeForm::asce);
    // The exponential and the squared denominator cancel in the ratio, so one expected value,
    // about 0.999977, holds at each temperature.
    EXPECT_NEAR(asce / fao, 2503.0 / 2503.0584, 1e-12) << T;
    // Guards the choice of form: if both names led to the same constant, the results would be
    // equal.
    EXPECT_NE(asce, fao) << T;
  }
  // Example 18: 10 km/h at 10 m.
  EXPECT_NEAR(windAt2m(10 / 3.6, 10), 2.078, 0.0005);
  // Eq. 35 and eq. 50 as printed.
  EXPECT_EQ(solarRadiationFromSunshine(7.1, 10.9, 25.1), (0.25 + 0.50 * 7.1 / 10.9) * 25.1);
  // The range 30 - 14 has the exact root 4, so the default coefficient gives 0.16 x 4 x 40 = 25.6.
  // The next check passes 0.19 in its place.
  EXPECT_EQ(solarRadiationFromTemperature(30, 14, 40), 0.16 * 4.0 * 40);
  EXPECT_EQ(solarRadiationFromTemperature(30, 14, 40, 0.19), 0.19 * 4.0 * 40);
  EXPECT_EQ(netShortwave(22.07), (1 - 0.23) * 22.07);
}

// Rs/Rso is held between 0.3 and 1 before the line is applied. 1/20 is raised to 0.3 and gives
// 0.055, 25/20 is lowered to 1 and gives 1.0, while 10/20 passes unchanged and gives 0.325.
TEST(Terms, CloudinessIsClampedToItsRange) {
  struct Row {
    double RS, RSO, fcd;
  };
  for (const Row& row : std::vector<Row>{
           {10, 20, 1.35 * 0.5 - 0.35}, {1, 20, 1.35 * 0.3 - 0.35}, {25, 20, 1.0}, {20, 20, 1.0}}) {
    EXPECT_DOUBLE_EQ(cloudinessFunction(row.RS, row.RSO), row.fcd) << row.RS;
  }
  // With no clear-sky radiation the ratio is undefined, and NaN comes back instead of a clamped
  // figure. Hours with a low sun therefore need an fcd from elsewhere, which computeHour takes
  // from HourlyState.
  EXPECT_TRUE(std::isnan(cloudinessFunction(0, 0)));
}

TEST(Terms, FullClearSkyFollowsAppendixD) {
  // Kb below and above 0.15 take the two forms of Kd.
  for (const double sinBeta : {0.01, 0.05, 0.3, 0.9}) {
    const double P = 101.2, ea = 2.0;
    const double W = 0.14 * ea * P + 2.1;
    // The library's own e^x and x^y: the terms' bits are theirs.
    const double Kb = 0.98 * exponential(-0.00146 * P / sinBeta - 0.075 * power(W / sinBeta, 0.4));
    // The two forms do not meet at the threshold: at Kb = 0.15 the first gives 0.296 and the
    // second 0.303, so the side that equality falls on matters. Sines of 0.01 and 0.05 land below
    // it, 0.3 and 0.9 above.
    const double Kd = Kb >= 0.15 ? 0.35 - 0.36 * Kb : 0.18 + 0.82 * Kb;
    EXPECT_EQ(clearSkyRadiationFull(3.0, P, ea, sinBeta), (Kb + Kd) * 3.0) << sinBeta;
  }
  // The daily sun angle is kept at 0.1 or more (the polar winter).
  EXPECT_EQ(dailySinSunAngle(80 * 3.141592653589793 / 180, 355), 0.1);
  EXPECT_GT(dailySinSunAngle(0.0, 172), 0.1);
}

TEST(Terms, NetLongwaveFollowsEquations39And44) {
  const double s = 4.903e-9;
  // The fourth powers are averaged, not the temperatures, and they need kelvins, hence the 273.16.
  // The result is near 3.6, where a tolerance of 1e-15 is only about two units in the last place.
  const double k = std::pow(21.5 + 273.16, 4), m = std::pow(12.3 + 273.16, 4);
  EXPECT_NEAR(netLongwaveDaily(21.5, 12.3, 1.409, 0.6, s),
              s * 0.6 * (0.34 - 0.14 * std::sqrt(1.409)) * (k + m) / 2, 1e-15);
  EXPECT_NEAR(netLongwaveHourly(38, 3.445, 0.9, 2.043e-10),
              2.043e-10 * 0.9 * (0.34 - 0.14 * std::sqrt(3.445)) * std::pow(311.16, 4), 1e-15);
}

// The humidity inputs, taken in FAO-56's order of preference: each row
// gives the inputs present and the source that must be chosen.
TEST(VapourPressure, DailyInputsAreTakenInOrderOfPreference) {
  const double tmax = 25, tmin = 15, P = 100;
  const double eMax = saturationVapourPressure(tmax), eMin = saturationVapourPressure(tmin);
  struct Row {
    std::string name;
    DailyHumidity humidity;
    HumiditySource source;
    double ea;
  };
  const double q = 0.009;
  // The braces fill DailyHumidity by position: tdew, q, rhmax, rhmin, rhmean. Reordering its
  // fields would shift these values without a compile error. Going down the rows, preferred inputs
  // are withdrawn so that the next usable source shows.
  const std::vector<Row> rows = {
      {"all", {12, q, 80, 50, 60}, HumiditySource::dewPoint, saturationVapourPressure(12)},
      {"no tdew",
       {kMissing, q, 80, 50, 60},
       HumiditySource::specificHumidity,
       q * P / (0.622 + 0.378 * q)},
      {"rh max and min",
       {kMissing, kMissing, 80, 50, 60},
       HumiditySource::rhMaxMin,
       (eMin * 80 + eMax * 50) / 200},
      {"rh max", {kMissing, kMissing, 80, kMissing, 60}, HumiditySource::rhMax, eMin * 80 / 100},
      {"rh min alone is rhmean's turn",
       {kMissing, kMissing, kMissing, 50, 60},
       HumiditySource::rhMean,
       60.0 / 100 * (eMax + eMin) / 2},
      {"rh mean",
       {kMissing, kMissing, kMissing, kMissing, 60},
       HumiditySource::rhMean,
       60.0 / 100 * (eMax + eMin) / 2},
      {"none", {}, HumiditySource::minimumTemperature, eMin},
  };
  // The last row falls back to tmin without being asked to estimate, whereas computeDay reports no
  // source for the same gap unless options.estimate is set.
  for (const Row& row : rows) {
    const VapourPressure v = actualVapourPressure(row.humidity, tmax, tmin, P);
    EXPECT_EQ(v.source, row.source) << row.name;
    EXPECT_DOUBLE_EQ(v.ea, row.ea) << row.name;
    EXPECT_FALSE(v.cappedAtSaturation) << row.name;
  }
  // Example 18's RH pair.
  EXPECT_NEAR(
      actualVapourPressure(DailyHumidity{kMissing, kMissing, 84, 63, kMissing}, 21.5, 12.3, P).ea,
      1.409, 0.0005);
  // An arid station's Ko.
  EXPECT_EQ(actualVapourPressure(DailyHumidity{}, tmax, tmin, P, 2.0).ea,
            saturationVapourPressure(13));
  // Without a pressure, q cannot be used.
  EXPECT_EQ(
      actualVapourPressure(DailyHumidity{kMissing, q, kMissing, kMissing, 60}, tmax, tmin, kMissing)
          .source,
      HumiditySource::rhMean);
  // Without tmin either, nothing.
  EXPECT_EQ(actualVapourPressure(DailyHumidity{}, kMissing, kMissing, P).source,
            HumiditySource::none);
}

// An hour has no minimum temperature to fall back on, so empty inputs end in no source and a
// missing ea.
TEST(VapourPressure, HourlyInputsAreTakenInOrderOfPreference) {
  const double T = 38, P = 101.2, q = 0.02;
  struct Row {
    HourlyHumidity humidity;
    HumiditySource source;
    double ea;
  };
  for (const Row& row : std::vector<Row>{
           {{20, q, 52}, HumiditySource::dewPoint, saturationVapourPressure(20)},
           {{kMissing, q, 52}, HumiditySource::specificHumidity, q * P / (0.622 + 0.378 * q)},
           {{kMissing, kMissing, 52},
            HumiditySource::relativeHumidity,
            saturationVapourPressure(T) * 52 / 100},
           {{}, HumiditySource::none, kMissing}}) {
    const VapourPressure v = actualVapourPressure(row.humidity, T, P);
    EXPECT_EQ(v.source, row.source) << int(row.source);
    if (std::isnan(row.ea))
      EXPECT_TRUE(std::isnan(v.ea));
    else
      EXPECT_DOUBLE_EQ(v.ea, row.ea) << int(row.source);
  }
}

// An ea above es is taken as es and flagged, whichever input gave it.
TEST(VapourPressure, AboveSaturationIsCappedAndFlagged) {
  const double tmax = 20, tmin = 10, P = 100;
  // The ceiling is the mean of the two extremes' pressures, about 1.78 kPa here, not the one at
  // tmax. A dew point of 19 is below tmax yet gives about 2.20, so it is capped.
  const double es = meanSaturationVapourPressure(tmax, tmin);
  for (const DailyHumidity& h : {DailyHumidity{19, kMissing, kMissing, kMissing, kMissing},
                                 DailyHumidity{kMissing, 0.03, kMissing, kMissing, kMissing},
                                 DailyHumidity{kMissing, kMissing, 105, 103, kMissing},
                                 DailyHumidity{kMissing, kMissing, kMissing, kMissing, 104}}) {
    const VapourPressure v = actualVapourPressure(h, tmax, tmin, P);
    EXPECT_TRUE(v.cappedAtSaturation) << int(v.source);
    EXPECT_EQ(v.ea, es) << int(v.source);
  }
  const VapourPressure hour = actualVapourPressure(HourlyHumidity{kMissing, kMissing, 101}, 30, P);
  EXPECT_TRUE(hour.cappedAtSaturation);
  EXPECT_EQ(hour.ea, saturationVapourPressure(30));
  // At saturation exactly, no flag.
  EXPECT_FALSE(
      actualVapourPressure(HourlyHumidity{kMissing, kMissing, 100}, 30, P).cappedAtSaturation);
}

// Hargreaves and Priestley-Taylor against a direct binary64 evaluation of
// their printed equations, over a few days.
TEST(Methods, HargreavesAndPriestleyTaylorAreTheirEquations) {
  struct Row {
    double tmax, tmin, RA;
  };
  for (const Row& r :
       std::vector<Row>{{21.5, 12.3, 41.09}, {35, 18, 38.2}, {5, -3, 8.1}, {30, 29.9, 25}}) {
    const double direct =
        0.0023 * ((r.tmax + r.tmin) / 2 + 17.8) * std::sqrt(r.tmax - r.tmin) * 0.408 * r.RA;
    // The tolerance scales with the expected value, which must stay positive: a row with a mean at
    // or below -17.8 °C would leave no usable margin.
    EXPECT_NEAR(hargreaves(r.tmax, r.tmin, r.RA), direct, 1e-14 * direct) << r.tmax;
    const double tmean = (r.tmax + r.tmin) / 2;
    // The same slope goes to the library call and to the direct formula, so this checks the
    // combining equation and not saturationSlope.
    const double slope =
        4098 * (0.6108 * std::exp(17.27 * tmean / (tmean + 237.3))) / std::pow(tmean + 237.3, 2);
    const double gamma = 0.000665 * 100.1, RN = 0.5 * r.RA;
    // Dividing by 2.45 is not interchangeable with the 0.408 used for Hargreaves: 1/2.45 is about
    // 0.40816, far outside a relative 1e-14.
    const double pt = 1.26 * slope / (slope + gamma) * (RN - 0) / 2.45;
    EXPECT_NEAR(priestleyTaylor(slope, gamma, RN, 0), pt, 1e-14 * pt) << r.tmax;
  }
}

}  // namespace
}  // namespace vexlo::et
