// vexlo._core: years and dated days of the solar library as numpy arrays,
// one row per latitude. The package around it checks and converts the
// arguments; what reaches this file is a contiguous array of binary32
// latitudes in range, valid days (a year and a day of that year each), a
// policy and a declination name and a number of threads. The units of ra
// are the package's: what comes back is in MJ m-2 day-1.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "interruptible.h"
#include "option_names.h"
#include "vexlo/solar.h"
#include "vexlo/version.h"

namespace py = pybind11;

namespace vexlo {
// The lanes the daily formulas use ("none", "sse2", "avx2", ...), as
// VEXLO_LANES and the processor choose them (src/solar/formulas.cpp).
const char* laneNameInUse() noexcept;
}  // namespace vexlo

namespace {

// The package's own helpers: the pieces of a computation, the option names.
using namespace vexlo::python;

constexpr std::size_t kDays = vexlo::kDaysInYear;

// DOY and the daily quantities: the columns of a year.
constexpr std::size_t kYearColumns = 1 + vexlo::kDailyQuantityCount;

// The keys of a year's dict, in the order of the report's columns, made
// once: a call of year() then creates no strings.
const std::array<py::object, kYearColumns>& yearKeys() {
  static const auto* keys = [] {
    auto* made = new std::array<py::object, kYearColumns>;
    (*made)[0] = py::str("doy");
    for (std::size_t i = 0; i < vexlo::kDailyQuantityCount; ++i) {
      const std::string_view key = vexlo::kDailyQuantities[i].key;
      (*made)[i + 1] = py::str(key.data(), key.size());
    }
    return made;
  }();
  return *keys;
}

// The (rows x days) arrays of a grid, allocated while the GIL is held.
class GridArrays {
 public:
  explicit GridArrays(std::size_t rows, std::size_t days = kDays) {
    const std::vector<py::ssize_t> shape{static_cast<py::ssize_t>(rows),
                                         static_cast<py::ssize_t>(days)};
    doy_ = py::array_t<std::int32_t>(shape);
    for (auto& column : reals_) column = py::array_t<float>(shape);
  }

  vexlo::YearColumns columns() {
    vexlo::YearColumns columns;
    columns.DOY = doy_.mutable_data();
    for (std::size_t i = 0; i < vexlo::kDailyQuantityCount; ++i)
      columns.*vexlo::kDailyQuantities[i].column = reals_[i].mutable_data();
    return columns;
  }

  // The keys in the order of the report's columns.
  py::dict toDict() const {
    const auto& keys = yearKeys();
    py::dict d;
    d[keys[0]] = doy_;
    for (std::size_t i = 0; i < vexlo::kDailyQuantityCount; ++i) d[keys[i + 1]] = reals_[i];
    return d;
  }

