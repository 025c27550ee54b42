// A station's days and hours: the terms of terms.cpp chained as FAO-56 and
// ASCE chain them, with RA and N from the solar library.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "et/elementary.h"
#include "et/saturation.h"
#include "vexlo/et.h"

namespace vexlo::et {

namespace {

constexpr double kPi = 3.141592653589793;

double latitudeRadians(const Station& station) noexcept {
  return static_cast<double>(station.LATITUDE) * kPi / 180.0;
}

// The functions of a temperature and of a height that a day's terms take,
// each computed afresh.
struct Afresh {
  double saturation(double T) noexcept { return saturationVapourPressure(T); }
  double slope(double T, SlopeForm form) noexcept { return saturationSlope(T, form); }
  double windAt2m(double uz, double zw) noexcept { return et::windAt2m(uz, zw); }
};

// The same functions remembered for the temperatures that records repeat
// (they give them to a tenth of a degree or a whole degree Fahrenheit, so a
// few hundred values make a year, and the stations of a region share them):
// the bits are the functions' own, computed once for each argument kept.
// The tables are the thread's, on the heap (a thread's own storage would
// grow every thread of a program by them), kept from one column to the
// next; where they cannot be had, each value is computed afresh.
class Remembered {
 public:
  explicit Remembered(SlopeForm form) noexcept : form_(form) {
    if (Tables* kept = tables()) {
      saturations_ = &kept->saturations;
      slopes_ = form == SlopeForm::asce ? &kept->asceSlopes : &kept->fao56Slopes;
    }
  }

  double saturation(double T) noexcept {
    return saturations_ ? saturations_->of(T, saturationVapourPressure)
                        : saturationVapourPressure(T);
  }
  double slope(double T, SlopeForm) noexcept {
    const auto slopeOf = [this](double t) { return saturationSlope(t, form_); };
    return slopes_ ? slopes_->of(T, slopeOf) : slopeOf(T);
  }
  // FAO-56 eq. 47 as windAt2m writes it, its logarithm kept for the height.
  double windAt2m(double uz, double zw) noexcept {
    if (!(zw == height_)) {
      height_ = zw;
      logarithm_ = logarithm(67.8 * zw - 5.42);
    }
    return uz * 4.87 / logarithm_;
  }

 private:
  // A direct-mapped table of the last value for each slot's argument.
  class Table {
   public:
    template <class Function>
    double of(double x, const Function& f) noexcept {
      const auto bits = std::bit_cast<std::uint64_t>(x);
      Entry& e = entries_[(bits * 0x9E3779B97F4A7C15u) >> (64 - kSlotBits)];
      if (!e.filled || e.bits != bits) e = {bits, f(x), true};
      return e.value;
    }

   private:
    static constexpr int kSlotBits = 11;
    struct Entry {
      std::uint64_t bits = 0;
      double value = 0.0;
      bool filled = false;
    };
    std::array<Entry, std::size_t{1} << kSlotBits> entries_{};
  };

  struct Tables {
    Table saturations, fao56Slopes, asceSlopes;
  };
  static Tables* tables() noexcept {
    thread_local std::unique_ptr<Tables> kept;
    if (!kept) kept.reset(new (std::nothrow) Tables);
    return kept.get();
  }

