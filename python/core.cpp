// vexlo._core: years and dated days of the solar library as numpy arrays,
// one row per latitude. The package around it checks and converts the
// arguments; what reaches this file is a contiguous array of binary32
// latitudes in range, valid days (a year and a day of that year each), a
// policy and a declination name and a number of threads.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "vexlo/solar.h"
#include "vexlo/version.h"

namespace py = pybind11;

namespace {

constexpr std::size_t kDays = vexlo::kDaysInYear;

// Rows a thread takes at a time from the shared counter: a few hundred
// microseconds of work, so the counter is touched rarely, yet a grid of a
// few hundred rows is still shared among the threads.
constexpr std::size_t kRowsPerTake = 16;

vexlo::PolarPolicy policyNamed(std::string_view name) {
  if (name == "clip") return vexlo::PolarPolicy::clip;
  if (name == "nan") return vexlo::PolarPolicy::nan;
  if (name == "stop") return vexlo::PolarPolicy::stop;
  throw py::value_error("polar must be \"clip\", \"nan\" or \"stop\"");
}

// How often the calling thread looks for a signal (Ctrl-C) while the
// threads compute: a grid stops well within a second of one.
constexpr auto kSignalCheckInterval = std::chrono::milliseconds(50);

// Runs work() on `threads` threads while the calling thread, which holds
// the GIL, waits for them without it and runs the signal handlers every
// kSignalCheckInterval. work() takes its share in small chunks (well under
// kSignalCheckInterval each) and returns once nothing is left or `stop` is
// set. When a handler raises (KeyboardInterrupt), `stop` is set, the
// threads are waited for and the exception propagates. Without any thread
// to be had, the calling thread does the work itself.
void computeInterruptibly(unsigned threads, std::atomic<bool>& stop,
                          const std::function<void()>& work) {
  std::mutex mutex;
  std::condition_variable finished;
  unsigned running = 0;
  std::vector<std::thread> workers;
  for (unsigned i = 0; i < threads; ++i) {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      ++running;
    }
    try {
      workers.emplace_back([&] {
        work();
        const std::lock_guard<std::mutex> lock(mutex);
        --running;
        finished.notify_one();
      });
    } catch (const std::system_error&) {
      const std::lock_guard<std::mutex> lock(mutex);
      --running;
      break;  // no more threads to be had: those running share the work
    }
  }
  const auto joinAll = [&] {
    py::gil_scoped_release released;
    for (auto& worker : workers) worker.join();
  };
  if (workers.empty()) {
    py::gil_scoped_release released;
    work();
    return;
  }
  for (;;) {
    bool done;
    {
      py::gil_scoped_release released;
      std::unique_lock<std::mutex> lock(mutex);
      done = finished.wait_for(lock, kSignalCheckInterval, [&] { return running == 0; });
    }
    if (done) break;
    if (PyErr_CheckSignals() != 0) {
      stop.store(true, std::memory_order_relaxed);
      joinAll();
      throw py::error_already_set();
    }
  }
  joinAll();
}

vexlo::Declination declinationNamed(std::string_view name) {
  if (name == "cooper") return vexlo::Declination::cooper;
  if (name == "fao56") return vexlo::Declination::fao56;
  throw py::value_error("declination must be \"cooper\" or \"fao56\"");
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
    const auto at = [this](Real r) { return reals_[r].mutable_data(); };
    return {doy_.mutable_data(), at(RA), at(DR),   at(DELTA), at(A),
            at(OMEGA),           at(H),  at(SUMH), at(B),     at(P)};
  }

  // The keys in the order of the report's columns.
  py::dict toDict() const {
    py::dict d;
    d["doy"] = doy_;
    d["ra"] = reals_[RA];
    d["dr"] = reals_[DR];
    d["delta"] = reals_[DELTA];
    d["a"] = reals_[A];
    d["omega"] = reals_[OMEGA];
    d["h"] = reals_[H];
    d["sumh"] = reals_[SUMH];
    d["b"] = reals_[B];
    d["p"] = reals_[P];
    return d;
  }

 private:
  enum Real { RA, DR, DELTA, A, OMEGA, H, SUMH, B, P, kReals };
  py::array_t<std::int32_t> doy_;
  py::array_t<float> reals_[kReals];
};

