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
#include <exception>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "calendar_days.h"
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

// The cost of a year's computation, in the units of interruptible.h.
constexpr std::size_t kYearCost = 256;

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

// A one-dimensional array of `count` values of numpy type `type`, or a
// (rows x count) one: into `data`, kept alive by `base`, or of its own
// without them. numpy's calls are made directly, as pybind11's array does,
// without its vectors of shape and strides: the arrays of year() are most
// of what a call costs beside the computation.
py::object arrayOf(int type, std::size_t count, void* data = nullptr, const py::object& base = {},
                   std::optional<std::size_t> rows = std::nullopt) {
  const auto& api = py::detail::npy_api::get();
  Py_intptr_t shape[2] = {static_cast<Py_intptr_t>(rows.value_or(count)),
                          static_cast<Py_intptr_t>(count)};
  const int dimensions = rows ? 2 : 1;
  Py_intptr_t* sizes = rows ? shape : shape + 1;
  constexpr int kFlags = py::detail::npy_api::NPY_ARRAY_C_CONTIGUOUS_ |
                         py::detail::npy_api::NPY_ARRAY_ALIGNED_ |
                         py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
  PyObject* descr = api.PyArray_DescrFromType_(type);
  if (descr == nullptr) throw py::error_already_set();
  // The descriptor is stolen, whatever the outcome.
  auto array = py::reinterpret_steal<py::object>(api.PyArray_NewFromDescr_(
      api.PyArray_Type_, descr, dimensions, sizes, nullptr, data, data ? kFlags : 0, nullptr));
  if (!array) throw py::error_already_set();
  if (base && api.PyArray_SetBaseObject_(array.ptr(), base.inc_ref().ptr()) != 0)
    throw py::error_already_set();
  return array;
}

void* dataOf(const py::object& array) { return py::detail::array_proxy(array.ptr())->data; }

// The columns of a grid up to this size share one block of memory, allocated
// once: ten arrays of their own cost more in page faults than the
// computation of a few hundred rows. A larger grid's columns are arrays of
// their own, so that one of them kept does not keep the others.
constexpr std::size_t kMostBlockBytes = std::size_t{16} << 20;

// The (rows x days) arrays of a grid, allocated while the GIL is held;
// without DOY where `withDOY` is false (the days' own DOY serve).
class GridArrays {
 public:
  explicit GridArrays(std::size_t rows, std::size_t days = kDays, bool withDOY = true)
      : rows_(rows), days_(days), first_(withDOY ? 0 : 1) {
    using NumpyApi = py::detail::npy_api;
    const std::size_t values = rows * days;
    const std::size_t columns = kYearColumns - first_;
    if (values * columns * sizeof(float) <= kMostBlockBytes) {
      block_ = arrayOf(NumpyApi::NPY_FLOAT_, values * columns);
      auto* base = static_cast<float*>(dataOf(block_));
      for (std::size_t i = first_; i < kYearColumns; ++i) data_[i] = base + (i - first_) * values;
    } else {
      for (std::size_t i = first_; i < kYearColumns; ++i) {
        own_[i] =
            arrayOf(i == 0 ? NumpyApi::NPY_INT32_ : NumpyApi::NPY_FLOAT_, days, nullptr, {}, rows);
        data_[i] = dataOf(own_[i]);
      }
    }
  }

  vexlo::YearColumns columns() {
    vexlo::YearColumns columns;
    columns.DOY = static_cast<std::int32_t*>(data_[0]);
    for (std::size_t i = 0; i < vexlo::kDailyQuantityCount; ++i)
      columns.*vexlo::kDailyQuantities[i].column = static_cast<float*>(data_[i + 1]);
    return columns;
  }

  // The keys in the order of the report's columns.
  py::dict toDict() const {
    using NumpyApi = py::detail::npy_api;
    const auto& keys = yearKeys();
    py::dict d;
    for (std::size_t i = first_; i < kYearColumns; ++i)
      d[keys[i]] = block_ ? arrayOf(i == 0 ? NumpyApi::NPY_INT32_ : NumpyApi::NPY_FLOAT_, days_,
                                    data_[i], block_, rows_)
                          : own_[i];
    return d;
  }

