// FAO-56's worked examples, figure by figure at the precision the book
// prints: a figure matches when the computed value rounds to it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "et/elementary.h"
#include "vexlo/et.h"

namespace vexlo::et {
namespace {

struct Figure {
  std::string name;
  double computed;
  double printed;
  int decimals;
};

void expectPrinted(const std::vector<Figure>& figures) {
  for (const Figure& f : figures)
    EXPECT_LE(std::fabs(f.computed - f.printed), 0.5 * std::pow(10.0, -f.decimals) * (1 + 1e-9))
        << f.name << " computed " << f.computed << ", printed " << f.printed;
}

// Equal, or both missing.
bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Example 18: Brussels, 6 July, 50°48'N, 100 m.
DailyRecord brusselsSixthOfJuly() {
  DailyRecord d;
  d.tmax = 21.5;
  d.tmin = 12.3;
  d.humidity.rhmax = 84;
  d.humidity.rhmin = 63;
  d.wind = 10.0 / 3.6;  // 10 km/h
  d.windHeight = 10;
  d.sunshineHours = 9.25;
  return d;
}
const Station kBrussels{50.8f, 4.35f, 100};
const CalendarDay kSixthOfJuly{2023, 187};

TEST(DailyExamples, BrusselsMatchesExample18FigureByFigure) {
  const DailyTerms t = computeDay(kBrussels, kSixthOfJuly, brusselsSixthOfJuly(), Options{});
  expectPrinted({
      {"u2", t.u2, 2.078, 3},
      {"es", t.es, 1.997, 3},
      {"ea", t.ea, 1.409, 3},
      {"Ra", t.RA, 41.09, 2},
      {"N", t.N, 16.1, 1},
      {"Rs", t.RS, 22.07, 2},
      {"Rso", t.RSO, 30.90, 2},
      // Rnl = Rns - Rn of the printed Rs and Rn.
      {"Rnl", t.RNL, (1 - 0.23) * 22.07 - 13.28, 2},
      {"Rn", t.RN, 13.28, 2},
      {"ET0", t.ET, 3.9, 1},
  });
  EXPECT_EQ(t.humiditySource, HumiditySource::rhMaxMin);
  EXPECT_EQ(t.radiationSource, RadiationSource::sunshine);
  EXPECT_FALSE(t.windAssumed);
  EXPECT_FALSE(t.eaCapped);
  EXPECT_EQ(t.G, 0.0);
}

TEST(DailyExamples, RioMatchesExample10) {
  DailyRecord d;
  d.sunshineHours = 7.1;
  const DailyTerms t = computeDay({-22.9f, -43.2f, 0}, {2023, 135}, d, Options{});
  expectPrinted({{"Rs", t.RS, 14.5, 1}});
}

// RA and N are the solar library's binary32 values for the date, with
// FAO-56's declination unless asked otherwise.
TEST(DailyExamples, RaAndNAreTheSolarLibrarysValues) {
  for (const Declination declination : {Declination::fao56, Declination::cooper}) {
    Options options;
    options.solar.declination = declination;
    SolarCalendarYear year =
        computeCalendarYear(kBrussels.LATITUDE, 2023, SolarOptions{PolarPolicy::clip, declination});
    const DailyTerms t = computeDay(kBrussels, kSixthOfJuly, brusselsSixthOfJuly(), options);
    EXPECT_EQ(t.RA, static_cast<double>(year.RA[186]));
    EXPECT_EQ(t.N, static_cast<double>(year.H[186]));
  }
}

// The methods on the same day: the standardized short reference differs
// from FAO-56 only in the slope's form and sigma; each method against its
// equation on the day's terms.
TEST(DailyExamples, EachMethodIsItsEquationOnTheDaysTerms) {
  const DailyRecord d = brusselsSixthOfJuly();
  for (const Method method : {Method::asceShort, Method::asceTall, Method::fao56,
                              Method::hargreaves, Method::priestleyTaylor}) {
    Options options;
    options.method = method;
    const DailyTerms t = computeDay(kBrussels, kSixthOfJuly, d, options);
    double expected = 0;
    switch (method) {
      case Method::asceShort:
      case Method::asceTall:
      case Method::fao56: {
        const Coefficients c = coefficients(method, TimeStep::daily, true);
        expected = (0.408 * t.slope * (t.RN - t.G) +
                    t.gamma * c.Cn / (t.tmean + 273) * t.u2 * (t.es - t.ea)) /
                   (t.slope + t.gamma * (1 + c.Cd * t.u2));
        break;
      }
      case Method::hargreaves:
        expected = 0.0023 * (t.tmean + 17.8) * std::sqrt(d.tmax - d.tmin) * 0.408 * t.RA;
        break;
      case Method::priestleyTaylor:
        expected = 1.26 * t.slope / (t.slope + t.gamma) * (t.RN - t.G) / 2.45;
        break;
    }
    EXPECT_NEAR(t.ET, expected, 1e-12 * expected) << methodName(method);
    // The slope and sigma of the method's own source.
    const bool asce = method == Method::asceShort || method == Method::asceTall;
    EXPECT_EQ(t.slope, saturationSlope(t.tmean, asce ? SlopeForm::asce : SlopeForm::fao56));
    EXPECT_EQ(t.RNL, netLongwaveDaily(d.tmax, d.tmin, t.ea, t.fcd,
                                      asce ? kSigmaDailyAsce : kSigmaDailyFao56));
  }
}

TEST(DailyExamples, MissingInputsTakeThePublishedStandInsWhenEstimating) {
  DailyRecord d;
  d.tmax = 30;
  d.tmin = 14;
  Options estimating;
  estimating.estimate = true;
  const DailyTerms t = computeDay(kBrussels, kSixthOfJuly, d, estimating);
  EXPECT_TRUE(t.windAssumed);
  EXPECT_EQ(t.u2, 2.0);
  EXPECT_EQ(t.radiationSource, RadiationSource::temperature);
  EXPECT_EQ(t.RS, 0.16 * std::sqrt(16.0) * t.RA);
  EXPECT_EQ(t.humiditySource, HumiditySource::minimumTemperature);
  EXPECT_EQ(t.ea, saturationVapourPressure(14));
  EXPECT_FALSE(std::isnan(t.ET));

  // Nothing at all: no temperatures, so no ET.
  const DailyTerms empty = computeDay(kBrussels, kSixthOfJuly, DailyRecord{}, estimating);
  EXPECT_EQ(empty.humiditySource, HumiditySource::none);
  EXPECT_EQ(empty.radiationSource, RadiationSource::none);
  EXPECT_TRUE(std::isnan(empty.ET));
}

TEST(DailyExamples, MissingInputsStayMissingUnlessEstimating) {
  DailyRecord d;
  d.tmax = 30;
  d.tmin = 14;
  for (Method method : {Method::asceShort, Method::fao56, Method::priestleyTaylor}) {
    Options options;
    options.method = method;
    const DailyTerms t = computeDay(kBrussels, kSixthOfJuly, d, options);
    EXPECT_FALSE(t.windAssumed);
    EXPECT_TRUE(std::isnan(t.u2));
    EXPECT_EQ(t.radiationSource, RadiationSource::none);
    EXPECT_EQ(t.humiditySource, HumiditySource::none);
    EXPECT_TRUE(std::isnan(t.ea));
    EXPECT_TRUE(std::isnan(t.ET)) << methodName(method);
  }
  // Hargreaves needs the temperatures alone.
  Options hargreaves;
  hargreaves.method = Method::hargreaves;
  EXPECT_FALSE(std::isnan(computeDay(kBrussels, kSixthOfJuly, d, hargreaves).ET));
  // Sunshine hours are a measurement, not an estimate: Rs from eq. 35.
  d.sunshineHours = 9.25;
  EXPECT_EQ(computeDay(kBrussels, kSixthOfJuly, d, Options{}).radiationSource,
            RadiationSource::sunshine);
}

TEST(DailyExamples, MeasuredVapourPressureComesFirstAndIsCapped) {
  DailyRecord d = brusselsSixthOfJuly();
  d.humidity.tdew = 10.0;
  d.ea = 1.2;
  const DailyTerms t = computeDay(kBrussels, kSixthOfJuly, d, Options{});
  EXPECT_EQ(t.humiditySource, HumiditySource::measured);
  EXPECT_EQ(t.ea, 1.2);
  EXPECT_FALSE(t.eaCapped);
  d.ea = 5.0;  // above es at these temperatures
  const DailyTerms capped = computeDay(kBrussels, kSixthOfJuly, d, Options{});
  EXPECT_TRUE(capped.eaCapped);
  EXPECT_EQ(capped.ea, capped.es);

  HourlyRecord h;
  h.T = 20.0;
  h.humidity.rh = 50;
  h.ea = 1.0;
  HourlyState state;
  const HourlyTerms hour = computeHour(kBrussels, {kSixthOfJuly, 12 * 60}, 0, h, Options{}, state);
  EXPECT_EQ(hour.humiditySource, HumiditySource::measured);
  EXPECT_EQ(hour.ea, 1.0);
}

TEST(DailyExamples, MeasuredRsIsTakenOverSunshine) {
  DailyRecord d = brusselsSixthOfJuly();
  d.rs = 20.0;
  const DailyTerms t = computeDay(kBrussels, kSixthOfJuly, d, Options{});
  EXPECT_EQ(t.RS, 20.0);
  EXPECT_EQ(t.radiationSource, RadiationSource::measured);
}

TEST(DailyExamples, FullClearSkyFormUsesTheDaysSunAngle) {
  Options options;
  options.clearSky = ClearSky::full;
  const DailyTerms t = computeDay(kBrussels, kSixthOfJuly, brusselsSixthOfJuly(), options);
  const double phi = static_cast<double>(kBrussels.LATITUDE) * 3.141592653589793 / 180;
  EXPECT_EQ(t.RSO, clearSkyRadiationFull(t.RA, t.pressure, t.ea, dailySinSunAngle(phi, 187)));
  // A clean, dry-ish summer sky lets through a little less than the simple 0.752.
  EXPECT_GT(t.RSO / t.RA, 0.70);
  EXPECT_LT(t.RSO / t.RA, 0.752);
}

// Example 19: N'Diaye, Senegal, 16°13'N, 16°15'W, 8 m, 1 October; the clock
// is one hour behind UTC.
const Station kNDiaye{16.0f + 13.0f / 60.0f, -16.25f, 8};
constexpr std::int32_t kNDiayeClock = -60;

TEST(HourlyExamples, NDiayeMatchesExample19) {
  HourlyState state;
  HourlyRecord afternoon;
  afternoon.T = 38;
  afternoon.humidity.rh = 52;
  afternoon.wind = 3.3;
  afternoon.rs = 2.450;
  const HourlyTerms day =
      computeHour(kNDiaye, {{2023, 274}, 14 * 60}, kNDiayeClock, afternoon, Options{}, state);
  expectPrinted({
      {"Ra 14-15", day.RA, 3.543, 3},
      {"Rn 14-15", day.RN, 1.749, 3},
      {"ET0 14-15", day.ET, 0.63, 2},
  });
  EXPECT_FALSE(day.fcdCarried);
  EXPECT_EQ(state.fcd, day.fcd);
  EXPECT_EQ(day.G, 0.1 * day.RN);

  // The night hour takes Rs/Rso = 0.8 from the hours before sunset.
  state.fcd = 1.35 * 0.8 - 0.35;
  HourlyRecord night;
  night.T = 28;
  night.humidity.rh = 90;
  night.wind = 1.9;
  night.rs = 0;
  const HourlyTerms dark =
      computeHour(kNDiaye, {{2023, 274}, 2 * 60}, kNDiayeClock, night, Options{}, state);
  expectPrinted({
      {"Rn 02-03", dark.RN, -0.100, 3},
      {"ET0 02-03", dark.ET, 0.0, 1},
  });
  EXPECT_TRUE(dark.fcdCarried);
  EXPECT_EQ(dark.RA, 0.0);
  EXPECT_EQ(dark.G, 0.5 * dark.RN);
  EXPECT_EQ(state.fcd, 1.35 * 0.8 - 0.35);
}

// The hour's RA is computePeriod's for the same clock.
TEST(HourlyExamples, RaIsTheSolarLibrarysPeriod) {
  HourlyState state;
  HourlyRecord r;
  r.T = 30;
  r.rs = 1.0;
  const PeriodStart start{{2023, 274}, 9 * 60};
  PeriodOptions periodOptions;
  periodOptions.solar.declination = Declination::fao56;
  periodOptions.utcOffset = kNDiayeClock;
  const PeriodValues period =
      computePeriod(kNDiaye.LATITUDE, kNDiaye.LONGITUDE, start, periodOptions);
  const HourlyTerms t = computeHour(kNDiaye, start, kNDiayeClock, r, Options{}, state);
  EXPECT_EQ(t.RA, static_cast<double>(period.RA));
}

// Through a day: the carried fcd is 1 before the first hour with the sun
// 0.3 rad high, then that of the last such hour.
TEST(HourlyExamples, LowSunHoursCarryTheLastHighSunFcd) {
  HourlyState state;
  Options options;
  options.method = Method::asceShort;
  double lastHigh = 1.0;
  bool sawHigh = false;
  bool sawCarriedAfterHigh = false;
  for (std::int32_t hour = 0; hour < 24; ++hour) {
    HourlyRecord r;
    r.T = 25;
    r.humidity.rh = 60;
    r.wind = 2;
    HourlyState probe;
    const HourlyTerms clear =
        computeHour(kNDiaye, {{2023, 274}, hour * 60}, kNDiayeClock, r, options, probe);
    r.rs = 0.6 * clear.RSO;  // a cloudy day: Rs/Rso 0.6
    const double before = state.fcd;
    const HourlyTerms t =
        computeHour(kNDiaye, {{2023, 274}, hour * 60}, kNDiayeClock, r, options, state);
    const bool high = arcSine(t.sinBeta) >= kLowSunAngle;
    EXPECT_EQ(t.fcdCarried, !high) << hour;
    if (high) {
      EXPECT_NEAR(t.fcd, 1.35 * 0.6 - 0.35, 1e-12) << hour;
      lastHigh = t.fcd;
      sawHigh = true;
    } else {
      EXPECT_EQ(t.fcd, before) << hour;
      EXPECT_EQ(t.fcd, lastHigh) << hour;
      sawCarriedAfterHigh |= sawHigh;
    }
    // The short reference's G, day or night by the sign of Rn.
    EXPECT_EQ(t.G, (t.RN > 0 ? 0.1 : 0.5) * t.RN) << hour;
  }
  EXPECT_TRUE(sawHigh);
  EXPECT_TRUE(sawCarriedAfterHigh);
}

// The hourly columns are computeHour over the periods in order, one state
// carried through: a day of N'Diaye with a cloudy afternoon.
TEST(HourlyColumns, AgreeWithComputeHourInOrder) {
  std::vector<PeriodStart> starts;
  std::vector<double> T, rh, rs, wind;
  for (std::int32_t hour = 0; hour < 24; ++hour) {
    starts.push_back({{2023, 274}, hour * 60});
    T.push_back(25 + 10 * std::sin((hour - 8) * 3.141592653589793 / 12));
    rh.push_back(hour % 5 == 0 ? kMissing : 70 - hour);
    rs.push_back(hour < 7 || hour > 18 ? 0.0 : (hour > 14 ? 0.8 : 2.2));
    wind.push_back(hour == 3 ? kMissing : 2.5);
  }
  HourlyInputColumns in;
  in.T = T;
  in.rh = rh;
  in.rs = rs;
  in.wind = wind;
  in.windHeight = 10;
  const std::size_t n = starts.size();
  std::vector<double> ET(n), fcd(n), RA(n);
  std::unique_ptr<bool[]> carried(new bool[n]);
  HourlyOutputColumns out;
  out.ET = ET;
  out.fcd = fcd;
  out.RA = RA;
  out.fcdCarried = std::span(carried.get(), n);
  for (const Method method : {Method::fao56, Method::asceShort, Method::asceTall}) {
    Options options;
    options.method = method;
    options.estimate = true;  // hour 3's wind
    HourlyState columnState{0.5};
    ASSERT_TRUE(computeHours(kNDiaye, starts, kNDiayeClock, in, options, columnState, out));
    HourlyState state{0.5};
    for (std::size_t i = 0; i < n; ++i) {
      HourlyRecord r;
      r.T = T[i];
      r.humidity.rh = rh[i];
      r.rs = rs[i];
      r.wind = wind[i];
      r.windHeight = 10;
      const HourlyTerms t = computeHour(kNDiaye, starts[i], kNDiayeClock, r, options, state);
      EXPECT_TRUE(same(ET[i], t.ET)) << i << ": " << ET[i] << " " << t.ET;
      // An hour has no stand-in for its humidity.
      EXPECT_EQ(std::isnan(t.ET), std::isnan(rh[i])) << i;
      EXPECT_EQ(fcd[i], t.fcd) << i;
      EXPECT_EQ(RA[i], t.RA) << i;
      EXPECT_EQ(carried[i], t.fcdCarried) << i;
    }
    EXPECT_EQ(columnState.fcd, state.fcd);
    // The evening hours carry the last high-sun hour's fcd, not the state
    // given; the morning's low-sun hours carry the state given.
    std::size_t lastHigh = n;
    for (std::size_t i = 0; i < n; ++i)
      if (!carried[i]) lastHigh = i;
    ASSERT_LT(lastHigh, n - 1);
    EXPECT_TRUE(carried[n - 1]);
    EXPECT_EQ(fcd[n - 1], fcd[lastHigh]);
    EXPECT_NE(fcd[n - 1], 0.5);
    EXPECT_TRUE(carried[0]);
    EXPECT_EQ(fcd[0], 0.5);
  }
  // Columns of another length leave the state alone.
  HourlyState untouched{0.7};
  in.rs = std::span(rs).first(3);
  EXPECT_FALSE(computeHours(kNDiaye, starts, kNDiayeClock, in, Options{}, untouched, out));
  EXPECT_EQ(untouched.fcd, 0.7);
}

// The column form gives computeDay's terms for each day, in any order.
TEST(DailyColumns, AgreeWithComputeDay) {
  const std::vector<CalendarDay> days = {{2023, 187}, {2024, 60}, {2023, 1}, {2023, 187}};
  const std::vector<double> tmax = {21.5, 12, 5, 30};
  const std::vector<double> tmin = {12.3, 3, -2, 18};
  const std::vector<double> rhmax = {84, kMissing, kMissing, 95};
  const std::vector<double> rhmin = {63, kMissing, kMissing, kMissing};
  const std::vector<double> tdew = {kMissing, 1.5, kMissing, kMissing};
  const std::vector<double> sun = {9.25, kMissing, 3, kMissing};
  const std::vector<double> wind = {10 / 3.6, 5, kMissing, 2};
  DailyInputColumns in;
  in.tmax = tmax;
  in.tmin = tmin;
  in.rhmax = rhmax;
  in.rhmin = rhmin;
  in.tdew = tdew;
  in.sunshineHours = sun;
  in.wind = wind;
  in.windHeight = 10;
  std::vector<double> ET(days.size()), RN(days.size()), ea(days.size()), RA(days.size());
  std::vector<HumiditySource> source(days.size());
  DailyOutputColumns out;
  out.ET = ET;
  out.RN = RN;
  out.ea = ea;
  out.RA = RA;
  out.humiditySource = source;
  for (const Method method : {Method::fao56, Method::asceTall, Method::hargreaves}) {
    Options options;
    options.method = method;
    options.estimate = true;  // the third day has neither humidity nor wind
    ASSERT_TRUE(computeDays(kBrussels, days, in, options, out));
    for (std::size_t i = 0; i < days.size(); ++i) {
      DailyRecord r;
      r.tmax = tmax[i];
      r.tmin = tmin[i];
      r.humidity.rhmax = rhmax[i];
      r.humidity.rhmin = rhmin[i];
      r.humidity.tdew = tdew[i];
      r.sunshineHours = sun[i];
      r.wind = wind[i];
      r.windHeight = 10;
      const DailyTerms t = computeDay(kBrussels, days[i], r, options);
      EXPECT_TRUE(same(ET[i], t.ET)) << i;
      EXPECT_TRUE(same(RN[i], t.RN)) << i;
      EXPECT_EQ(ea[i], t.ea) << i;
      EXPECT_EQ(RA[i], t.RA) << i;
      EXPECT_EQ(source[i], t.humiditySource) << i;
    }
  }
}

TEST(DailyColumns, RefuseColumnsOfAnotherLength) {
  const std::vector<CalendarDay> days = {{2023, 1}, {2023, 2}};
  const std::vector<double> tmax = {10, 11, 12};
  std::vector<double> ET = {-1, -1};
  DailyInputColumns in;
  in.tmax = tmax;
  DailyOutputColumns out;
  out.ET = ET;
  EXPECT_FALSE(computeDays(kBrussels, days, in, Options{}, out));
  EXPECT_EQ(ET[0], -1);
  in.tmax = std::span(tmax).first(2);
  std::vector<double> shortOut(1);
  out.RN = shortOut;
  EXPECT_FALSE(computeDays(kBrussels, days, in, Options{}, out));
  EXPECT_EQ(ET[0], -1);
}

}  // namespace
}  // namespace vexlo::et