// Computes rows 0 to rows-1 with computeRow(row) on several threads,
// interruptibly (see computeInterruptibly), in small takes. computeRow
// returns true when a day without sunrise or sunset stopped its row, under
// the stop policy. Returns the first such row; rows after it may be left
// uncomputed.
template <class ComputeRow>
std::optional<std::size_t> computeRows(std::size_t rows, unsigned threads,
                                       const ComputeRow& computeRow) {
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> firstStopped{rows};
  std::atomic<bool> interrupted{false};

  const auto work = [&] {
    for (;;) {
      if (interrupted.load(std::memory_order_relaxed)) return;
      const std::size_t begin = next.fetch_add(kRowsPerTake, std::memory_order_relaxed);
      if (begin >= rows) return;
      const std::size_t end = std::min(rows, begin + kRowsPerTake);
      for (std::size_t row = begin; row < end; ++row) {
        // A row after a stopped one is not needed: only the first is named.
        std::size_t stopped = firstStopped.load(std::memory_order_relaxed);
        if (row > stopped) return;
        if (!computeRow(row)) continue;
        while (row < stopped &&
               !firstStopped.compare_exchange_weak(stopped, row, std::memory_order_relaxed)) {
        }
      }
    }
  };

  computeInterruptibly(threads, interrupted, work);

  const std::size_t stopped = firstStopped.load();
  if (stopped == rows) return std::nullopt;
  return stopped;
}

unsigned threadsFor(std::size_t rows, unsigned jobs) {
  if (jobs == 0) jobs = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t takes = (rows + kRowsPerTake - 1) / kRowsPerTake;
  return static_cast<unsigned>(std::clamp<std::size_t>(takes, 1, jobs));
}

// compute(latitudes, polar, jobs) -> (columns, stopped row or None, stop day)
py::tuple compute(py::array_t<float, py::array::c_style> latitudes, std::string_view polarName,
                  unsigned jobs) {
  if (latitudes.ndim() != 1) throw py::value_error("latitudes must be one-dimensional");
  const vexlo::PolarPolicy polar = policyNamed(polarName);
  const std::size_t rows = static_cast<std::size_t>(latitudes.shape(0));
  const float* latitude = latitudes.data();

  GridArrays arrays(rows);
  const vexlo::YearColumns out = arrays.columns();
  const std::optional<std::size_t> stopped =
      computeRows(rows, threadsFor(rows, jobs), [&](std::size_t row) {
        return vexlo::computeYear(latitude[row], polar, vexlo::gridRow(out, row)).stopDay != 0;
      });

  if (!stopped) return py::make_tuple(arrays.toDict(), py::none(), 0);
  // The stopped row again, for its stop day; its values are those it had.
  const std::int32_t day =
      vexlo::computeYear(latitude[*stopped], polar, vexlo::gridRow(out, *stopped)).stopDay;
  return py::make_tuple(arrays.toDict(), *stopped, day);
}

// compute_days(latitudes, years, doys, polar, declination, jobs)
//   -> (columns, stopped row or None, position of its stop day)
py::tuple computeDatedDays(py::array_t<float, py::array::c_style> latitudes,
                           py::array_t<std::int32_t, py::array::c_style> years,
                           py::array_t<std::int32_t, py::array::c_style> doys,
                           std::string_view polarName, std::string_view declinationName,
                           unsigned jobs) {
  if (latitudes.ndim() != 1) throw py::value_error("latitudes must be one-dimensional");
  if (years.ndim() != 1 || doys.ndim() != 1 || years.shape(0) != doys.shape(0))
    throw py::value_error("years and doys must be one-dimensional, of the same length");
  const vexlo::SolarOptions options{policyNamed(polarName), declinationNamed(declinationName)};
  std::vector<vexlo::CalendarDay> days(static_cast<std::size_t>(years.shape(0)));
  for (std::size_t i = 0; i < days.size(); ++i) {
    days[i] = {years.data()[i], doys.data()[i]};
    if (days[i].DOY < 1 || days[i].DOY > vexlo::daysInYear(days[i].year))
      throw py::value_error("a day of the year outside its year");
  }
  const std::size_t rows = static_cast<std::size_t>(latitudes.shape(0));
  const float* latitude = latitudes.data();

  GridArrays arrays(rows, days.size());
  const vexlo::YearColumns out = arrays.columns();
  const auto computeRow = [&](std::size_t row) {
    const vexlo::YearColumns columns = vexlo::gridRow(out, row, days.size());
    return vexlo::computeDays(latitude[row], days, options, columns).stopDay;
  };
  const std::optional<std::size_t> stopped = computeRows(
      rows, threadsFor(rows, jobs), [&](std::size_t row) { return computeRow(row) != 0; });
  if (!stopped) return py::make_tuple(arrays.toDict(), py::none(), 0);
  // The stopped row again, for the position of its stop day; its values are
  // those it had.
  return py::make_tuple(arrays.toDict(), *stopped, computeRow(*stopped) - 1);
}