  SlopeForm form_;
  Table* saturations_ = nullptr;
  Table* slopes_ = nullptr;
  double height_ = kMissing;
  double logarithm_ = kMissing;
};

// Wind at 2 m; where none was measured, the world average when estimates
// are asked for, else NaN.
template <class Functions>
double windOf(double wind, double height, bool estimate, bool& assumed, Functions& f) noexcept {
  if (std::isnan(wind)) {
    assumed = estimate;
    return estimate ? kDefaultWind : kMissing;
  }
  return height == 2.0 ? wind : f.windAt2m(wind, height);
}

// ea from what the record has; the stand-in from tmin only when estimates
// are asked for.
VapourPressure withoutStandIn(VapourPressure vapour, bool estimate) noexcept {
  if (!estimate && vapour.source == HumiditySource::minimumTemperature) return {};
  return vapour;
}

double evapotranspiration(Method method, TimeStep step, double slope, double RN, double G,
                          double gamma, double T, double u2, double es, double ea) noexcept {
  if (method == Method::priestleyTaylor) return priestleyTaylor(slope, gamma, RN, G);
  return penmanMonteith(slope, RN, G, gamma, T, u2, es, ea, coefficients(method, step, RN > 0.0));
}

}  // namespace

namespace {

// A day at a station whose pressure is given: the same for all its days.
template <class Functions>
DailyTerms computeDayAt(const Station& station, double pressure, std::int32_t J, float RA, float N,
                        const DailyRecord& record, const Options& options, Functions& f) noexcept {
  DailyTerms t;
  t.RA = RA;
  t.N = N;
  t.tmean = (record.tmax + record.tmin) / 2.0;
  t.pressure = pressure;
  t.gamma = psychrometricConstant(t.pressure);
  // daySaturation's terms, by f.
  DaySaturation saturation;
  saturation.ofTmax = f.saturation(record.tmax);
  saturation.ofTmin = f.saturation(record.tmin);
  saturation.mean = (saturation.ofTmax + saturation.ofTmin) / 2.0;
  t.es = saturation.mean;
  const VapourPressure vapour =
      !std::isnan(record.ea)
          ? measuredVapourPressure(record.ea, t.es)
          : withoutStandIn(
                actualVapourPressure(record.humidity, saturation, record.tmax, record.tmin,
                                     t.pressure, options.dewPointDepression),
                options.estimate);
  t.ea = vapour.ea;
  t.humiditySource = vapour.source;
  t.eaCapped = vapour.cappedAtSaturation;
  t.slope = f.slope(t.tmean, slopeFormOf(options.method));
  t.u2 = windOf(record.wind, record.windHeight, options.estimate, t.windAssumed, f);

  if (!std::isnan(record.rs)) {
    t.RS = record.rs;
    t.radiationSource = RadiationSource::measured;
  } else if (!std::isnan(record.sunshineHours)) {
    t.RS = solarRadiationFromSunshine(record.sunshineHours, t.N, t.RA, options.angstromA,
                                      options.angstromB);
    t.radiationSource = RadiationSource::sunshine;
  } else if (options.estimate && !std::isnan(record.tmax) && !std::isnan(record.tmin)) {
    t.RS = solarRadiationFromTemperature(record.tmax, record.tmin, t.RA, options.kRs);
    t.radiationSource = RadiationSource::temperature;
  }
  t.RSO = options.clearSky == ClearSky::full
              ? clearSkyRadiationFull(t.RA, t.pressure, t.ea,
                                      dailySinSunAngle(latitudeRadians(station), J))
              : clearSkyRadiationSimple(t.RA, station.elevation);
  t.fcd = cloudinessFunction(t.RS, t.RSO);
  t.RNS = netShortwave(t.RS, options.albedo);
  t.RNL = netLongwaveDaily(record.tmax, record.tmin, t.ea, t.fcd,
                           stefanBoltzmann(options.method, TimeStep::daily));
  t.RN = t.RNS - t.RNL;
  t.G = soilHeatFlux(t.RN, options.method, TimeStep::daily);
  t.ET = options.method == Method::hargreaves
             ? hargreaves(record.tmax, record.tmin, t.RA)
             : evapotranspiration(options.method, TimeStep::daily, t.slope, t.RN, t.G, t.gamma,
                                  t.tmean, t.u2, t.es, t.ea);
  return t;
}

}  // namespace

DailyTerms computeDay(const Station& station, std::int32_t J, float RA, float N,
                      const DailyRecord& record, const Options& options) noexcept {
  Afresh afresh;
  return computeDayAt(station, atmosphericPressure(station.elevation), J, RA, N, record, options,
                      afresh);
}

DailyTerms computeDay(const Station& station, const CalendarDay& day, const DailyRecord& record,
                      const Options& options) noexcept {
  float RA = 0.0f;
  float H = 0.0f;
  YearColumns out;
  out.RA = &RA;
  out.H = &H;
  computeDays(station.LATITUDE, std::span(&day, 1), options.solar, out);
  return computeDay(station, day.DOY, RA, H, record, options);
}

HourlyTerms computeHour(const Station& station, const PeriodStart& start, std::int32_t utcOffset,
                        const HourlyRecord& record, const Options& options,
                        HourlyState& state) noexcept {
  PeriodOptions periodOptions;
  periodOptions.solar = options.solar;
  periodOptions.minutes = 60;
  periodOptions.utcOffset = utcOffset;
  const PeriodValues period =
      computePeriod(station.LATITUDE, station.LONGITUDE, start, periodOptions);
  // The midpoint is half an hour after the start, on the same clock: its
  // date is the start's or, across the year's end, the next year's 1 January.
  const CalendarDay midpoint{period.DOY < start.day.DOY ? start.day.year + 1 : start.day.year,
                             period.DOY};
  float DELTA = 0.0f;
  YearColumns days;
  days.DELTA = &DELTA;
  computeDays(station.LATITUDE, std::span(&midpoint, 1), options.solar, days);
  const double phi = latitudeRadians(station);
  const double declination = DELTA;
  const double omega = period.OMEGA;
  const double sinBeta =
      sine(phi) * sine(declination) + cosine(phi) * cosine(declination) * cosine(omega);

  HourlyTerms t;
  t.RA = period.RA;
  t.sinBeta = std::max(sinBeta, 0.01);
  t.pressure = atmosphericPressure(station.elevation);
  t.gamma = psychrometricConstant(t.pressure);
  t.es = saturationVapourPressure(record.T);
  const VapourPressure vapour = !std::isnan(record.ea)
                                    ? measuredVapourPressure(record.ea, t.es)
                                    : actualVapourPressure(record.humidity, record.T, t.pressure);
  t.ea = vapour.ea;
  t.humiditySource = vapour.source;
  t.eaCapped = vapour.cappedAtSaturation;
  t.slope = saturationSlope(record.T, slopeFormOf(options.method));
  Afresh afresh;
  t.u2 = windOf(record.wind, record.windHeight, options.estimate, t.windAssumed, afresh);
  t.RS = record.rs;
  t.RSO = options.clearSky == ClearSky::full
              ? clearSkyRadiationFull(t.RA, t.pressure, t.ea, t.sinBeta)
              : clearSkyRadiationSimple(t.RA, station.elevation);
  // asin of the unclamped sine: a sun below the horizon is low too.
  t.fcdCarried = !(arcSine(std::clamp(sinBeta, -1.0, 1.0)) >= kLowSunAngle);
  if (t.fcdCarried) {
    t.fcd = state.fcd;
  } else {
    t.fcd = cloudinessFunction(t.RS, t.RSO);
    if (!std::isnan(t.fcd)) state.fcd = t.fcd;
  }
  t.RNS = netShortwave(t.RS, options.albedo);
  t.RNL =
      netLongwaveHourly(record.T, t.ea, t.fcd, stefanBoltzmann(options.method, TimeStep::hourly));
  t.RN = t.RNS - t.RNL;
  t.G = soilHeatFlux(t.RN, options.method, TimeStep::hourly);
  if (options.method != Method::hargreaves && options.method != Method::priestleyTaylor)
    t.ET = evapotranspiration(options.method, TimeStep::hourly, t.slope, t.RN, t.G, t.gamma,
                              record.T, t.u2, t.es, t.ea);
  return t;
}

namespace {

double at(std::span<const double> column, std::size_t i) noexcept {
  return column.empty() ? kMissing : column[i];
}

template <typename T>
void put(std::span<T> column, std::size_t i, T value) noexcept {
  if (!column.empty()) column[i] = value;
}

template <typename T>
bool fits(std::span<T> column, std::size_t size) noexcept {
  return column.empty() || column.size() == size;
}

// The terms that a day and an hour both have, into their columns.
template <class Columns, class Terms>
void putShared(const Columns& out, std::size_t i, const Terms& t) {
  put(out.RA, i, t.RA);
  put(out.es, i, t.es);
  put(out.ea, i, t.ea);
  put(out.slope, i, t.slope);
  put(out.u2, i, t.u2);
  put(out.RS, i, t.RS);
  put(out.RSO, i, t.RSO);
  put(out.fcd, i, t.fcd);
  put(out.RNS, i, t.RNS);
  put(out.RNL, i, t.RNL);
  put(out.RN, i, t.RN);
  put(out.G, i, t.G);
  put(out.ET, i, t.ET);
  put(out.humiditySource, i, t.humiditySource);
}

}  // namespace

bool computeDays(const Station& station, std::span<const CalendarDay> days,
                 const DailyInputColumns& in, const Options& options,
                 const DailyOutputColumns& out) {
  const std::size_t n = days.size();
  const bool inputsFit = fits(in.tmax, n) && fits(in.tmin, n) && fits(in.tdew, n) &&
                         fits(in.q, n) && fits(in.rhmax, n) && fits(in.rhmin, n) &&
                         fits(in.rhmean, n) && fits(in.rs, n) && fits(in.sunshineHours, n) &&
                         fits(in.wind, n) && fits(in.ea, n);
  const bool outputsFit =
      fits(out.RA, n) && fits(out.N, n) && fits(out.pressure, n) && fits(out.gamma, n) &&
      fits(out.es, n) && fits(out.ea, n) && fits(out.slope, n) && fits(out.u2, n) &&
      fits(out.RS, n) && fits(out.RSO, n) && fits(out.fcd, n) && fits(out.RNS, n) &&
      fits(out.RNL, n) && fits(out.RN, n) && fits(out.G, n) && fits(out.ET, n) &&
      fits(out.humiditySource, n) && fits(out.radiationSource, n);
  if (!inputsFit || !outputsFit) return false;

  std::vector<float> RA(n);
  std::vector<float> H(n);
  YearColumns solar;
  solar.RA = RA.data();
  solar.H = H.data();
  computeDays(station.LATITUDE, days, options.solar, solar);

  const double pressure = atmosphericPressure(station.elevation);
  Remembered remembered(slopeFormOf(options.method));
  for (std::size_t i = 0; i < n; ++i) {
    DailyRecord record;
    record.tmax = at(in.tmax, i);
    record.tmin = at(in.tmin, i);
    record.humidity = {at(in.tdew, i), at(in.q, i), at(in.rhmax, i), at(in.rhmin, i),
                       at(in.rhmean, i)};
    record.rs = at(in.rs, i);
    record.sunshineHours = at(in.sunshineHours, i);
    record.wind = at(in.wind, i);
    record.windHeight = in.windHeight;
    record.ea = at(in.ea, i);
    const DailyTerms t =
        computeDayAt(station, pressure, days[i].DOY, RA[i], H[i], record, options, remembered);
    putShared(out, i, t);
    put(out.N, i, t.N);
    put(out.pressure, i, t.pressure);
    put(out.gamma, i, t.gamma);
    put(out.radiationSource, i, t.radiationSource);
  }
  return true;
}

bool computeHours(const Station& station, std::span<const PeriodStart> starts,
                  std::int32_t utcOffset, const HourlyInputColumns& in, const Options& options,
                  HourlyState& state, const HourlyOutputColumns& out) {
  const std::size_t n = starts.size();
  const bool inputsFit = fits(in.T, n) && fits(in.tdew, n) && fits(in.q, n) && fits(in.rh, n) &&
                         fits(in.rs, n) && fits(in.wind, n) && fits(in.ea, n);
  const bool outputsFit =
      fits(out.RA, n) && fits(out.sinBeta, n) && fits(out.es, n) && fits(out.ea, n) &&
      fits(out.slope, n) && fits(out.u2, n) && fits(out.RS, n) && fits(out.RSO, n) &&
      fits(out.fcd, n) && fits(out.RNS, n) && fits(out.RNL, n) && fits(out.RN, n) &&
      fits(out.G, n) && fits(out.ET, n) && fits(out.fcdCarried, n) && fits(out.humiditySource, n);
  if (!inputsFit || !outputsFit) return false;

  for (std::size_t i = 0; i < n; ++i) {
    HourlyRecord record;
    record.T = at(in.T, i);
    record.humidity = {at(in.tdew, i), at(in.q, i), at(in.rh, i)};
    record.rs = at(in.rs, i);
    record.wind = at(in.wind, i);
    record.windHeight = in.windHeight;
    record.ea = at(in.ea, i);
    const HourlyTerms t = computeHour(station, starts[i], utcOffset, record, options, state);
    putShared(out, i, t);
    put(out.sinBeta, i, t.sinBeta);
    put(out.fcdCarried, i, t.fcdCarried);
  }
  return true;
}

}  // namespace vexlo::et
