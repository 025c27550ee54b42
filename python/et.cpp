// vexlo._core's reference evapotranspiration: the column forms of vexlo/et.h
// over stations x days or stations x hours, and its one-value forms. The
// package (vexlo/_et0.py) checks the arguments and converts the inputs to
// the library's units; what reaches this file is binary32 latitudes and
// longitudes in range, binary64 elevations and wind heights per station,
// valid days (a year and a day of that year each) or period starts as UTC
// days and minutes, and the inputs as C-contiguous (stations x times)
// binary64 arrays, NaN where missing.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "interruptible.h"
#include "vexlo/et.h"
#include "vexlo/hourly.h"
#include "vexlo/solar.h"

namespace py = pybind11;

namespace {

using namespace vexlo::python;
using vexlo::et::Method;

using Reals = py::array_t<double, py::array::c_style | py::array::forcecast>;
using Singles = py::array_t<float, py::array::c_style | py::array::forcecast>;
using Counts = py::array_t<std::int32_t, py::array::c_style | py::array::forcecast>;

// Compares the name with the library's own spelling of each method in the list, so the spellings
// have one source. A method missing from this list is refused here even if the library can name
// it. The two without an hourly form pass here too; hours turns them away itself.
Method methodNamed(std::string_view name) {
  for (const Method method : {Method::asceShort, Method::asceTall, Method::fao56,
                              Method::hargreaves, Method::priestleyTaylor})
    if (vexlo::et::methodName(method) == name) return method;
  throw py::value_error(
      "a method must be \"short\", \"tall\", \"fao56\", \"hargreaves\" or "
      "\"priestley-taylor\", not \"" +
      std::string(name) + "\"");
}

// The match is exact and case-sensitive, so "Full" is refused like any other unknown word.
vexlo::et::ClearSky clearSkyNamed(std::string_view name) {
  if (name == "simple") return vexlo::et::ClearSky::simple;
  if (name == "full") return vexlo::et::ClearSky::full;
  throw py::value_error("rso must be \"simple\" or \"full\"");
}

// Shared by the column forms and the one-value forms, so both read a method, rso and estimate
// alike. A bad rso throws from here; days and hours call this before they allocate an output or
// start a piece.
vexlo::et::Options optionsOf(Method method, std::string_view rso, bool estimate) {
  vexlo::et::Options options;
  options.method = method;
  options.clearSky = clearSkyNamed(rso);
  options.estimate = estimate;
  return options;
}

// A scalar array has no dimensions and is refused as well. An empty one passes with length 0, so
// callers must cope with no stations or no times.
std::size_t lengthOf(const py::array& array, std::string_view name) {
  if (array.ndim() != 1) throw py::value_error(std::string(name) + " must be one-dimensional");
  return static_cast<std::size_t>(array.shape(0));
}

// The (stations x times) inputs by name: missing keys are inputs missing
// everywhere. A key that is not one of `known` is refused, so that a
// misspelt name in the package is not a silently missing input.
class Inputs {
 public:
  // Runs with the GIL held, as it walks a dict and may convert arrays. Once it is done, row only
  // reads the map and raw pointers, which is what lets the worker threads call it without the GIL.
  Inputs(const py::dict& given, std::size_t stations, std::size_t times,
         std::initializer_list<std::string_view> known)
      : times_(times) {
    for (const auto& [key, value] : given) {
      const auto name = key.cast<std::string>();
      bool listed = false;
      for (const std::string_view k : known) listed = listed || k == name;
      if (!listed) throw py::value_error("an unknown input \"" + name + "\"");
      // ensure converts to a C-contiguous double array where needed and gives a null object when
      // it can't. The null test must therefore come first in the condition below, before ndim and
      // shape are asked for.
      Reals array = Reals::ensure(value);
      if (!array || array.ndim() != 2 || static_cast<std::size_t>(array.shape(0)) != stations ||
          static_cast<std::size_t>(array.shape(1)) != times)
        throw py::value_error("input \"" + name + "\" must be a (stations, times) array");
      // The map keeps a reference to the array, or to its converted copy, so the spans that row
      // hands out hold good for as long as this object lives.
      arrays_.emplace(name, std::move(array));
    }
  }

  // Station s's values from `begin` to `end`; empty where not given.
  std::span<const double> row(std::string_view name, std::size_t s, std::size_t begin,
                              std::size_t end) const {
    const auto found = arrays_.find(std::string(name));
    if (found == arrays_.end()) return {};
    // Rows lie one after another. With times_ 365, station 2 and days 31 to 59, the span starts at
    // element 2 * 365 + 31 = 761 and has 28 values.
    return {found->second.data() + s * times_ + begin, end - begin};
  }