 private:
  py::array_t<std::int32_t> doy_;
  py::array_t<float> reals_[vexlo::kDailyQuantityCount];
};

// A span's stop for computePieces: the element of a stop at `begin` + the
// library's stop position (1 + the index among those given), with whether
// that day has no sunset (1) or no sunrise (0) as its detail.
std::optional<std::pair<std::size_t, std::int32_t>> stopIn(std::size_t begin,
                                                           const vexlo::YearOutcome& outcome) {
  if (outcome.stopDay == 0) return std::nullopt;
  return std::pair{begin + static_cast<std::size_t>(outcome.stopDay - 1),
                   outcome.stoppedAt == vexlo::PolarSide::noSunset ? 1 : 0};
}

// compute(latitudes, polar, declination, jobs)
//   -> (columns, stopped row or None, stop day, whether it has no sunset)
py::tuple compute(py::array_t<float, py::array::c_style> latitudes, std::string_view polarName,
                  std::string_view declinationName, unsigned jobs) {
  if (latitudes.ndim() != 1) throw py::value_error("latitudes must be one-dimensional");
  const vexlo::SolarOptions options{polarNamed(polarName), declinationNamed(declinationName)};
  const std::size_t rows = static_cast<std::size_t>(latitudes.shape(0));
  const float* latitude = latitudes.data();

  GridArrays arrays(rows);
  const vexlo::YearColumns out = arrays.columns();
  // A year is one span: its days are computed together.
  ElementSpans year{{0, kDays}, kDays};
  const std::optional<Stop> stopped =
      computePieces(rows, year, jobs, [&](std::size_t row, std::size_t, std::size_t) {
        return stopIn(0, vexlo::computeYear(latitude[row], options, vexlo::gridRow(out, row)));
      });
  if (!stopped) return py::make_tuple(arrays.toDict(), py::none(), 0, false);
  return py::make_tuple(arrays.toDict(), stopped->row, stopped->element + 1, stopped->detail != 0);
}

// The cost of dated day i for spansByCost: a day whose year is not that of
// the day before computes its whole year.
constexpr std::size_t kYearCost = vexlo::kMostDaysInYear;

// compute_days(latitudes, years, doys, polar, declination, jobs)
//   -> (columns, stopped row or None, position of its stop day, whether it
//       has no sunset)
py::tuple computeDatedDays(py::array_t<float, py::array::c_style> latitudes,
                           py::array_t<std::int32_t, py::array::c_style> years,
                           py::array_t<std::int32_t, py::array::c_style> doys,
                           std::string_view polarName, std::string_view declinationName,
                           unsigned jobs) {
  if (latitudes.ndim() != 1) throw py::value_error("latitudes must be one-dimensional");
  if (years.ndim() != 1 || doys.ndim() != 1 || years.shape(0) != doys.shape(0))
    throw py::value_error("years and doys must be one-dimensional, of the same length");
  const vexlo::SolarOptions options{polarNamed(polarName), declinationNamed(declinationName)};
  std::vector<vexlo::CalendarDay> days(static_cast<std::size_t>(years.shape(0)));
  for (std::size_t i = 0; i < days.size(); ++i) {
    days[i] = {years.data()[i], doys.data()[i]};
    if (days[i].DOY < 1 || days[i].DOY > vexlo::daysInYear(days[i].year))
      throw py::value_error("a day of the year outside its year");
  }
  // A span computes its first year anew: spans end where a year does, if
  // they can (the values of a day are its whole year's wherever a span
  // begins).
  const auto newYear = [&](std::size_t i) { return i == 0 || days[i].year != days[i - 1].year; };
  const ElementSpans spans = spansByCost(
      days.size(), [&](std::size_t i) { return newYear(i) ? 1 + kYearCost : 1; }, newYear);
  const std::size_t rows = static_cast<std::size_t>(latitudes.shape(0));
  const float* latitude = latitudes.data();

  GridArrays arrays(rows, days.size());
  const vexlo::YearColumns out = arrays.columns();
  const std::span<const vexlo::CalendarDay> all(days);
  const std::optional<Stop> stopped =
      computePieces(rows, spans, jobs, [&](std::size_t row, std::size_t begin, std::size_t end) {
        // gridRow with rows of one element picks the columns at an offset.
        const vexlo::YearColumns columns = vexlo::gridRow(out, row * days.size() + begin, 1);
        return stopIn(begin, vexlo::computeDays(latitude[row], all.subspan(begin, end - begin),
                                                options, columns));
      });
  if (!stopped) return py::make_tuple(arrays.toDict(), py::none(), 0, false);
  return py::make_tuple(arrays.toDict(), stopped->row, stopped->element, stopped->detail != 0);
}

// A one-dimensional array of `count` values of numpy type `type`: into
// `data`, kept alive by `base`, or of its own without them. numpy's calls
// are made directly, as pybind11's array does, without its vectors of
// shape and strides: the arrays of year() are most of what a call costs
// beside the computation.
py::object vectorOf(int type, std::size_t count, void* data = nullptr,
                    const py::object& base = {}) {
  const auto& api = py::detail::npy_api::get();
  Py_intptr_t shape[1] = {static_cast<Py_intptr_t>(count)};
  constexpr int kFlags = py::detail::npy_api::NPY_ARRAY_C_CONTIGUOUS_ |
                         py::detail::npy_api::NPY_ARRAY_ALIGNED_ |
                         py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
  PyObject* descr = api.PyArray_DescrFromType_(type);
  if (descr == nullptr) throw py::error_already_set();
  // The descriptor is stolen, whatever the outcome.
  auto array = py::reinterpret_steal<py::object>(api.PyArray_NewFromDescr_(
      api.PyArray_Type_, descr, 1, shape, nullptr, data, data ? kFlags : 0, nullptr));
  if (!array) throw py::error_already_set();
  if (base && api.PyArray_SetBaseObject_(array.ptr(), base.inc_ref().ptr()) != 0)
    throw py::error_already_set();
  return array;
}

// year(latitude, polar, declination)
//   -> (columns, stop day or 0, whether it has no sunset)
//
// One latitude's year on the calling thread. Its arrays are views into
// one block of memory, so a call allocates once for all of them.
py::tuple year(float latitude, std::string_view polarName, std::string_view declinationName) {
  using NumpyApi = py::detail::npy_api;
  const vexlo::SolarOptions options{polarNamed(polarName), declinationNamed(declinationName)};
  const py::object block = vectorOf(NumpyApi::NPY_FLOAT_, kYearColumns * kDays);
  float* base = reinterpret_cast<float*>(py::detail::array_proxy(block.ptr())->data);
  const auto column = [base](std::size_t i) { return base + i * kDays; };
  vexlo::YearColumns out;
  out.DOY = reinterpret_cast<std::int32_t*>(column(0));
  for (std::size_t i = 0; i < vexlo::kDailyQuantityCount; ++i)
    out.*vexlo::kDailyQuantities[i].column = column(i + 1);
  vexlo::YearOutcome outcome;
  {
    py::gil_scoped_release released;
    outcome = vexlo::computeYear(latitude, options, out);
  }
  const std::array<py::object, kYearColumns>& keys = yearKeys();
  // Made with room for the keys, so that adding them never resizes it.
  auto columns = py::reinterpret_steal<py::dict>(_PyDict_NewPresized(kYearColumns));
  if (!columns) throw py::error_already_set();
  for (std::size_t i = 0; i < kYearColumns; ++i) {
    const py::object array =
        vectorOf(i == 0 ? NumpyApi::NPY_INT32_ : NumpyApi::NPY_FLOAT_, kDays, column(i), block);
    if (PyDict_SetItem(columns.ptr(), keys[i].ptr(), array.ptr()) != 0)
      throw py::error_already_set();
  }
  return py::make_tuple(std::move(columns), outcome.stopDay,
                        outcome.stoppedAt == vexlo::PolarSide::noSunset);
}

}  // namespace

