// The column form of many days against computeDay, bit for bit, over random
// records that meet every choice a day's terms make: each humidity input and
// the stand-in, each source of Rs, an ea above es, both clamps of fcd, wind
// at 2 m and above it, missing inputs of every kind, NaN where a term has
// nothing to take, the polar night, and columns of several blocks of days
// with a part-filled last one.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "vexlo/et.h"

namespace vexlo::et {
namespace {

// Which inputs a column set has, and how often a day misses each.
struct Inputs {
  std::string name;
  bool tmax, tmin, tdew, q, rhmax, rhmin, rhmean, rs, sunshine, wind, ea;
  double missing;  // the chance of a NaN in each given column
};

const std::vector<Inputs> kInputSets = {
    // name              tmax   tmin   tdew   q      rhmax  rhmin  rhmean rs     n      wind   ea
    {"every column", true, true, true, true, true, true, true, true, true, true, true, 0.5},
    {"common, full", true, true, false, false, true, true, false, true, false, true, false, 0.0},
    {"common, gaps", true, true, false, false, true, true, false, true, false, true, false, 0.1},
    {"rh forms", true, true, false, false, true, true, true, false, true, true, false, 0.4},
    {"dew point", true, true, true, false, false, false, false, true, true, true, false, 0.3},
    {"specific", true, true, false, true, false, false, true, false, false, true, false, 0.3},
    {"measured ea", true, true, false, false, false, false, false, true, false, false, true, 0.2},
    {"temperatures", true, true, false, false, false, false, false, false, false, false, false,
     0.1},
    {"nothing", false, false, false, false, false, false, false, false, false, false, false, 0.0},
};

struct Place {
  Station station;
  double windHeight;
};

const std::vector<Place> kPlaces = {
    {{50.8f, 0.0f, 100.0}, 10.0},
    {{-12.5f, 0.0f, 0.0}, 2.0},
    {{78.2f, 0.0f, 2500.0}, 3.0},   // the polar night: RA and N are 0
    {{0.0f, 0.0f, kMissing}, 2.0},  // no elevation: no pressure
};

std::uint64_t bitsOf(double x) { return std::bit_cast<std::uint64_t>(x); }

class Records {
 public:
  Records(const Inputs& inputs, std::size_t n, std::uint64_t seed) : random_(seed) {
    for (std::size_t i = 0; i < n; ++i) {
      days.push_back(
          {2000 + static_cast<std::int32_t>(pick(0, 30)), static_cast<std::int32_t>(pick(1, 365))});
      // To a tenth of a degree mostly, as records give them; now and then
      // a minimum above the maximum.
      const double tmax = tenth(uniform(-20, 45));
      tmaxs.push_back(tmax);
      tmins.push_back(chance(0.05) ? tmax + 2 : tenth(tmax - uniform(0, 18)));
      tdews.push_back(tenth(tmins.back() + uniform(-8, 3)));
      qs.push_back(uniform(0.001, 0.03));
      // Beyond 100 % now and then (ea above es), below 0 once in a while.
      rhmaxs.push_back(std::round(uniform(-5, 115)));
      rhmins.push_back(std::round(uniform(-5, rhmaxs.back())));
      rhmeans.push_back(std::round(uniform(5, 110)));
      // From darkness to more than the clear sky: both clamps of fcd.
      rss.push_back(chance(0.05) ? 0.0 : uniform(0, 45));
      sunshines.push_back(uniform(0, 16));
      winds.push_back(chance(0.05) ? 0.0 : uniform(0, 12));
      eas.push_back(uniform(-0.1, 5));
    }
    in.windHeight = 2.0;
    take(inputs.tmax, inputs.missing, tmaxs, in.tmax);
    take(inputs.tmin, inputs.missing, tmins, in.tmin);
    take(inputs.tdew, inputs.missing, tdews, in.tdew);
    take(inputs.q, inputs.missing, qs, in.q);
    take(inputs.rhmax, inputs.missing, rhmaxs, in.rhmax);
    take(inputs.rhmin, inputs.missing, rhmins, in.rhmin);
    take(inputs.rhmean, inputs.missing, rhmeans, in.rhmean);
    take(inputs.rs, inputs.missing, rss, in.rs);
    take(inputs.sunshine, inputs.missing, sunshines, in.sunshineHours);
    take(inputs.wind, inputs.missing, winds, in.wind);
    take(inputs.ea, inputs.missing, eas, in.ea);
  }

  DailyRecord record(std::size_t i) const {
    const auto at = [i](std::span<const double> c) { return c.empty() ? kMissing : c[i]; };
    DailyRecord r;
    r.tmax = at(in.tmax);
    r.tmin = at(in.tmin);
    r.humidity = {at(in.tdew), at(in.q), at(in.rhmax), at(in.rhmin), at(in.rhmean)};
    r.rs = at(in.rs);
    r.sunshineHours = at(in.sunshineHours);
    r.wind = at(in.wind);
    r.windHeight = in.windHeight;
    r.ea = at(in.ea);
    return r;
  }

  std::vector<CalendarDay> days;
  DailyInputColumns in;

 private:
  double uniform(double a, double b) {
    return std::uniform_real_distribution<double>(a, b)(random_);
  }
  std::int64_t pick(std::int64_t a, std::int64_t b) {
    return std::uniform_int_distribution<std::int64_t>(a, b)(random_);
  }
  bool chance(double p) { return uniform(0, 1) < p; }
  double tenth(double x) { return chance(0.9) ? std::round(x * 10) / 10 : x; }

  void take(bool given, double missing, std::vector<double>& values, std::span<const double>& to) {
    if (!given) return;
    for (double& v : values)
      if (chance(missing)) v = kMissing;
    to = values;
  }