 private:
  std::size_t times_;
  std::map<std::string, Reals> arrays_;
};

// The (stations x times) outputs asked for, by name, allocated with the GIL.
template <class T>
class Outputs {
 public:
  Outputs(std::size_t stations, std::size_t times) : stations_(stations), times_(times) {}

  // Returns the array's own buffer, for the threads to write into later. The pointer outlives the
  // move into arrays_ and any growth of that vector, because only the Python reference moves, not
  // the NumPy data. Nothing is filled in here: the elements have no set value until the
  // computation writes them.
  T* add(const std::string& name) {
    py::array_t<T> array(std::vector<py::ssize_t>{static_cast<py::ssize_t>(stations_),
                                                  static_cast<py::ssize_t>(times_)});
    T* data = array.mutable_data();
    arrays_.emplace_back(name, std::move(array));
    return data;
  }

  // Needs the GIL. Names go in by order of addition, and a name added twice keeps its last array:
  // a method listed twice is computed into two columns, of which the second is returned.
  void into(py::dict& d) const {
    for (const auto& [name, array] : arrays_) d[py::str(name)] = array;
  }

 private:
  std::size_t stations_;
  std::size_t times_;
  std::vector<std::pair<std::string, py::array_t<T>>> arrays_;
};

// Only tests for a name; an entry of want that no caller asks about has no effect.
bool wanted(const std::vector<std::string>& want, std::string_view name) {
  for (const std::string& w : want)
    if (w == name) return true;
  return false;
}

// A column's span of station s, or nothing when the column is not asked for.
template <class T>
std::span<T> part(T* column, std::size_t times, std::size_t s, std::size_t begin, std::size_t end) {
  if (column == nullptr) return {};
  // The same row-major offset as Inputs::row, so element k of an output span belongs to the same
  // station and time as element k of an input span.
  return {column + s * times + begin, end - begin};
}

// The costs of interruptible.h (about ten nanoseconds each), measured on
// one thread: a day's terms some 70 ns, a day whose year is not the day
// before's computes its whole year too (a few microseconds), an hour's
// terms and its period some 250 ns.
constexpr std::size_t kDayCost = 7;
// In units of ten nanoseconds this is about 2.6 microseconds. A span holding one whole 365-day
// year thus costs 256 + 365 * 7 = 2811 units per method, some 28 microseconds.
constexpr std::size_t kYearCost = 256;
// There is no yearly extra for hours: hours multiplies this by the periods and the methods alone.
constexpr std::size_t kHourCost = 25;

// Keeps the order and any repeats, so that index m means the same method in methods, options, et
// and methodNames. An empty list is refused because the terms are taken from the method at index
// 0.
std::vector<Method> methodsNamed(const std::vector<std::string>& names) {
  if (names.empty()) throw py::value_error("methods must name at least one method");
  std::vector<Method> methods;
  for (const std::string& name : names) methods.push_back(methodNamed(name));
  return methods;
}

// days(latitudes, elevations, wind_heights, years, doys, inputs, methods,
//      rso, estimate, want, jobs) -> dict of (stations x days) arrays
py::dict days(const Singles& latitudes, const Reals& elevations, const Reals& windHeights,
              const Counts& years, const Counts& doys, const py::dict& given,
              const std::vector<std::string>& methodNames, std::string_view rso, bool estimate,
              const std::vector<std::string>& want, unsigned jobs) {
  // The latitudes set the number of stations. The lengths are compared before any raw pointer is
  // indexed, since the pieces below read these arrays by station without bounds checks.
  const std::size_t stations = lengthOf(latitudes, "latitudes");
  if (lengthOf(elevations, "elevations") != stations ||
      lengthOf(windHeights, "wind_heights") != stations)
    throw py::value_error("latitudes, elevations and wind_heights must be of one length");
  const std::size_t n = lengthOf(years, "years");
  if (lengthOf(doys, "doys") != n) throw py::value_error("years and doys must be of one length");
  // A plain C++ copy of the days, shared by all stations, which the threads can read without
  // touching a Python object.
  std::vector<vexlo::CalendarDay> calendar(n);
  for (std::size_t i = 0; i < n; ++i) {
    calendar[i] = {years.data()[i], doys.data()[i]};
    // The tests short-circuit from left to right, so daysInYear is called only with a year from 1
    // to 9999. Day 366 passes only where daysInYear gives 366.
    if (calendar[i].year < 1 || calendar[i].year > 9999 || calendar[i].DOY < 1 ||
        calendar[i].DOY > vexlo::daysInYear(calendar[i].year))
      throw py::value_error("a day outside the years 1 to 9999 or outside its year");
  }
  const std::vector<Method> methods = methodsNamed(methodNames);
  // The constructor refuses names outside this list. A name added here also needs its line in the
  // piece below, or it would be accepted and then ignored.
  const Inputs in(
      given, stations, n,
      {"tmax", "tmin", "tdew", "q", "rhmax", "rhmin", "rhmean", "rs", "n", "wind", "ea"});
  std::vector<vexlo::et::Options> options;
  for (const Method method : methods) options.push_back(optionsOf(method, rso, estimate));

  Outputs<double> reals(stations, n);
  // The source codes are one byte each and so need a container of their own beside the doubles.
  Outputs<std::uint8_t> sources(stations, n);
  std::vector<double*> et;
  for (const std::string& name : methodNames) et.push_back(reals.add(name));
  // Asking for a term also allocates its column, so these calls must stay ahead of computePieces,
  // while the GIL is held. A term not in want gives a null pointer, which part later turns into an
  // empty span.
  const auto term = [&](std::string_view name) {
    return wanted(want, name) ? reals.add(std::string(name)) : nullptr;
  };
  double* pressure = term("pressure");
  double* gamma = term("gamma");
  double* es = term("es");
  double* ea = term("ea");
  double* slope = term("slope");
  double* u2 = term("u2");
  double* ra = term("ra");
  double* nMax = term("n_max");
  double* clearSky = term("rso");
  double* rs = term("rs");
  double* fcd = term("fcd");
  double* rns = term("rns");
  double* rnl = term("rnl");
  double* rn = term("rn");
  double* g = term("g");
  // The cast lets the library write its enum values straight into the byte array. That needs the
  // enum to be exactly one byte wide; a wider one would run past the end of the column. A null
  // pointer stays null through the cast.
  auto* eaSource = reinterpret_cast<vexlo::et::HumiditySource*>(
      wanted(want, "ea_source") ? sources.add("ea_source") : nullptr);
  auto* rsSource = reinterpret_cast<vexlo::et::RadiationSource*>(
      wanted(want, "rs_source") ? sources.add("rs_source") : nullptr);

  // Taken while the GIL is held, so that the pieces index bare memory and leave the Python objects
  // alone.
  const float* lat = latitudes.data();
  const double* elevation = elevations.data();
  const double* windHeight = windHeights.data();
  // A span computes its first year anew: spans end where a year does, if
  // they can; the values of a day do not depend on where its span begins.
  const auto newYear = [&](std::size_t i) {
    // Compares neighbours only, so the days need not be sorted: going back to an earlier year
    // counts as a new year again. The test for 0 comes first because day 0 has no day before it.
    return i == 0 || calendar[i].year != calendar[i - 1].year;
  };
  // The cost of a day grows with the number of methods, as each method runs over the whole span on
  // its own. With two methods an ordinary day costs 2 * 7 = 14 units and the first day of a year 2
  // * (7 + 256) = 526.
  const ElementSpans spans = spansByCost(
      stations, n, jobs,
      [&](std::size_t i) { return methods.size() * (kDayCost + (newYear(i) ? kYearCost : 0)); },
      newYear);
  const std::span<const vexlo::CalendarDay> all(calendar);
  // Each call writes only elements s * n + begin up to s * n + end of the columns, so pieces that
  // don't overlap need no lock. The body runs with the GIL released and must not create, copy or
  // drop a Python object.
  computePieces(stations, spans, [&](std::size_t s, std::size_t begin, std::size_t end) {
    // The longitude is a fixed 0, since et_days takes none.
    const vexlo::et::Station station{lat[s], 0.0f, elevation[s]};
    // Inputs the caller left out become empty spans here, while the wind height is one number for
    // the whole station.
    vexlo::et::DailyInputColumns columns;
    columns.tmax = in.row("tmax", s, begin, end);
    columns.tmin = in.row("tmin", s, begin, end);
    columns.tdew = in.row("tdew", s, begin, end);
    columns.ea = in.row("ea", s, begin, end);
    columns.q = in.row("q", s, begin, end);
    columns.rhmax = in.row("rhmax", s, begin, end);
    columns.rhmin = in.row("rhmin", s, begin, end);
    columns.rhmean = in.row("rhmean", s, begin, end);
    columns.rs = in.row("rs", s, begin, end);
    // The key "n" is the sunshine input; the output from the field N goes by "n_max", so the two
    // can't be confused in the package.
    columns.sunshineHours = in.row("n", s, begin, end);
    columns.wind = in.row("wind", s, begin, end);
    columns.windHeight = windHeight[s];
    for (std::size_t m = 0; m < methods.size(); ++m) {
      vexlo::et::DailyOutputColumns out;
      // Each method writes to its own ET column. For m above 0 the other spans of out stay empty,
      // so a later method doesn't overwrite the first one's terms.
      out.ET = part(et[m], n, s, begin, end);
      if (m == 0) {  // the terms are the first method's
        out.pressure = part(pressure, n, s, begin, end);
        out.gamma = part(gamma, n, s, begin, end);
        out.es = part(es, n, s, begin, end);
        out.ea = part(ea, n, s, begin, end);
        out.slope = part(slope, n, s, begin, end);
        out.u2 = part(u2, n, s, begin, end);
        out.RA = part(ra, n, s, begin, end);
        out.N = part(nMax, n, s, begin, end);
        out.RSO = part(clearSky, n, s, begin, end);
        out.RS = part(rs, n, s, begin, end);
        out.fcd = part(fcd, n, s, begin, end);
        out.RNS = part(rns, n, s, begin, end);
        out.RNL = part(rnl, n, s, begin, end);
        out.RN = part(rn, n, s, begin, end);
        out.G = part(g, n, s, begin, end);
        out.humiditySource = part(eaSource, n, s, begin, end);
        out.radiationSource = part(rsSource, n, s, begin, end);
      }
      // The days are cut to the same begin and end as the columns, so element 0 of every span is
      // day begin. Cutting one without the other would pair values with the wrong dates.
      vexlo::et::computeDays(station, all.subspan(begin, end - begin), columns, options[m], out);
    }
    return std::optional<std::pair<std::size_t, std::int32_t>>();
  });
  // The dict is built only after computePieces has returned, when the GIL is held again and the
  // columns are complete.
  py::dict d;
  reals.into(d);
  sources.into(d);
  return d;
}

// hours(latitudes, longitudes, elevations, wind_heights, years, doys,
//       minutes, inputs, methods, rso, estimate, want, jobs)
//   -> dict of (stations x periods) arrays
//
// The periods of each station in the order given, one state carried from
// each to the next (fcd 1 before the first period with the sun high).
py::dict hours(const Singles& latitudes, const Singles& longitudes, const Reals& elevations,
               const Reals& windHeights, const Counts& years, const Counts& doys,
               const Counts& startMinutes, const py::dict& given,
               const std::vector<std::string>& methodNames, std::string_view rso, bool estimate,
               const std::vector<std::string>& want, unsigned jobs) {
  const std::size_t stations = lengthOf(latitudes, "latitudes");
  if (lengthOf(longitudes, "longitudes") != stations ||
      lengthOf(elevations, "elevations") != stations ||
      lengthOf(windHeights, "wind_heights") != stations)
    throw py::value_error(
        "latitudes, longitudes, elevations and wind_heights must be of one length");
  const std::size_t n = lengthOf(years, "years");
  if (lengthOf(doys, "doys") != n || lengthOf(startMinutes, "minutes") != n)
    throw py::value_error("years, doys and minutes must be of one length");
  // One list of starts serves all stations, already in UTC, so no station needs an offset of its
  // own.
  std::vector<vexlo::PeriodStart> starts(n);
  for (std::size_t i = 0; i < n; ++i) {
    starts[i] = {{years.data()[i], doys.data()[i]}, startMinutes.data()[i]};
    // The year is tested before daysInYear is called with it. Minutes run from 0 to kMinutesPerDay
    // - 1; the minute after the last one has to be given as minute 0 of the next day.
    if (starts[i].day.year < 1 || starts[i].day.year > 9999 || starts[i].day.DOY < 1 ||
        starts[i].day.DOY > vexlo::daysInYear(starts[i].day.year) || starts[i].minute < 0 ||
        starts[i].minute >= vexlo::kMinutesPerDay)
      throw py::value_error("a period start outside the years 1 to 9999 or outside its day");
  }
  const std::vector<Method> methods = methodsNamed(methodNames);
  // methodNamed accepts these two, so they are turned away here, before any column is allocated.
  for (const Method method : methods)
    if (method == Method::hargreaves || method == Method::priestleyTaylor)
      throw py::value_error("\"" + std::string(vexlo::et::methodName(method)) +
                            "\" has no hourly form");
  // Hours have one temperature and one relative humidity instead of daily extremes, and no
  // sunshine input: "n" is refused here although days accepts it.
  const Inputs in(given, stations, n, {"t", "tdew", "q", "rh", "rs", "wind", "ea"});
  std::vector<vexlo::et::Options> options;
  for (const Method method : methods) options.push_back(optionsOf(method, rso, estimate));

  Outputs<double> reals(stations, n);
  Outputs<std::uint8_t> flags(stations, n);
  std::vector<double*> et;
  for (const std::string& name : methodNames) et.push_back(reals.add(name));
  const auto term = [&](std::string_view name) {
    return wanted(want, name) ? reals.add(std::string(name)) : nullptr;
  };
  // Pressure and gamma aren't passed to computeHours; the loop at the end of each piece fills
  // them.
  double* pressure = term("pressure");
  double* gamma = term("gamma");
  double* es = term("es");
  double* ea = term("ea");
  double* slope = term("slope");
  double* u2 = term("u2");
  double* ra = term("ra");
  double* sinBeta = term("sin_beta");
  double* clearSky = term("rso");
  double* rs = term("rs");
  double* fcd = term("fcd");
  double* rns = term("rns");
  double* rnl = term("rnl");
  double* rn = term("rn");
  double* g = term("g");
  auto* eaSource = reinterpret_cast<vexlo::et::HumiditySource*>(
      wanted(want, "ea_source") ? flags.add("ea_source") : nullptr);
  // Written through a bool pointer, which needs bool to be one byte. The array itself stays uint8,
  // so Python sees 0 and 1.
  auto* carried =
      reinterpret_cast<bool*>(wanted(want, "fcd_carried") ? flags.add("fcd_carried") : nullptr);

  const float* lat = latitudes.data();
  const float* lon = longitudes.data();
  const double* elevation = elevations.data();
  const double* windHeight = windHeights.data();
  // A station's periods are one span: each hands its state to the next.
  const ElementSpans whole = wholeRows(stations, n, jobs, n * kHourCost * methods.size());
  // For scale, the cost given to wholeRows for 8760 hours and one method is 8760 * 25 = 219000
  // units, about 2.2 milliseconds a station.
  const std::span<const vexlo::PeriodStart> all(starts);
  // The begin and end of a piece are left unnamed because each piece is a whole row; the spans
  // below run from 0 to n instead. Cutting rows here would restart the state in the middle of a
  // station.
  computePieces(stations, whole, [&](std::size_t s, std::size_t, std::size_t) {
    const vexlo::et::Station station{lat[s], lon[s], elevation[s]};
    vexlo::et::HourlyInputColumns columns;
    columns.T = in.row("t", s, 0, n);
    columns.tdew = in.row("tdew", s, 0, n);
    columns.ea = in.row("ea", s, 0, n);
    columns.q = in.row("q", s, 0, n);
    columns.rh = in.row("rh", s, 0, n);
    columns.rs = in.row("rs", s, 0, n);
    columns.wind = in.row("wind", s, 0, n);
    columns.windHeight = windHeight[s];
    for (std::size_t m = 0; m < methods.size(); ++m) {
      vexlo::et::HourlyOutputColumns out;
      out.ET = part(et[m], n, s, 0, n);
      // As in days, only the first method fills the terms; the others give their ET alone.
      if (m == 0) {
        out.es = part(es, n, s, 0, n);
        out.ea = part(ea, n, s, 0, n);
        out.slope = part(slope, n, s, 0, n);
        out.u2 = part(u2, n, s, 0, n);
        out.RA = part(ra, n, s, 0, n);
        out.sinBeta = part(sinBeta, n, s, 0, n);
        out.RSO = part(clearSky, n, s, 0, n);
        out.RS = part(rs, n, s, 0, n);
        out.fcd = part(fcd, n, s, 0, n);
        out.RNS = part(rns, n, s, 0, n);
        out.RNL = part(rnl, n, s, 0, n);
        out.RN = part(rn, n, s, 0, n);
        out.G = part(g, n, s, 0, n);
        out.humiditySource = part(eaSource, n, s, 0, n);
        out.fcdCarried = part(carried, n, s, 0, n);
      }
      // Made anew for each station and each method, so no fcd leaks from one station's last
      // period, or from one method, into the next run.
      vexlo::et::HourlyState state;
      // The 0 stands where computeHour takes its UTC offset: the starts are in UTC already. The
      // state is updated from period to period, so the order of the starts affects the result.
      vexlo::et::computeHours(station, all, 0, columns, options[m], state, out);
    }
    // The pressure and gamma of an hour are the station's.
    const double p = vexlo::et::atmosphericPressure(elevation[s]);
    // Both values depend on the elevation alone, so they are filled even for periods whose inputs
    // are NaN. When neither was asked for, the loop writes nothing.
    for (std::size_t i = 0; i < n; ++i) {
      if (pressure != nullptr) pressure[s * n + i] = p;
      if (gamma != nullptr) gamma[s * n + i] = vexlo::et::psychrometricConstant(p);
    }
    return std::optional<std::pair<std::size_t, std::int32_t>>();
  });
  py::dict d;
  reals.into(d);
  flags.into(d);
  return d;
}

// A key that is absent counts as missing, as NaN does in the column forms. Unlike Inputs, this
// doesn't notice unknown keys in the record. A value that is present but can't be converted to
// double makes the cast throw.
double valueOf(const py::dict& record, const char* name) {
  return record.contains(name) ? record[name].cast<double>() : vexlo::et::kMissing;
}

// day(latitude, elevation, year, doy, record, wind_height, method, rso,
//     estimate) -> dict of the day's terms, by computeDay itself
py::dict day(float latitude, double elevation, std::int32_t year, std::int32_t doy,
             const py::dict& record, double windHeight, std::string_view method,
             std::string_view rso, bool estimate) {
  if (year < 1 || year > 9999 || doy < 1 || doy > vexlo::daysInYear(year))
    throw py::value_error("a day outside the years 1 to 9999 or outside its year");
  vexlo::et::DailyRecord r;
  r.tmax = valueOf(record, "tmax");
  r.tmin = valueOf(record, "tmin");
  // Filled by position, so the order here must follow the order of the fields in the library's
  // struct; swapping two would compile and give wrong results. The vapour pressure ea is a field
  // of the record itself, not of humidity.
  r.humidity = {valueOf(record, "tdew"), valueOf(record, "q"), valueOf(record, "rhmax"),
                valueOf(record, "rhmin"), valueOf(record, "rhmean")};
  r.rs = valueOf(record, "rs");
  r.sunshineHours = valueOf(record, "n");
  r.ea = valueOf(record, "ea");
  r.wind = valueOf(record, "wind");
  r.windHeight = windHeight;
  // The method and rso names are resolved within this call, so a bad one throws before computeDay
  // runs. The longitude is 0, as in days.
  const vexlo::et::DailyTerms t = vexlo::et::computeDay(
      {latitude, 0.0f, elevation}, {year, doy}, r, optionsOf(methodNamed(method), rso, estimate));
  py::dict d;
  // The keys are those of the et_days terms, except that ET is under "et" and not under the
  // method's name. All terms are returned, as there is no want to choose from.
  d["et"] = t.ET;
  d["pressure"] = t.pressure;
  d["gamma"] = t.gamma;
  d["es"] = t.es;
  d["ea"] = t.ea;
  d["slope"] = t.slope;
  d["u2"] = t.u2;
  d["ra"] = t.RA;
  d["n_max"] = t.N;
  d["rso"] = t.RSO;
  d["rs"] = t.RS;
  d["fcd"] = t.fcd;
  d["rns"] = t.RNS;
  d["rnl"] = t.RNL;
  d["rn"] = t.RN;
  d["g"] = t.G;
  // Cast to a plain int, which gives the same codes as the byte columns of days.
  d["ea_source"] = static_cast<int>(t.humiditySource);
  d["rs_source"] = static_cast<int>(t.radiationSource);
  return d;
}

// hour(latitude, longitude, elevation, year, doy, minute, utc_offset,
//      record, wind_height, method, rso, estimate, fcd)
//   -> (dict of the hour's terms, the state's fcd after it), by computeHour
py::tuple hour(float latitude, float longitude, double elevation, std::int32_t year,
               std::int32_t doy, std::int32_t minute, std::int32_t utcOffset,
               const py::dict& record, double windHeight, std::string_view method,
               std::string_view rso, bool estimate, double fcd) {
  if (year < 1 || year > 9999 || doy < 1 || doy > vexlo::daysInYear(year) || minute < 0 ||
      minute >= vexlo::kMinutesPerDay)
    throw py::value_error("a period start outside the years 1 to 9999 or outside its day");
  // Both limits are allowed. The message spells the bound out as 840, so it has to change together
  // with kMostUtcOffset.
  if (utcOffset < -vexlo::kMostUtcOffset || utcOffset > vexlo::kMostUtcOffset)
    throw py::value_error("utc_offset must be from -840 to 840 minutes");
  vexlo::et::HourlyRecord r;
  r.T = valueOf(record, "t");
  // One relative humidity here, where the daily record has three; the values again go in by field
  // order.
  r.humidity = {valueOf(record, "tdew"), valueOf(record, "q"), valueOf(record, "rh")};
  r.ea = valueOf(record, "ea");
  r.rs = valueOf(record, "rs");
  r.wind = valueOf(record, "wind");
  r.windHeight = windHeight;
  // Starts from the caller's fcd, not from a default, so that a caller can chain single hours as
  // hours does within a row.
  vexlo::et::HourlyState state{fcd};
  const vexlo::et::HourlyTerms t =
      vexlo::et::computeHour({latitude, longitude, elevation}, {{year, doy}, minute}, utcOffset, r,
                             optionsOf(methodNamed(method), rso, estimate), state);
  py::dict d;
  d["et"] = t.ET;
  d["pressure"] = t.pressure;
  d["gamma"] = t.gamma;
  d["es"] = t.es;
  d["ea"] = t.ea;
  d["slope"] = t.slope;
  d["u2"] = t.u2;
  d["ra"] = t.RA;
  d["sin_beta"] = t.sinBeta;
  d["rso"] = t.RSO;
  d["rs"] = t.RS;
  d["fcd"] = t.fcd;
  d["rns"] = t.RNS;
  d["rnl"] = t.RNL;
  d["rn"] = t.RN;
  d["g"] = t.G;
  d["ea_source"] = static_cast<int>(t.humiditySource);
  d["fcd_carried"] = t.fcdCarried;
  // computeHour has updated state by now. To go on to the next period, pass this second value back
  // as fcd; starting each hour from the same fcd would lose what the last one carried.
  return py::make_tuple(d, state.fcd);
}

}  // namespace