void bindHourly(py::module_& m);  // hourly.cpp

PYBIND11_MODULE(_core, m) {
  m.doc() = "The compiled part of vexlo; use the functions of the vexlo package.";
  m.attr("__version__") = vexlo::kVersion;
  m.attr("DAYS_IN_YEAR") = vexlo::kDaysInYear;
  m.attr("LANES") = vexlo::laneNameInUse();
  // The daily quantities as (key, long name, unit), the unit "" where it
  // is that of the units asked for.
  py::list quantities;
  for (const vexlo::DailyQuantity& quantity : vexlo::kDailyQuantities)
    quantities.append(py::make_tuple(py::str(quantity.key.data(), quantity.key.size()),
                                     py::str(quantity.longName.data(), quantity.longName.size()),
                                     py::str(quantity.unit.data(), quantity.unit.size())));
  m.attr("QUANTITIES") = py::tuple(quantities);
  m.def("compute", &compute, py::arg("latitudes"), py::arg("polar"), py::arg("declination"),
        py::arg("jobs"),
        "compute(latitudes, polar, declination, jobs)\n"
        "  -> (columns, stopped_row, stop_day, no_sunset)\n\n"
        "latitudes: 1-D float32 array in [-90, 90]; polar: 'clip', 'nan' or 'stop';\n"
        "declination: 'cooper' or 'fao56'; jobs: threads, 0 for the number of processors. The GIL "
        "is released while\n"
        "the threads compute; a signal (Ctrl-C) stops them within a few hundredths of a second.");
  m.def("year", &year, py::arg("latitude"), py::arg("polar"), py::arg("declination"),
        "year(latitude, polar, declination) -> (columns, stop_day, no_sunset)\n\n"
        "latitude: a binary32 value in [-90, 90]; polar: 'clip', 'nan' or 'stop';\n"
        "declination: 'cooper' or 'fao56'.\n"
        "The columns of one latitude's 365 days; stop_day is 0 unless polar='stop'\n"
        "met a day without sunrise or sunset.");
  m.def("compute_days", &computeDatedDays, py::arg("latitudes"), py::arg("years"), py::arg("doys"),
        py::arg("polar"), py::arg("declination"), py::arg("jobs"),
        "compute_days(latitudes, years, doys, polar, declination, jobs)\n"
        "  -> (columns, stopped_row, stop_position, no_sunset)\n\n"
        "latitudes: 1-D float32 array in [-90, 90]; years, doys: 1-D int32 arrays of\n"
        "valid days; polar: 'clip', 'nan' or 'stop'; declination: 'cooper' or 'fao56';\n"
        "jobs: threads, 0 for the number of processors. The GIL is released while\n"
        "the threads compute; a signal (Ctrl-C) stops them within a few hundredths of a second.");
  bindHourly(m);
}