 private:
  std::size_t rows_;
  std::size_t days_;
  std::size_t first_;  // the first column there: 1 without DOY
  py::object block_;
  py::object own_[kYearColumns];
  void* data_[kYearColumns] = {};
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
  const ElementSpans year = wholeRows(rows, kDays, jobs, kYearCost);
  const std::optional<Stop> stopped =
      computePieces(rows, year, [&](std::size_t row, std::size_t, std::size_t) {
        return stopIn(0, vexlo::computeYear(latitude[row], options, vexlo::gridRow(out, row)));
      });
  if (!stopped) return py::make_tuple(arrays.toDict(), py::none(), 0, false);
  return py::make_tuple(arrays.toDict(), stopped->row, stopped->element + 1, stopped->detail != 0);
}

// The cost of dated day i for spansByCost: a day whose year is not that of
// the day before computes its whole year (a few microseconds); the others
// are copied from it, or written in place.
constexpr std::size_t kDayCost = 1;

// compute_days(latitudes, years, doys, polar, declination, jobs)
//   -> (columns, stopped row or None, position of its stop day, whether it
//       has no sunset)
//
// The columns are the quantities without DOY, which the doys given are.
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
  // The length of a year is taken once for each run of days of one year.
  std::int32_t year = 0;
  std::int32_t yearDays = 0;
  for (std::size_t i = 0; i < days.size(); ++i) {
    days[i] = {years.data()[i], doys.data()[i]};
    if (i == 0 || days[i].year != year) {
      year = days[i].year;
      yearDays = vexlo::daysInYear(year);
    }
    if (days[i].DOY < 1 || days[i].DOY > yearDays)
      throw py::value_error("a day of the year outside its year");
  }
  // A span computes its first year anew: spans end where a year does, if
  // they can (the values of a day are its whole year's wherever a span
  // begins).
  const auto newYear = [&](std::size_t i) { return i == 0 || days[i].year != days[i - 1].year; };
  const std::size_t rows = static_cast<std::size_t>(latitudes.shape(0));
  const ElementSpans spans = spansByCost(
      rows, days.size(), jobs,
      [&](std::size_t i) { return newYear(i) ? kDayCost + kYearCost : kDayCost; }, newYear);
  const float* latitude = latitudes.data();

  GridArrays arrays(rows, days.size(), false);
  const vexlo::YearColumns out = arrays.columns();
  const std::span<const vexlo::CalendarDay> all(days);
  const std::optional<Stop> stopped =
      computePieces(rows, spans, [&](std::size_t row, std::size_t begin, std::size_t end) {
        // gridRow with rows of one element picks the columns at an offset.
        const vexlo::YearColumns columns = vexlo::gridRow(out, row * days.size() + begin, 1);
        return stopIn(begin, vexlo::computeDays(latitude[row], all.subspan(begin, end - begin),
                                                options, columns));
      });
  if (!stopped) return py::make_tuple(arrays.toDict(), py::none(), 0, false);
  return py::make_tuple(arrays.toDict(), stopped->row, stopped->element, stopped->detail != 0);
}

// days_of_dates(days) -> (years, doys, first index outside 1 to 9999 or -1)
//
// Days counted from 1970-01-01 (datetime64[D] as int64, NaT the least
// int64) as int32 years and days of the year.
py::tuple daysOfDates(py::array_t<std::int64_t, py::array::c_style> days) {
  if (days.ndim() != 1) throw py::value_error("days must be one-dimensional");
  const auto count = static_cast<std::size_t>(days.shape(0));
  py::array_t<std::int32_t> years(static_cast<py::ssize_t>(count));
  py::array_t<std::int32_t> doys(static_cast<py::ssize_t>(count));
  const std::int64_t* day = days.data();
  std::int32_t* year = years.mutable_data();
  std::int32_t* doy = doys.mutable_data();
  DayReader read;
  for (std::size_t i = 0; i < count; ++i) {
    if (day[i] < kFirstDay || day[i] > kLastDay)
      return py::make_tuple(years, doys, static_cast<py::ssize_t>(i));
    const vexlo::CalendarDay calendarDay = read(day[i]);
    year[i] = calendarDay.year;
    doy[i] = calendarDay.DOY;
  }
  return py::make_tuple(years, doys, -1);
}