// The least and greatest value of each input (NaN skipped: NaN when all
// are), and whether tmin is above tmax anywhere, in one pass over each on
// the threads of interruptible.h: what the package's checks look at before
// they look for where.
py::tuple valueRanges(const py::dict& given, const std::string& lower, const std::string& upper,
                      unsigned jobs) {
  // names and arrays are filled side by side, so one index v serves both, as well as data, least
  // and greatest.
  std::vector<std::string> names;
  std::vector<Reals> arrays;
  for (const auto& [key, value] : given) {
    names.push_back(py::cast<std::string>(key));
    arrays.push_back(py::cast<Reals>(value));
  }
  // Only the total size must agree, not the shape, since the values are read as one flat row. With
  // no inputs the count is 0.
  const std::size_t count = arrays.empty() ? 0 : static_cast<std::size_t>(arrays[0].size());
  for (const Reals& a : arrays)
    if (static_cast<std::size_t>(a.size()) != count)
      throw py::value_error("the inputs must all have the same size");
  // A name that isn't found gives names.size(), which equals arrays.size(). The test before the
  // tmin and tmax comparison relies on that to skip it when either input is absent.
  const auto indexOf = [&](const std::string& name) {
    return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
  };
  const std::size_t low = indexOf(lower);
  const std::size_t high = indexOf(upper);
  std::vector<const double*> data;
  for (const Reals& a : arrays) data.push_back(a.data());
  const double nan = vexlo::et::kMissing;
  // Starting at NaN works because fmin and fmax return the other argument when one is NaN: the
  // first real value replaces it, and an input with none keeps NaN.
  std::vector<double> least(arrays.size(), nan);
  std::vector<double> greatest(arrays.size(), nan);
  bool above = false;
  // Guards least, greatest and above, which all pieces share.
  std::mutex merging;
  // One row of `count` values, cut in spans of equal cost.
  const ElementSpans spans = evenSpans(1, count, jobs, arrays.size());
  computePieces(1, spans, [&](std::size_t, std::size_t begin, std::size_t end) {
    // Each piece collects its own results first and takes the lock only once at its end, so the
    // scans themselves run in parallel.
    std::vector<double> lo(arrays.size(), nan);
    std::vector<double> hi(arrays.size(), nan);
    // Comparisons that a NaN fails leave it out, in a loop the compiler
    // can put in vector registers.
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    for (std::size_t v = 0; v < arrays.size(); ++v) {
      // Starting from the infinities lets the first real value win both comparisons. For 3, NaN, 1
      // the least goes 3, 3, 1 and the greatest stays at 3, as the NaN fails both tests.
      double a = kInfinity;
      double b = -kInfinity;
      bool seen = false;
      for (std::size_t i = begin; i < end; ++i) {
        const double x = data[v][i];
        a = x < a ? x : a;
        b = x > b ? x : b;
        // x == x is false only for NaN. The flag can't be read off a and b alone: an input of
        // nothing but +infinity leaves a at its starting value and still has values.
        seen |= x == x;
      }
      // Without the flag, a span of nothing but NaN would pass its starting infinities into the
      // merge as if they were data.
      lo[v] = seen ? a : nan;
      hi[v] = seen ? b : nan;
    }
    bool spanAbove = false;
    // A comparison with NaN is false, so a pair with either value missing doesn't count as above.
    if (low < arrays.size() && high < arrays.size())
      for (std::size_t i = begin; i < end; ++i) spanAbove |= data[low][i] > data[high][i];
    const std::lock_guard<std::mutex> lock(merging);
    for (std::size_t v = 0; v < arrays.size(); ++v) {
      // A NaN from a span without values leaves the merged result as it was, and the outcome
      // doesn't depend on which piece finishes first.
      least[v] = std::fmin(least[v], lo[v]);
      greatest[v] = std::fmax(greatest[v], hi[v]);
    }
    above |= spanAbove;
    return std::optional<std::pair<std::size_t, std::int32_t>>{};
  });
  py::dict ranges;
  for (std::size_t v = 0; v < arrays.size(); ++v)
    ranges[py::str(names[v])] = py::make_tuple(least[v], greatest[v]);
  return py::make_tuple(ranges, above);
}