// The keys of a year's dict, in the order of the report's columns, made
// once: a call of year() then creates no strings.
constexpr std::size_t kYearColumns = 10;
const std::array<py::object, kYearColumns>& yearKeys() {
  static const auto* keys = new std::array<py::object, kYearColumns>{
      py::str("doy"),   py::str("ra"), py::str("dr"),   py::str("delta"), py::str("a"),
      py::str("omega"), py::str("h"),  py::str("sumh"), py::str("b"),     py::str("p")};
  return *keys;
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

// year(latitude, polar) -> (columns, stop day or 0)
//
// One latitude's year on the calling thread. Its ten arrays are views into
// one block of memory, so a call allocates once for all of them.
py::tuple year(float latitude, std::string_view polarName) {
  using NumpyApi = py::detail::npy_api;
  const vexlo::PolarPolicy polar = policyNamed(polarName);
  const py::object block = vectorOf(NumpyApi::NPY_FLOAT_, kYearColumns * kDays);
  float* base = reinterpret_cast<float*>(py::detail::array_proxy(block.ptr())->data);
  const auto column = [base](std::size_t i) { return base + i * kDays; };
  const vexlo::YearColumns out{reinterpret_cast<std::int32_t*>(column(0)),
                               column(1),
                               column(2),
                               column(3),
                               column(4),
                               column(5),
                               column(6),
                               column(7),
                               column(8),
                               column(9)};
  std::int32_t stopDay;
  {
    py::gil_scoped_release released;
    stopDay = vexlo::computeYear(latitude, polar, out).stopDay;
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
  return py::make_tuple(std::move(columns), stopDay);
}

}  // namespace

void bindHourly(py::module_& m);  // hourly.cpp

PYBIND11_MODULE(_core, m) {
  m.doc() = "The compiled part of vexlo; use the functions of the vexlo package.";
  m.attr("__version__") = vexlo::kVersion;
  m.attr("DAYS_IN_YEAR") = vexlo::kDaysInYear;
  m.def("compute", &compute, py::arg("latitudes"), py::arg("polar"), py::arg("jobs"),
        "compute(latitudes, polar, jobs) -> (columns, stopped_row, stop_day)\n\n"
        "latitudes: 1-D float32 array in [-90, 90]; polar: 'clip', 'nan' or 'stop';\n"
        "jobs: threads, 0 for the number of processors. The GIL is released while\n"
        "the threads compute; a signal (Ctrl-C) stops them within a tenth of a second.");
  m.def("year", &year, py::arg("latitude"), py::arg("polar"),
        "year(latitude, polar) -> (columns, stop_day)\n\n"
        "latitude: a binary32 value in [-90, 90]; polar: 'clip', 'nan' or 'stop'.\n"
        "The columns of one latitude's 365 days; stop_day is 0 unless polar='stop'\n"
        "met a day without sunrise or sunset.");
  m.def("compute_days", &computeDatedDays, py::arg("latitudes"), py::arg("years"), py::arg("doys"),
        py::arg("polar"), py::arg("declination"), py::arg("jobs"),
        "compute_days(latitudes, years, doys, polar, declination, jobs)\n"
        "  -> (columns, stopped_row, stop_position)\n\n"
        "latitudes: 1-D float32 array in [-90, 90]; years, doys: 1-D int32 arrays of\n"
        "valid days; polar: 'clip', 'nan' or 'stop'; declination: 'cooper' or 'fao56';\n"
        "jobs: threads, 0 for the number of processors. The GIL is released while\n"
        "the threads compute; a signal (Ctrl-C) stops them within a tenth of a second.");
  bindHourly(m);
}