// The columns of one latitude's year on the calling thread, and its outcome.
// Its arrays are views into one block of memory, so a call allocates once
// for all of them.
py::object yearColumns(float latitude, const vexlo::SolarOptions& options,
                       vexlo::YearOutcome& outcome) {
  using NumpyApi = py::detail::npy_api;
  const py::object block = arrayOf(NumpyApi::NPY_FLOAT_, kYearColumns * kDays);
  float* base = static_cast<float*>(dataOf(block));
  const auto column = [base](std::size_t i) { return base + i * kDays; };
  vexlo::YearColumns out;
  out.DOY = reinterpret_cast<std::int32_t*>(column(0));
  for (std::size_t i = 0; i < vexlo::kDailyQuantityCount; ++i)
    out.*vexlo::kDailyQuantities[i].column = column(i + 1);
  // Computed with the GIL held: a year takes a few microseconds, hardly
  // more than releasing and taking the GIL back.
  outcome = vexlo::computeYear(latitude, options, out);
  const std::array<py::object, kYearColumns>& keys = yearKeys();
  // Made with room for the keys, so that adding them never resizes it.
  auto columns = py::reinterpret_steal<py::dict>(_PyDict_NewPresized(kYearColumns));
  if (!columns) throw py::error_already_set();
  for (std::size_t i = 0; i < kYearColumns; ++i) {
    const py::object array =
        arrayOf(i == 0 ? NumpyApi::NPY_INT32_ : NumpyApi::NPY_FLOAT_, kDays, column(i), block);
    if (PyDict_SetItem(columns.ptr(), keys[i].ptr(), array.ptr()) != 0)
      throw py::error_already_set();
  }
  return columns;
}

// year(latitude, polar, declination)
//   -> (columns, stop day or 0, whether it has no sunset)
py::tuple year(float latitude, std::string_view polarName, std::string_view declinationName) {
  const vexlo::SolarOptions options{polarNamed(polarName), declinationNamed(declinationName)};
  vexlo::YearOutcome outcome;
  py::object columns = yearColumns(latitude, options, outcome);
  return py::make_tuple(std::move(columns), outcome.stopDay,
                        outcome.stoppedAt == vexlo::PolarSide::noSunset);
}

// The text of an exact str, or nothing.
std::optional<std::string_view> exactText(PyObject* object) {
  if (!PyUnicode_CheckExact(object)) return std::nullopt;
  Py_ssize_t size = 0;
  const char* text = PyUnicode_AsUTF8AndSize(object, &size);
  if (text == nullptr) {
    PyErr_Clear();  // a str with lone surrogates: not a name, for the checks to refuse
    return std::nullopt;
  }
  return std::string_view(text, static_cast<std::size_t>(size));
}

// plain_year(latitude, polar, declination) -> columns or None
//
// vexlo.year's common call, checked here at once: a Python float latitude
// in [-90, 90] (rounding to binary32 keeps it there), the options exact str
// of the names, a year without a stop. Anything else is None, for the
// package to check and call year().
PyObject* plainYear(PyObject*, PyObject* const* args, Py_ssize_t count) noexcept {
  if (count != 3 || !PyFloat_CheckExact(args[0])) Py_RETURN_NONE;
  const double latitude = PyFloat_AS_DOUBLE(args[0]);
  if (!(latitude >= -90.0 && latitude <= 90.0)) Py_RETURN_NONE;
  const std::optional<std::string_view> polarName = exactText(args[1]);
  const std::optional<std::string_view> declinationName = exactText(args[2]);
  if (!polarName || !declinationName) Py_RETURN_NONE;
  const std::optional<vexlo::PolarPolicy> polar = polarIfNamed(*polarName);
  const std::optional<vexlo::Declination> declination = declinationIfNamed(*declinationName);
  if (!polar || !declination) Py_RETURN_NONE;
  try {
    vexlo::YearOutcome outcome;
    py::object columns = yearColumns(static_cast<float>(latitude), {*polar, *declination}, outcome);
    if (outcome.stopDay != 0) Py_RETURN_NONE;
    return columns.release().ptr();
  } catch (py::error_already_set& error) {
    error.restore();
  } catch (...) {
    py::detail::translate_exception(std::current_exception());
  }
  return nullptr;
}