  std::mt19937_64 random_;
  std::vector<double> tmaxs, tmins, tdews, qs, rhmaxs, rhmins, rhmeans, rss, sunshines, winds, eas;
};

// Every output column of the days, to compare with a day's terms.
struct Outputs {
  explicit Outputs(std::size_t n)
      : values(16, std::vector<double>(n, -1.0)), humidity(n), radiation(n) {
    std::span<double>* spans[] = {
        &out.RA, &out.N,   &out.pressure, &out.gamma, &out.es,  &out.ea, &out.slope, &out.u2,
        &out.RS, &out.RSO, &out.fcd,      &out.RNS,   &out.RNL, &out.RN, &out.G,     &out.ET};
    for (std::size_t k = 0; k < values.size(); ++k) *spans[k] = values[k];
    out.humiditySource = humidity;
    out.radiationSource = radiation;
  }

  static std::vector<double> of(const DailyTerms& t) {
    return {t.RA, t.N,   t.pressure, t.gamma, t.es,  t.ea, t.slope, t.u2,
            t.RS, t.RSO, t.fcd,      t.RNS,   t.RNL, t.RN, t.G,     t.ET};
  }

  std::vector<std::vector<double>> values;
  std::vector<HumiditySource> humidity;
  std::vector<RadiationSource> radiation;
  DailyOutputColumns out;
};

const char* const kTermNames[] = {"RA", "N",   "pressure", "gamma", "es",  "ea", "slope", "u2",
                                  "RS", "RSO", "fcd",      "RNS",   "RNL", "RN", "G",     "ET"};

TEST(DayBlocks, GiveComputeDaysBitsForEveryChoice) {
  std::set<HumiditySource> humiditySeen;
  std::set<RadiationSource> radiationSeen;
  bool capped = false, clampedLow = false, clampedHigh = false;
  std::uint64_t seed = 1;
  for (const Inputs& inputs : kInputSets) {
    for (const Place& place : kPlaces) {
      // Not a whole number of blocks, so the last one is part-filled.
      Records records(inputs, 1000, seed++);
      records.in.windHeight = place.windHeight;
      for (const Method method : {Method::asceShort, Method::asceTall, Method::fao56,
                                  Method::hargreaves, Method::priestleyTaylor}) {
        for (const ClearSky clearSky : {ClearSky::simple, ClearSky::full}) {
          for (const bool estimate : {false, true}) {
            Options options;
            options.method = method;
            options.clearSky = clearSky;
            options.estimate = estimate;
            options.dewPointDepression = estimate ? 2.0 : 0.0;
            const std::size_t n = records.days.size();
            Outputs outputs(n);
            ASSERT_TRUE(computeDays(place.station, records.days, records.in, options, outputs.out));
            for (std::size_t i = 0; i < n; ++i) {
              const DailyTerms t =
                  computeDay(place.station, records.days[i], records.record(i), options);
              const std::vector<double> expected = Outputs::of(t);
              for (std::size_t k = 0; k < expected.size(); ++k)
                ASSERT_EQ(bitsOf(outputs.values[k][i]), bitsOf(expected[k]))
                    << kTermNames[k] << " of day " << i << ", " << inputs.name << ", latitude "
                    << place.station.LATITUDE << ", " << methodName(method)
                    << (clearSky == ClearSky::full ? ", full" : ", simple")
                    << (estimate ? ", estimating" : "") << ": " << outputs.values[k][i]
                    << " against " << expected[k];
              ASSERT_EQ(outputs.humidity[i], t.humiditySource) << inputs.name << ", day " << i;
              ASSERT_EQ(outputs.radiation[i], t.radiationSource) << inputs.name << ", day " << i;
              humiditySeen.insert(t.humiditySource);
              radiationSeen.insert(t.radiationSource);
              capped |= t.eaCapped;
              clampedLow |= t.RS / t.RSO < 0.3;
              clampedHigh |= t.RS / t.RSO > 1.0;
            }
          }
        }
      }
    }
  }
  // The records met what they are for: every daily humidity source (the
  // hour's relative humidity aside), every source of Rs, and the caps.
  for (const HumiditySource s :
       {HumiditySource::dewPoint, HumiditySource::specificHumidity, HumiditySource::rhMaxMin,
        HumiditySource::rhMax, HumiditySource::rhMean, HumiditySource::minimumTemperature,
        HumiditySource::none, HumiditySource::measured})
    EXPECT_TRUE(humiditySeen.count(s)) << static_cast<int>(s);
  for (const RadiationSource s : {RadiationSource::measured, RadiationSource::sunshine,
                                  RadiationSource::temperature, RadiationSource::none})
    EXPECT_TRUE(radiationSeen.count(s)) << static_cast<int>(s);
  EXPECT_TRUE(capped);
  EXPECT_TRUE(clampedLow);
  EXPECT_TRUE(clampedHigh);
}

// Only the wanted columns are written, and they hold what they hold when
// every column is wanted.
TEST(DayBlocks, WriteOnlyTheWantedColumns) {
  Records records(kInputSets[1], 700, 99);
  records.in.windHeight = 10.0;
  Options options;
  options.method = Method::asceShort;
  Outputs all(records.days.size());
  ASSERT_TRUE(computeDays(kPlaces[0].station, records.days, records.in, options, all.out));
  std::vector<double> ET(records.days.size(), -1.0);
  DailyOutputColumns out;
  out.ET = ET;
  ASSERT_TRUE(computeDays(kPlaces[0].station, records.days, records.in, options, out));
  for (std::size_t i = 0; i < ET.size(); ++i)
    ASSERT_EQ(bitsOf(ET[i]), bitsOf(all.values[15][i])) << i;
}

}  // namespace
}  // namespace vexlo::et
