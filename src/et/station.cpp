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
  // A two-way table of the last two arguments of each set and their values,
  // the newer first: the temperatures of a year fill a few hundred sets,
  // and two ways keep the few that share one from putting each other out.
  class Table {
   public:
    template <class Function>
    double of(double x, const Function& f) noexcept {
      const auto bits = std::bit_cast<std::uint64_t>(x);
      // The empty ways' pattern (a NaN) is never kept.
      if (bits == kEmpty) return f(x);
      Set& set = sets_[(bits * 0x9E3779B97F4A7C15u) >> (64 - kSetBits)];
      // Either way without a branch between them: two arguments that share
      // a set and come in turn would make that branch a guess.
      const bool first = set.bits[0] == bits;
      const bool second = set.bits[1] == bits;
      const double kept = first ? set.values[0] : set.values[1];
      if (first | second) return kept;
      const double value = f(x);
      set.bits[1] = set.bits[0];
      set.values[1] = set.values[0];
      set.bits[0] = bits;
      set.values[0] = value;
      return value;
    }

   private:
    static constexpr int kSetBits = 11;
    static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
    struct Set {
      std::uint64_t bits[2] = {kEmpty, kEmpty};
      double values[2] = {0.0, 0.0};
    };
    std::array<Set, std::size_t{1} << kSetBits> sets_{};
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

// The column form of computeDayAt, a block of days at a time: each term is
// a loop over the block (the elementary values by the remembered tables,
// the humidity's choice of input day by day, the rest as selects that the
// compiler puts in vector lanes). Every term takes the operations of the
// one-day form in their order, so each day's bits are computeDay's.
constexpr std::size_t kBlockDays = 256;

class DayBlock {
 public:
  DayBlock(const Station& station, double pressure, const DailyInputColumns& in,
           const Options& options, const DailyOutputColumns& out, const float* RA,
           const float* H) noexcept
      : station_(station),
        in_(in),
        options_(options),
        out_(out),
        RA_(RA),
        H_(H),
        pressure_(pressure),
        gamma_(psychrometricConstant(pressure)),
        logarithm_(logarithm(67.8 * in.windHeight - 5.42)),
        clearSkyFactor_(0.75 + 2e-5 * station.elevation),
        shortwaveFactor_(1.0 - options.albedo),
        sigma_(stefanBoltzmann(options.method, TimeStep::daily)),
        coefficients_(coefficients(options.method, TimeStep::daily, true)) {
    missing_.fill(kMissing);
  }

  void compute(std::span<const CalendarDay> days, std::size_t begin, std::size_t m,
               Remembered& f) noexcept {
    const double* tmax = column(in_.tmax, begin);
    const double* tmin = column(in_.tmin, begin);
    for (std::size_t i = 0; i < m; ++i) {
      ra_[i] = RA_[begin + i];
      n_[i] = H_[begin + i];
      tmean_[i] = (tmax[i] + tmin[i]) / 2.0;
    }
    const SlopeForm form = slopeFormOf(options_.method);
    for (std::size_t i = 0; i < m; ++i) {
      ofTmax_[i] = f.saturation(tmax[i]);
      ofTmin_[i] = f.saturation(tmin[i]);
      slope_[i] = f.slope(tmean_[i], form);
    }
    for (std::size_t i = 0; i < m; ++i) es_[i] = (ofTmax_[i] + ofTmin_[i]) / 2.0;
    vapour(begin, m, tmax, tmin);
    wind(begin, m);
    radiation(days, begin, m, tmax, tmin);
    evapotranspiration(m, tmax, tmin);
    recomputeNaNDays(days, begin, m, f);
    write(begin, m);
  }

 private:
  using Block = std::array<double, kBlockDays>;

  const double* column(std::span<const double> c, std::size_t begin) const noexcept {
    return c.empty() ? missing_.data() : c.data() + begin;
  }

  // ea as actualVapourPressure chooses it (the record's own first), then
  // capped at es.
  void vapour(std::size_t begin, std::size_t m, const double* tmax, const double* tmin) noexcept {
    const double* measured = column(in_.ea, begin);
    const double* tdew = column(in_.tdew, begin);
    const double* q = column(in_.q, begin);
    const double* rhmax = column(in_.rhmax, begin);
    const double* rhmin = column(in_.rhmin, begin);
    const double* rhmean = column(in_.rhmean, begin);
    if (rhMaxMinThroughout(m, tmax, tmin, rhmax, rhmin)) {
      for (std::size_t i = 0; i < m; ++i)
        ea_[i] = (ofTmin_[i] * rhmax[i] + ofTmax_[i] * rhmin[i]) / 200.0;
      std::fill_n(humiditySource_.begin(), m, HumiditySource::rhMaxMin);
    } else {
      chooseVapour(m, tmax, tmin, measured, tdew, q, rhmax, rhmin, rhmean);
    }
    for (std::size_t i = 0; i < m; ++i) ea_[i] = ea_[i] > es_[i] ? es_[i] : ea_[i];
  }

  // Whether every day of the block takes ea from RHmax and RHmin: no
  // input before them, and both with both temperatures on every day.
  bool rhMaxMinThroughout(std::size_t m, const double* tmax, const double* tmin,
                          const double* rhmax, const double* rhmin) noexcept {
    if (!in_.ea.empty() || !in_.tdew.empty() || !in_.q.empty() || in_.rhmax.empty() ||
        in_.rhmin.empty())
      return false;
    // A NaN among them makes the sum NaN.
    for (std::size_t i = 0; i < m; ++i) work_[i] = tmax[i] + tmin[i] + rhmax[i] + rhmin[i];
    bool all = true;
    for (std::size_t i = 0; i < m; ++i) all &= !std::isnan(work_[i]);
    return all;
  }

  // The raw ea of each day by its own inputs, and its source.
  void chooseVapour(std::size_t m, const double* tmax, const double* tmin, const double* measured,
                    const double* tdew, const double* q, const double* rhmax, const double* rhmin,
                    const double* rhmean) noexcept {
    const double pressure = pressure_;
    for (std::size_t i = 0; i < m; ++i) {
      double raw = kMissing;
      HumiditySource source = HumiditySource::none;
      if (!std::isnan(measured[i])) {
        raw = measured[i];
        source = HumiditySource::measured;
      } else if (!std::isnan(tdew[i])) {
        raw = saturationVapourPressure(tdew[i]);
        source = HumiditySource::dewPoint;
      } else if (!std::isnan(q[i]) && !std::isnan(pressure)) {
        raw = q[i] * pressure / (0.622 + 0.378 * q[i]);
        source = HumiditySource::specificHumidity;
      } else if (!std::isnan(rhmax[i]) && !std::isnan(tmin[i])) {
        if (!std::isnan(rhmin[i]) && !std::isnan(tmax[i])) {
          raw = (ofTmin_[i] * rhmax[i] + ofTmax_[i] * rhmin[i]) / 200.0;
          source = HumiditySource::rhMaxMin;
        } else {
          raw = ofTmin_[i] * rhmax[i] / 100.0;
          source = HumiditySource::rhMax;
        }
      } else if (!std::isnan(rhmean[i]) && !std::isnan(es_[i])) {
        raw = rhmean[i] / 100.0 * es_[i];
        source = HumiditySource::rhMean;
      } else if (!std::isnan(tmin[i]) && options_.estimate) {
        raw = saturationVapourPressure(tmin[i] - options_.dewPointDepression);
        source = HumiditySource::minimumTemperature;
      }
      ea_[i] = raw;
      humiditySource_[i] = source;
    }
  }

  void wind(std::size_t begin, std::size_t m) noexcept {
    const double* w = column(in_.wind, begin);
    const double assumed = options_.estimate ? kDefaultWind : kMissing;
    if (in_.windHeight == 2.0) {
      for (std::size_t i = 0; i < m; ++i) u2_[i] = std::isnan(w[i]) ? assumed : w[i];
    } else {
      const double L = logarithm_;
      for (std::size_t i = 0; i < m; ++i) u2_[i] = w[i] * 4.87 / L;
      for (std::size_t i = 0; i < m; ++i) u2_[i] = std::isnan(w[i]) ? assumed : u2_[i];
    }
  }

  void radiation(std::span<const CalendarDay> days, std::size_t begin, std::size_t m,
                 const double* tmax, const double* tmin) noexcept {
    const double* rs = column(in_.rs, begin);
    const double* sunshine = column(in_.sunshineHours, begin);
    const double as = options_.angstromA;
    const double bs = options_.angstromB;
    const double kRs = options_.kRs;
    const bool estimate = options_.estimate;
    // Rs from the temperature range where estimating, else NaN; then the
    // sunshine's where it was given, and the record's own before both.
    if (estimate) {
      for (std::size_t i = 0; i < m; ++i) root_[i] = std::sqrt(tmax[i] - tmin[i]);
      for (std::size_t i = 0; i < m; ++i) work_[i] = kRs * root_[i] * ra_[i];
      for (std::size_t i = 0; i < m; ++i) {
        const double fromRange = work_[i];
        work_[i] = (std::isnan(tmax[i]) || std::isnan(tmin[i])) ? kMissing : fromRange;
      }
    } else {
      work_.fill(kMissing);
    }
    for (std::size_t i = 0; i < m; ++i) RS_[i] = bs * sunshine[i] / n_[i];
    for (std::size_t i = 0; i < m; ++i) RS_[i] = (as + RS_[i]) * ra_[i];
    for (std::size_t i = 0; i < m; ++i) {
      const double fromRange = work_[i];
      const double fromSunshine = RS_[i];
      RS_[i] = std::isnan(sunshine[i]) ? fromRange : fromSunshine;
    }
    for (std::size_t i = 0; i < m; ++i) RS_[i] = std::isnan(rs[i]) ? RS_[i] : rs[i];
    if (!out_.radiationSource.empty()) {
      for (std::size_t i = 0; i < m; ++i) {
        radiationSource_[i] = !std::isnan(rs[i])         ? RadiationSource::measured
                              : !std::isnan(sunshine[i]) ? RadiationSource::sunshine
                              : estimate && !std::isnan(tmax[i]) && !std::isnan(tmin[i])
                                  ? RadiationSource::temperature
                                  : RadiationSource::none;
      }
    }
    if (options_.clearSky == ClearSky::full) {
      const double phi = latitudeRadians(station_);
      for (std::size_t i = 0; i < m; ++i)
        RSO_[i] = clearSkyRadiationFull(ra_[i], pressure_, ea_[i],
                                        dailySinSunAngle(phi, days[begin + i].DOY));
    } else {
      for (std::size_t i = 0; i < m; ++i) RSO_[i] = clearSkyFactor_ * ra_[i];
    }
    // fcd, std::clamp's choices in lanes. A NaN ratio passes the
    // comparisons and the scaling unchanged, as the one-day form returns it.
    for (std::size_t i = 0; i < m; ++i) fcd_[i] = RS_[i] / RSO_[i];
    for (std::size_t i = 0; i < m; ++i) {
      const double ratio = fcd_[i];
      const double above = ratio < 0.3 ? 0.3 : ratio;
      fcd_[i] = 1.0 < above ? 1.0 : above;
    }
    for (std::size_t i = 0; i < m; ++i) fcd_[i] = 1.35 * fcd_[i] - 0.35;
    for (std::size_t i = 0; i < m; ++i) root_[i] = std::sqrt(ea_[i]);
    const double sigma = sigma_;
    for (std::size_t i = 0; i < m; ++i) {
      RNS_[i] = shortwaveFactor_ * RS_[i];
      const double emissivity = 0.34 - 0.14 * root_[i];
      const double kmax = tmax[i] + 273.16;
      const double kmin = tmin[i] + 273.16;
      const double fourths = ((kmax * kmax) * (kmax * kmax) + (kmin * kmin) * (kmin * kmin)) / 2.0;
      RNL_[i] = sigma * fcd_[i] * emissivity * fourths;
      RN_[i] = RNS_[i] - RNL_[i];
    }
  }

  void evapotranspiration(std::size_t m, const double* tmax, const double* tmin) noexcept {
    const double gamma = gamma_;
    const double G = 0.0;
    switch (options_.method) {
      case Method::hargreaves:
        for (std::size_t i = 0; i < m; ++i) root_[i] = std::sqrt(tmax[i] - tmin[i]);
        for (std::size_t i = 0; i < m; ++i)
          ET_[i] = 0.0023 * ((tmax[i] + tmin[i]) / 2.0 + 17.8) * root_[i] * (0.408 * ra_[i]);
        return;
      case Method::priestleyTaylor:
        for (std::size_t i = 0; i < m; ++i)
          ET_[i] = kPriestleyTaylorAlpha * (slope_[i] / (slope_[i] + gamma)) *
                   ((RN_[i] - G) / kLatentHeat);
        return;
      case Method::asceShort:
      case Method::asceTall:
      case Method::fao56:
        break;
    }
    const double Cn = coefficients_.Cn;
    const double Cd = coefficients_.Cd;
    for (std::size_t i = 0; i < m; ++i)
      ET_[i] = (0.408 * slope_[i] * (RN_[i] - G) +
                gamma * (Cn / (tmean_[i] + 273.0)) * u2_[i] * (es_[i] - ea_[i])) /
               (slope_[i] + gamma * (1.0 + Cd * u2_[i]));
  }

  // Which NaN an operation on two NaNs gives is the processor's choice
  // among its operands, and the compiler orders the operands of + and *
  // as it likes: a day with a NaN term is taken through the one-day form,
  // whose NaNs the column's must be.
  void recomputeNaNDays(std::span<const CalendarDay> days, std::size_t begin, std::size_t m,
                        Remembered& f) noexcept {
    for (std::size_t i = 0; i < m; ++i)
      work_[i] = es_[i] + ea_[i] + slope_[i] + u2_[i] + RS_[i] + RSO_[i] + fcd_[i] + RNS_[i] +
                 RNL_[i] + RN_[i] + ET_[i];
    for (std::size_t i = 0; i < m; ++i) {
      if (!std::isnan(work_[i])) continue;
      DailyRecord record;
      const auto at = [this, begin, i](std::span<const double> c) { return column(c, begin)[i]; };
      record.tmax = at(in_.tmax);
      record.tmin = at(in_.tmin);
      record.humidity = {at(in_.tdew), at(in_.q), at(in_.rhmax), at(in_.rhmin), at(in_.rhmean)};
      record.rs = at(in_.rs);
      record.sunshineHours = at(in_.sunshineHours);
      record.wind = at(in_.wind);
      record.windHeight = in_.windHeight;
      record.ea = at(in_.ea);
      const DailyTerms t = computeDayAt(station_, pressure_, days[begin + i].DOY, RA_[begin + i],
                                        H_[begin + i], record, options_, f);
      es_[i] = t.es;
      ea_[i] = t.ea;
      slope_[i] = t.slope;
      u2_[i] = t.u2;
      RS_[i] = t.RS;
      RSO_[i] = t.RSO;
      fcd_[i] = t.fcd;
      RNS_[i] = t.RNS;
      RNL_[i] = t.RNL;
      RN_[i] = t.RN;
      ET_[i] = t.ET;
      humiditySource_[i] = t.humiditySource;
      radiationSource_[i] = t.radiationSource;
    }
  }

  template <typename T, std::size_t Size>
  static void copy(std::span<T> to, std::size_t begin, std::size_t m,
                   const std::array<T, Size>& from) noexcept {
    if (!to.empty()) std::copy_n(from.begin(), m, to.begin() + static_cast<std::ptrdiff_t>(begin));
  }
  static void fill(std::span<double> to, std::size_t begin, std::size_t m, double value) noexcept {
    if (!to.empty()) std::fill_n(to.begin() + static_cast<std::ptrdiff_t>(begin), m, value);
  }

  void write(std::size_t begin, std::size_t m) const noexcept {
    copy(out_.RA, begin, m, ra_);
    copy(out_.N, begin, m, n_);
    fill(out_.pressure, begin, m, pressure_);
    fill(out_.gamma, begin, m, gamma_);
    copy(out_.es, begin, m, es_);
    copy(out_.ea, begin, m, ea_);
    copy(out_.slope, begin, m, slope_);
    copy(out_.u2, begin, m, u2_);
    copy(out_.RS, begin, m, RS_);
    copy(out_.RSO, begin, m, RSO_);
    copy(out_.fcd, begin, m, fcd_);
    copy(out_.RNS, begin, m, RNS_);
    copy(out_.RNL, begin, m, RNL_);
    copy(out_.RN, begin, m, RN_);
    fill(out_.G, begin, m, 0.0);
    copy(out_.ET, begin, m, ET_);
    copy(out_.humiditySource, begin, m, humiditySource_);
    copy(out_.radiationSource, begin, m, radiationSource_);
  }

  const Station& station_;
  const DailyInputColumns& in_;
  const Options& options_;
  const DailyOutputColumns& out_;
  const float* RA_;
  const float* H_;
  double pressure_;
  double gamma_;
  double logarithm_;
  double clearSkyFactor_;
  double shortwaveFactor_;
  double sigma_;
  Coefficients coefficients_;
  Block missing_;
  Block ra_, n_, tmean_, ofTmax_, ofTmin_, slope_, es_, ea_, u2_, RS_, RSO_, fcd_, RNS_, RNL_, RN_,
      ET_, root_, work_;
  std::array<HumiditySource, kBlockDays> humiditySource_;
  std::array<RadiationSource, kBlockDays> radiationSource_;
};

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
  // Some 40 kB: on the heap, for threads of small stacks.
  const auto block =
      std::make_unique<DayBlock>(station, pressure, in, options, out, RA.data(), H.data());
  for (std::size_t begin = 0; begin < n; begin += kBlockDays)
    block->compute(days, begin, std::min(n - begin, kBlockDays), remembered);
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