// year() as CPython's vectorcall calls it, without pybind11's dispatch: its
// argument loaders and overload lookup are a tenth of a small year's cost.
// Takes the same arguments (by position or by name: the latitude a real
// number, the options str).
PyObject* yearCalled(PyObject*, PyObject* const* args, Py_ssize_t given, PyObject* names) noexcept {
  static constexpr const char* kNames[] = {"latitude", "polar", "declination"};
  constexpr Py_ssize_t kCount = 3;
  PyObject* values[kCount] = {};
  const Py_ssize_t positional = PyVectorcall_NARGS(given);
  const Py_ssize_t named = names ? PyTuple_GET_SIZE(names) : 0;
  if (positional > kCount) {
    PyErr_Format(PyExc_TypeError, "year() takes %zd arguments (%zd given)", kCount,
                 positional + named);
    return nullptr;
  }
  for (Py_ssize_t i = 0; i < positional; ++i) values[i] = args[i];
  for (Py_ssize_t k = 0; k < named; ++k) {
    PyObject* name = PyTuple_GET_ITEM(names, k);
    Py_ssize_t i = 0;
    while (i < kCount && PyUnicode_CompareWithASCIIString(name, kNames[i]) != 0) ++i;
    if (i == kCount || values[i] != nullptr) {
      PyErr_Format(PyExc_TypeError, "year() got an unexpected or repeated argument '%U'", name);
      return nullptr;
    }
    values[i] = args[positional + k];
  }
  for (Py_ssize_t i = 0; i < kCount; ++i)
    if (values[i] == nullptr) {
      PyErr_Format(PyExc_TypeError, "year() missing argument '%s'", kNames[i]);
      return nullptr;
    }
  try {
    const double latitude = PyFloat_AsDouble(values[0]);
    if (latitude == -1.0 && PyErr_Occurred()) return nullptr;
    std::string_view options[2];
    for (int i = 0; i < 2; ++i) {
      Py_ssize_t size = 0;
      const char* text =
          PyUnicode_Check(values[i + 1]) ? PyUnicode_AsUTF8AndSize(values[i + 1], &size) : nullptr;
      if (text == nullptr) {
        if (!PyErr_Occurred())
          PyErr_Format(PyExc_TypeError, "year() %s must be a str, not %s", kNames[i + 1],
                       Py_TYPE(values[i + 1])->tp_name);
        return nullptr;
      }
      options[i] = std::string_view(text, static_cast<std::size_t>(size));
    }
    return year(static_cast<float>(latitude), options[0], options[1]).release().ptr();
  } catch (py::error_already_set& error) {
    error.restore();
  } catch (...) {
    py::detail::translate_exception(std::current_exception());
  }
  return nullptr;
}

constexpr const char* kYearDoc =
    "year(latitude, polar, declination) -> (columns, stop_day, no_sunset)\n\n"
    "latitude: a binary32 value in [-90, 90]; polar: 'clip', 'nan' or 'stop';\n"
    "declination: 'cooper' or 'fao56'.\n"
    "The columns of one latitude's 365 days; stop_day is 0 unless polar='stop'\n"
    "met a day without sunrise or sunset.";

}  // namespace

void bindHourly(py::module_& m);  // hourly.cpp
void bindEt(py::module_& m);      // et.cpp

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
  static PyMethodDef plainYearMethod{
      "plain_year", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&plainYear)),
      METH_FASTCALL,
      "plain_year(latitude, polar, declination) -> columns or None\n\n"
      "year()'s columns for a float latitude in [-90, 90] and options named exactly,\n"
      "None for any other call or a year with a stop."};
  m.attr("plain_year") = py::reinterpret_steal<py::object>(
      PyCFunction_NewEx(&plainYearMethod, nullptr, m.attr("__name__").ptr()));
  static PyMethodDef yearMethod{
      "year", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&yearCalled)),
      METH_FASTCALL | METH_KEYWORDS, kYearDoc};
  m.attr("year") = py::reinterpret_steal<py::object>(
      PyCFunction_NewEx(&yearMethod, nullptr, m.attr("__name__").ptr()));
  m.def("compute_days", &computeDatedDays, py::arg("latitudes"), py::arg("years"), py::arg("doys"),
        py::arg("polar"), py::arg("declination"), py::arg("jobs"),
        "compute_days(latitudes, years, doys, polar, declination, jobs)\n"
        "  -> (columns, stopped_row, stop_position, no_sunset)\n\n"
        "columns: the quantities of QUANTITIES (no doy: the doys given are it).\n"
        "latitudes: 1-D float32 array in [-90, 90]; years, doys: 1-D int32 arrays of\n"
        "valid days; polar: 'clip', 'nan' or 'stop'; declination: 'cooper' or 'fao56';\n"
        "jobs: threads, 0 for the number of processors. The GIL is released while\n"
        "the threads compute; a signal (Ctrl-C) stops them within a few hundredths of a second.");
  m.def("days_of_dates", &daysOfDates, py::arg("days"),
        "days_of_dates(days) -> (years, doys, outside)\n\n"
        "days: 1-D int64 days since 1970-01-01 (datetime64[D]); years and doys as int32,\n"
        "outside the index of the first day not in the years 1 to 9999 (NaT too), or -1.");
  bindHourly(m);
  bindEt(m);
  // A child process made by fork has none of its parent's helper threads.
  py::module_::import("os").attr("register_at_fork")(
      py::arg("after_in_child") = py::cpp_function([] { Helpers::forget(); }));
}