// Each py::arg list is matched to the C++ parameters by position, so the two must be changed
// together. None of the arguments has a default: the Python caller has to pass them all.
void bindEt(py::module_& m) {
  m.def("value_ranges", &valueRanges, py::arg("inputs"), py::arg("lower"), py::arg("upper"),
        py::arg("jobs"),
        "value_ranges(inputs, lower, upper, jobs) -> (ranges, lower_above_upper)\n\n"
        "inputs: dict of float64 arrays of one size; ranges: name -> (least, greatest),\n"
        "NaN skipped (NaN when all are); lower_above_upper: whether inputs[lower] is\n"
        "above inputs[upper] anywhere (False when either is not given).");
  m.def("et_days", &days, py::arg("latitudes"), py::arg("elevations"), py::arg("wind_heights"),
        py::arg("years"), py::arg("doys"), py::arg("inputs"), py::arg("methods"), py::arg("rso"),
        py::arg("estimate"), py::arg("want"), py::arg("jobs"),
        "et_days(latitudes, elevations, wind_heights, years, doys, inputs, methods, rso,\n"
        "        estimate, want, jobs) -> dict of (stations, days) arrays\n\n"
        "inputs: tmax, tmin, tdew, ea, q, rhmax, rhmin, rhmean, rs, n, wind as float64\n"
        "(stations, days) arrays in the library's units, NaN where missing; the result\n"
        "has each method's ET by its name and the terms in want (of the first method).\n"
        "The GIL is released while the threads compute; a signal (Ctrl-C) stops them.");
  m.def("et_hours", &hours, py::arg("latitudes"), py::arg("longitudes"), py::arg("elevations"),
        py::arg("wind_heights"), py::arg("years"), py::arg("doys"), py::arg("minutes"),
        py::arg("inputs"), py::arg("methods"), py::arg("rso"), py::arg("estimate"), py::arg("want"),
        py::arg("jobs"),
        "et_hours(latitudes, longitudes, elevations, wind_heights, years, doys, minutes,\n"
        "         inputs, methods, rso, estimate, want, jobs) -> dict of (stations, hours)\n\n"
        "The 60-minute periods starting at the UTC days and minutes given, in that order\n"
        "for each station; inputs: t, tdew, ea, q, rh, rs, wind.");
  m.def("et_day", &day, py::arg("latitude"), py::arg("elevation"), py::arg("year"), py::arg("doy"),
        py::arg("record"), py::arg("wind_height"), py::arg("method"), py::arg("rso"),
        py::arg("estimate"),
        "et_day(latitude, elevation, year, doy, record, wind_height, method, rso, estimate)\n"
        "  -> dict of the day's terms and its ET (the library's one-value form)");
  m.def("et_hour", &hour, py::arg("latitude"), py::arg("longitude"), py::arg("elevation"),
        py::arg("year"), py::arg("doy"), py::arg("minute"), py::arg("utc_offset"),
        py::arg("record"), py::arg("wind_height"), py::arg("method"), py::arg("rso"),
        py::arg("estimate"), py::arg("fcd"),
        "et_hour(latitude, longitude, elevation, year, doy, minute, utc_offset, record,\n"
        "        wind_height, method, rso, estimate, fcd) -> (terms, fcd after it)");
}
